#include "media/gst/FileFeed.h"

#include <algorithm>
#include <cerrno>

namespace {

constexpr guint kReadBytes = 64 * 1024; // when the puller names no size
constexpr qint64 kPageBytes = 4096;
constexpr const char* kReadFailedName = "gorble-read-failed";

} // namespace

void FileFeed::attach(GstAppSrc* appsrc, std::shared_ptr<const FileDescriptor> file,
                      const Layout& layout)
{
    auto* source = new FileFeed(std::move(file), layout);
    gst_app_src_set_stream_type(appsrc, GST_APP_STREAM_TYPE_RANDOM_ACCESS);
    gst_app_src_set_size(appsrc, gint64(layout.dataSize));
    g_object_set(appsrc, "format", GST_FORMAT_BYTES, nullptr);
    GstAppSrcCallbacks callbacks{};
    callbacks.need_data = &FileFeed::needData;
    callbacks.seek_data = &FileFeed::seekData;
    gst_app_src_set_callbacks(appsrc, &callbacks, source, &FileFeed::destroy);
}

FileFeed::FileFeed(std::shared_ptr<const FileDescriptor> file, const Layout& layout)
    : m_file(std::move(file)), m_layout(layout)
{
}

GstMessage* FileFeed::readFailedMessage(GstObject* source, std::uint64_t offset, const char* reason)
{
    GstStructure* what = gst_structure_new(kReadFailedName, "offset", G_TYPE_UINT64, offset,
                                           "reason", G_TYPE_STRING, reason, nullptr);
    return gst_message_new_element(source, what);
}

bool FileFeed::readFailed(GstMessage* message)
{
    return GST_MESSAGE_TYPE(message) == GST_MESSAGE_ELEMENT &&
           gst_message_has_name(message, kReadFailedName);
}

// Up to `bytes` from `at` within the data; nothing at the end of the file, and nothing with
// the source's word on the bus when the read failed (EIO from a disk or a share): a file that
// cannot be read is not a file that ended.
GstBuffer* FileFeed::read(GstAppSrc* appsrc, std::uint64_t at, gsize bytes) const
{
    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, bytes, nullptr);
    GstMapInfo map;
    gst_buffer_map(buffer, &map, GST_MAP_WRITE);
    qint64 got = m_file->readAt(m_layout.dataOffset + at, map.data, qint64(bytes));
    if (got < 0 && qint64(bytes) > kPageBytes)
        got = readUpToFailure(m_layout.dataOffset + at, map.data, qint64(bytes));
    const int cause = errno;
    gst_buffer_unmap(buffer, &map);
    if (got < 0)
        gst_element_post_message(
            GST_ELEMENT(appsrc),
            readFailedMessage(GST_OBJECT(appsrc), m_layout.dataOffset + at, g_strerror(cause)));
    if (got <= 0) {
        gst_buffer_unref(buffer);
        return nullptr;
    }
    gst_buffer_set_size(buffer, gssize(got));
    return buffer;
}

// A read that failed may have failed for a part of its range only (a bad sector, a share that
// fails from some offset on): what lies before that part is read a page at a time, so that the
// sound stops where the file stops being readable, not up to a read's size before it. -1 (with
// errno) when not even the first page can be read.
qint64 FileFeed::readUpToFailure(std::uint64_t offset, std::uint8_t* into, qint64 bytes) const
{
    qint64 done = 0;
    while (done < bytes) {
        const qint64 got = m_file->readAt(offset + std::uint64_t(done), into + done,
                                          std::min(kPageBytes, bytes - done));
        if (got <= 0)
            return done > 0 ? done : got;
        done += got;
    }
    return done;
}

void FileFeed::pushBytes(GstAppSrc* appsrc, guint length)
{
    const std::uint64_t at = m_next.load();
    const std::uint64_t left = at < m_layout.dataSize ? m_layout.dataSize - at : 0;
    const gsize want = gsize(std::min<std::uint64_t>(length > 0 ? length : kReadBytes, left));
    GstBuffer* buffer = want > 0 ? read(appsrc, at, want) : nullptr;
    if (!buffer) { // the end, the file shrank, or a read failed and said so
        gst_app_src_end_of_stream(appsrc);
        return;
    }
    GST_BUFFER_OFFSET(buffer) = at;
    m_next = at + gst_buffer_get_size(buffer);
    gst_app_src_push_buffer(appsrc, buffer); // takes the buffer
}

void FileFeed::needData(GstAppSrc* appsrc, guint length, gpointer self)
{
    static_cast<FileFeed*>(self)->pushBytes(appsrc, length);
}

// The offset within the data.
gboolean FileFeed::seekData(GstAppSrc*, guint64 offset, gpointer self)
{
    auto* source = static_cast<FileFeed*>(self);
    if (offset > source->m_layout.dataSize)
        return FALSE;
    source->m_next = offset;
    return TRUE;
}

void FileFeed::destroy(gpointer self)
{
    delete static_cast<FileFeed*>(self);
}
