/*
 * Keeps the tests' overrides in one process-wide record that the setters fill and the getters
 * read; a scripted failure is handed out once, while the other values stay until set again or
 * reset.
 */
#include "MciTestSeam.h"

namespace {

constexpr int kDefaultWaitBoundMs = 5000;

struct SeamState {
    QString audioSink;
    QString videoSink;
    bool failurePending = false;
    int failureCode = 0;
    QString failureText;
    int waitBoundMs = kDefaultWaitBoundMs;
};

SeamState& state()
{
    static SeamState s;
    return s;
}

} // namespace

void MciTestSeam::useAudioSink(const QString& description) { state().audioSink = description; }

void MciTestSeam::useVideoSink(const QString& description) { state().videoSink = description; }

// Holds one failure, not a queue: a second call before the first is taken replaces it.
void MciTestSeam::failNextCommand(int code, const QString& text)
{
    state().failurePending = true;
    state().failureCode = code;
    state().failureText = text;
}

void MciTestSeam::setWaitBound(int milliseconds)
{
    // Negative values restore the default too.
    state().waitBoundMs = milliseconds > 0 ? milliseconds : kDefaultWaitBoundMs;
}

void MciTestSeam::reset() { state() = SeamState{}; }

QString MciTestSeam::audioSink() { return state().audioSink; }

QString MciTestSeam::videoSink() { return state().videoSink; }

// With nothing pending, code and text keep what the caller had in them.
bool MciTestSeam::takeScriptedFailure(int& code, QString& text)
{
    if (!state().failurePending)
        return false;
    state().failurePending = false;
    code = state().failureCode;
    text = state().failureText;
    return true;
}

int MciTestSeam::waitBound() { return state().waitBoundMs; }
