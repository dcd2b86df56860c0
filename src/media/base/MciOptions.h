// What the device plays into, how long it waits, and a failure to report instead of the next
// command. The program never sets these: a default-made value is what the program does. Tests
// hand the device silent sinks (so that no sound server is needed), a shorter bound, or a
// failure that real files cannot produce on demand.
#pragma once

#include <QString>

#include <optional>

struct MciFault {
    int code = 0;
    QString text; // empty: the code's own text
};

struct MciOptions {
    // No file may hold the window longer than this while it opens: one budget for the whole
    // open, from the command on (what came before going, the probe, every preroll).
    static constexpr int kOpenBoundMs = 5000;
    // Stop, rewind, close, a new open's end of the file before and the program's exit hold
    // the window at most this long, whatever the file system or a pipeline does.
    static constexpr int kCommandBoundMs = 500;

    // gst-launch style sink descriptions ("fakesink sync=true"); empty: the sound server's
    // sink and the X11 video sink that the device chooses for the platform.
    QString audioSink;
    QString videoSink;
    int openBoundMs = kOpenBoundMs;
    // Reported by the next command that reaches the device, once; then the device is itself.
    std::optional<MciFault> nextFault;
};
