/*
 * Feeds an appsrc one fixed-size block per buffer, with time stamps computed from the block
 * number. Attaching sets the stream type, format and duration and then installs the callbacks;
 * from there GStreamer drives everything. The data callback reads and stamps the next block, the
 * seek callback only moves the block counter they share, and the destroy callback frees the
 * source, which closes the file.
 */
#include "WavBlockSource.h"

#include <unistd.h>

void WavBlockSource::attach(GstAppSrc* appsrc, int fd, const Layout& layout)
{
    auto* source = new WavBlockSource(fd, layout);
    gst_app_src_set_stream_type(appsrc, GST_APP_STREAM_TYPE_SEEKABLE);
    g_object_set(appsrc, "format", GST_FORMAT_TIME, nullptr);
    gst_app_src_set_duration(appsrc, source->timeOf(source->blockCount()));
    GstAppSrcCallbacks callbacks{};
    callbacks.need_data = &WavBlockSource::needData;
    callbacks.seek_data = &WavBlockSource::seekData;
    gst_app_src_set_callbacks(appsrc, &callbacks, source, &WavBlockSource::destroy);
}

WavBlockSource::WavBlockSource(int fd, const Layout& layout) : m_fd(fd), m_layout(layout) {}

WavBlockSource::~WavBlockSource()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// Computed from the start of the sound each time, so rounding does not add up. With 505 samples a
// block at 22,050 Hz, block 1 starts at about 22.9 ms.
GstClockTime WavBlockSource::timeOf(std::uint64_t block) const
{
    return gst_util_uint64_scale(block * std::uint64_t(m_layout.samplesPerBlock), GST_SECOND,
                                 std::uint64_t(m_layout.rate));
}

std::uint64_t WavBlockSource::blockCount() const
{
    return m_layout.dataSize / std::uint64_t(m_layout.blockAlign);
}

void WavBlockSource::needData(GstAppSrc* appsrc, guint, gpointer self)
{
    auto* source = static_cast<WavBlockSource*>(self);
    const std::uint64_t block = source->m_block.load();
    const auto bytes = gsize(source->m_layout.blockAlign);
    if (block >= source->blockCount()) {
        gst_app_src_end_of_stream(appsrc);
        return;
    }
    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, bytes, nullptr);
    GstMapInfo map;
    gst_buffer_map(buffer, &map, GST_MAP_WRITE);
    const ssize_t got = ::pread(source->m_fd, map.data, bytes,
                                off_t(source->m_layout.dataOffset + block * bytes));
    gst_buffer_unmap(buffer, &map);
    if (got != ssize_t(bytes)) { // the file shrank or cannot be read any more
        gst_buffer_unref(buffer);
        gst_app_src_end_of_stream(appsrc);
        return;
    }
    GST_BUFFER_PTS(buffer) = source->timeOf(block);
    // The difference of two stamps, not a constant, so each buffer ends exactly where the next
    // begins.
    GST_BUFFER_DURATION(buffer) = source->timeOf(block + 1) - source->timeOf(block);
    GST_BUFFER_OFFSET(buffer) = block;
    source->m_block = block + 1;
    gst_app_src_push_buffer(appsrc, buffer); // takes the buffer
}

// The block that holds the wanted time; the samples before it in that block are cut off after
// decoding, by the segment that the seek set.
gboolean WavBlockSource::seekData(GstAppSrc*, guint64 time, gpointer self)
{
    auto* source = static_cast<WavBlockSource*>(self);
    // Rounds down to the block holding the time: 1 s at 22,050 Hz with 505 samples a block gives
    // 43, which starts at sample 21,715.
    const std::uint64_t block =
        gst_util_uint64_scale(time, std::uint64_t(source->m_layout.rate),
                              GST_SECOND * std::uint64_t(source->m_layout.samplesPerBlock));
    // A block equal to the count is accepted: a seek to the very end succeeds, and the next
    // request for data ends the stream.
    if (block > source->blockCount())
        return FALSE;
    source->m_block = block;
    return TRUE;
}

void WavBlockSource::destroy(gpointer self)
{
    delete static_cast<WavBlockSource*>(self);
}
