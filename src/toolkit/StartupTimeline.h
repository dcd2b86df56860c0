// The phases of the program's start-up, for the desktop benchmark. With GORBLE_STARTUP_TIMELINE
// set in the environment, each mark prints one line to stderr:
//   timeline <milliseconds since main> <phase>
// and the first line gives main's wall-clock time, so that a caller that noted the time of its
// exec can add what came before main (loading and relocating the libraries). Without the
// variable a mark costs the test of one flag.
#pragma once

#include <QtGlobal>

class StartupTimeline {
public:
    // Called first thing in main: reads the switch and notes the start.
    static void begin();
    static void mark(const char* phase)
    {
        if (s_on)
            print(phase, elapsedNs());
    }
    // A phase that ran elsewhere (a worker thread), from its start to its end, both taken with
    // now().
    static void span(const char* phase, qint64 startNs, qint64 endNs);
    // Nanoseconds on the monotonic clock.
    static qint64 now();

private:
    static qint64 elapsedNs();
    static void print(const char* phase, qint64 ns);
    static bool s_on;
    static qint64 s_startNs;
};
