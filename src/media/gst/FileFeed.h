// Serves bytes of an open file to an appsrc, with random access in byte format (pull mode too):
// a whole file for playbin, read through the probe's descriptor (a movie; every other file is
// read by its decoder process, which also stamps the probe's ADPCM and GSM blocks). The
// callbacks run on the streaming thread that pulls; they read with pread() from the open file
// that the plan holds (no shared file position). A file that shrinks underneath only ends
// the stream early. A read that fails (EIO) is no end of the file either: the source says so
// on the bus (readFailed) and then ends the stream, so that what was read before it still
// plays out, as far as the sound goes, instead of being cut off by an error at once.
#pragma once

#include "media/bytes/FileDescriptor.h"

#include <gst/app/gstappsrc.h>

#include <atomic>
#include <cstdint>
#include <memory>

class FileFeed {
public:
    struct Layout {
        std::uint64_t dataOffset = 0;
        std::uint64_t dataSize = 0;
    };

    // Attaches a source to appsrc; the appsrc owns the source from then on, and the source
    // keeps the file open as long as it lives.
    static void attach(GstAppSrc* appsrc, std::shared_ptr<const FileDescriptor> file,
                       const Layout& layout);
    // Whether the message is a source's word that a read of the file failed; the end of the
    // stream that follows it is no end of the file.
    static bool readFailed(GstMessage* message);
    // That word, from source: the read at offset failed for the reason given.
    static GstMessage* readFailedMessage(GstObject* source, std::uint64_t offset,
                                         const char* reason);

    FileFeed(const FileFeed&) = delete;
    FileFeed& operator=(const FileFeed&) = delete;

private:
    FileFeed(std::shared_ptr<const FileDescriptor> file, const Layout& layout);

    GstBuffer* read(GstAppSrc* appsrc, std::uint64_t at, gsize bytes) const;
    qint64 readUpToFailure(std::uint64_t offset, std::uint8_t* into, qint64 bytes) const;
    void pushBytes(GstAppSrc* appsrc, guint length);

    static void needData(GstAppSrc* appsrc, guint length, gpointer self);
    static gboolean seekData(GstAppSrc* appsrc, guint64 offset, gpointer self);
    static void destroy(gpointer self);

    std::shared_ptr<const FileDescriptor> m_file;
    Layout m_layout;
    // Where the next read starts: a byte within the data.
    std::atomic<std::uint64_t> m_next = 0;
};
