// Serves the blocks of a compressed WAVE file (ADPCM) to an appsrc in time format, one block a
// buffer, each stamped from the samples that the blocks before it hold. A decoder after it then
// plays the sound at its true speed whatever the header's byte rate says, and a seek lands on
// the block that holds the wanted time. Reads with pread() on the streaming thread that pulls;
// a file that shrinks underneath only ends the stream early.
#pragma once

#include <gst/app/gstappsrc.h>

#include <atomic>
#include <cstdint>

class WavBlockSource {
public:
    struct Layout {
        std::uint64_t dataOffset = 0;
        std::uint64_t dataSize = 0;
        int blockAlign = 0;
        int samplesPerBlock = 0;
        int rate = 0;
    };

    // Attaches a source to appsrc for the data of the open file fd, which the source takes
    // over. The appsrc owns the source from then on.
    static void attach(GstAppSrc* appsrc, int fd, const Layout& layout);

    ~WavBlockSource();
    WavBlockSource(const WavBlockSource&) = delete;
    WavBlockSource& operator=(const WavBlockSource&) = delete;

private:
    WavBlockSource(int fd, const Layout& layout);

    GstClockTime timeOf(std::uint64_t block) const;
    // Whole blocks only: a last block cut short holds no decodable sound.
    std::uint64_t blockCount() const;

    static void needData(GstAppSrc* appsrc, guint length, gpointer self);
    static gboolean seekData(GstAppSrc* appsrc, guint64 time, gpointer self);
    static void destroy(gpointer self);

    int m_fd = -1;
    Layout m_layout;
    std::atomic<std::uint64_t> m_block = 0; // the next block to serve
};
