// Hooks for the tests of this player, never read from a setting: the tests hand the device a
// silent sink so that no sound server is needed, script a failure that real files cannot
// produce on demand, and shorten the open's time bound.
#pragma once

#include <QString>

class MciTestSeam {
public:
    // A gst-launch style sink description ("fakesink sync=true"); empty restores the
    // desktop's automatic sink.
    static void useAudioSink(const QString& description);
    static void useVideoSink(const QString& description);
    // The next command fails with this code; an empty text means the code's own text.
    static void failNextCommand(int code, const QString& text = {});
    // The longest a command (an open above all) waits for the device; 0 restores the default.
    static void setWaitBound(int milliseconds);
    // Back to the program's own behaviour.
    static void reset();

    static QString audioSink();
    static QString videoSink();
    static bool takeScriptedFailure(int& code, QString& text);
    static int waitBound();
};
