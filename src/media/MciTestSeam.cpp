#include "MciTestSeam.h"

namespace {

constexpr int kDefaultOpenBoundMs = 5000;

struct SeamState {
    QString audioSink;
    QString videoSink;
    bool failurePending = false;
    int failureCode = 0;
    QString failureText;
    int openBoundMs = kDefaultOpenBoundMs;
};

SeamState& state()
{
    static SeamState s;
    return s;
}

} // namespace

void MciTestSeam::useAudioSink(const QString& description) { state().audioSink = description; }

void MciTestSeam::useVideoSink(const QString& description) { state().videoSink = description; }

void MciTestSeam::failNextCommand(int code, const QString& text)
{
    state().failurePending = true;
    state().failureCode = code;
    state().failureText = text;
}

void MciTestSeam::setOpenBound(int milliseconds)
{
    state().openBoundMs = milliseconds > 0 ? milliseconds : kDefaultOpenBoundMs;
}

void MciTestSeam::reset() { state() = SeamState{}; }

QString MciTestSeam::audioSink() { return state().audioSink; }

QString MciTestSeam::videoSink() { return state().videoSink; }

bool MciTestSeam::takeScriptedFailure(int& code, QString& text)
{
    if (!state().failurePending)
        return false;
    state().failurePending = false;
    code = state().failureCode;
    text = state().failureText;
    return true;
}

int MciTestSeam::openBound() { return state().openBoundMs; }
