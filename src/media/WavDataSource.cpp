/*
 * Feeds an appsrc the bytes of one region of a file, addressed from the region's start. Attaching
 * announces the size and random access, then installs the callbacks. The data callback reads from
 * the shared position and advances it by what it really got, while the seek callback just sets
 * that position. The appsrc's destroy notification deletes the source, which closes the
 * descriptor.
 */
#include "WavDataSource.h"

#include <algorithm>
#include <unistd.h>

namespace {

constexpr guint kReadBytes = 64 * 1024; // when the puller names no size

} // namespace

void WavDataSource::attach(GstAppSrc* appsrc, int fd, std::uint64_t dataOffset,
                           std::uint64_t dataSize)
{
    auto* source = new WavDataSource(fd, dataOffset, dataSize);
    gst_app_src_set_stream_type(appsrc, GST_APP_STREAM_TYPE_RANDOM_ACCESS);
    // The size of the sound data, not of the file, so the offsets in seeks count from the first
    // byte of sound.
    gst_app_src_set_size(appsrc, gint64(dataSize));
    g_object_set(appsrc, "format", GST_FORMAT_BYTES, nullptr);
    GstAppSrcCallbacks callbacks{};
    callbacks.need_data = &WavDataSource::needData;
    callbacks.seek_data = &WavDataSource::seekData;
    gst_app_src_set_callbacks(appsrc, &callbacks, source, &WavDataSource::destroy);
}

WavDataSource::WavDataSource(int fd, std::uint64_t dataOffset, std::uint64_t dataSize)
    : m_fd(fd), m_offset(dataOffset), m_size(dataSize)
{
}

WavDataSource::~WavDataSource()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void WavDataSource::needData(GstAppSrc* appsrc, guint length, gpointer self)
{
    auto* source = static_cast<WavDataSource*>(self);
    const std::uint64_t at = source->m_position.load();
    // The comparison keeps the unsigned subtraction from wrapping when the position is at or past
    // the end.
    const std::uint64_t left = at < source->m_size ? source->m_size - at : 0;
    // With 100,001 bytes of data, position 65,536 and no size named, this gives the remaining
    // 34,465 bytes.
    const gsize want = gsize(std::min<std::uint64_t>(length > 0 ? length : kReadBytes, left));
    if (want == 0) {
        gst_app_src_end_of_stream(appsrc);
        return;
    }
    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, want, nullptr);
    GstMapInfo map;
    gst_buffer_map(buffer, &map, GST_MAP_WRITE);
    const ssize_t got = ::pread(source->m_fd, map.data, want, off_t(source->m_offset + at));
    gst_buffer_unmap(buffer, &map);
    if (got <= 0) { // the file shrank or cannot be read any more: the sound ends here
        gst_buffer_unref(buffer);
        gst_app_src_end_of_stream(appsrc);
        return;
    }
    // A read may return fewer bytes than asked; the buffer is cut to them and the next request
    // continues right after.
    gst_buffer_set_size(buffer, gssize(got));
    GST_BUFFER_OFFSET(buffer) = at;
    source->m_position = at + std::uint64_t(got);
    gst_app_src_push_buffer(appsrc, buffer); // takes the buffer
}

gboolean WavDataSource::seekData(GstAppSrc*, guint64 offset, gpointer self)
{
    auto* source = static_cast<WavDataSource*>(self);
    // An offset equal to the size is valid and leads to end of stream on the next request.
    if (offset > source->m_size)
        return FALSE;
    source->m_position = offset;
    return TRUE;
}

void WavDataSource::destroy(gpointer self)
{
    delete static_cast<WavDataSource*>(self);
}
