// Starts GStreamer once per process, the way this player wants it. Loading the plug-in registry
// is the larger part of the player's start-up, and nothing needs it before the first open: the
// program's entry starts it on a worker thread at once, beside the making of the windows, and
// the first open waits for it within its own bound.
#pragma once

#include <QDeadlineTimer>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class GstSetup {
public:
    // Starts the set-up on a worker thread unless it has started already.
    static void startEarly();
    // True once GStreamer is set up; waits for it (starting it if nobody has) until the
    // deadline, and false when the deadline came first (the set-up goes on).
    static bool ready(QDeadlineTimer deadline);
    // Waits for the set-up with no bound: for tools and tests that need GStreamer at once.
    static void ensure();
    // The element features whose rank changed since the set-up (a feature turned off), with
    // their rank now: a decoder process, set up on its own, takes them over. Empty before
    // the set-up has finished.
    static std::vector<std::pair<std::string, std::uint32_t>> rankChanges();

private:
    static void setUp();
    static void preferMpg123();
    static void neverDirectFb();
};
