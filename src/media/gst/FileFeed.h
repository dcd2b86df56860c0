// The word a source puts on the bus when a read of the file failed (EIO from a disk or a
// share): the decoder process reads the file, and its feed (DecoderFeed) says it here, after
// the samples read before it and before the end of the stream. A read that fails is no end of
// the file: what was read before it still plays out, and the device then stops as a failed
// read, not as the file's end.
#pragma once

#include <gst/gst.h>

#include <cstdint>

class FileFeed {
public:
    // Whether the message is a source's word that a read of the file failed; the end of the
    // stream that follows it is no end of the file.
    static bool readFailed(GstMessage* message);
    // That word, from source: the read at offset failed for the reason given.
    static GstMessage* readFailedMessage(GstObject* source, std::uint64_t offset,
                                         const char* reason);

    FileFeed() = delete;
};
