// Serves the sound data of a WAVE file, and nothing else, to an appsrc in random-access mode:
// the parser after it sees headerless samples, as in a .RAW file. The callbacks run on the
// streaming thread that pulls; they read with pread(), which keeps no shared file position, and
// a file that shrinks underneath only ends the stream early.
#pragma once

#include <gst/app/gstappsrc.h>

#include <atomic>
#include <cstdint>

class WavDataSource {
public:
    // Attaches a source to appsrc for dataSize bytes from dataOffset of the open file fd,
    // which the source takes over. The appsrc owns the source from then on.
    static void attach(GstAppSrc* appsrc, int fd, std::uint64_t dataOffset,
                       std::uint64_t dataSize);

    ~WavDataSource();
    WavDataSource(const WavDataSource&) = delete;
    WavDataSource& operator=(const WavDataSource&) = delete;

private:
    WavDataSource(int fd, std::uint64_t dataOffset, std::uint64_t dataSize);

    static void needData(GstAppSrc* appsrc, guint length, gpointer self);
    static gboolean seekData(GstAppSrc* appsrc, guint64 offset, gpointer self);
    static void destroy(gpointer self);

    int m_fd = -1;
    std::uint64_t m_offset = 0;
    std::uint64_t m_size = 0;
    std::atomic<std::uint64_t> m_position = 0; // within the data
};
