// Starts GStreamer once per process, the way this player wants it.
#pragma once

class GstSetup {
public:
    // Safe to call any number of times; only the first call does the work.
    static void ensure();

private:
    static void preferMpg123();
    static void neverDirectFb();
};
