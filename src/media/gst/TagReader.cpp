/*
 * Copies title, artists, album and picture from one tag list into the caller's MediaTags. The
 * helpers give an empty value when a tag is missing or unusable, and take treats that as no
 * change, so a later list that lacks a tag does not wipe what an earlier one brought.
 */
#include "media/gst/TagReader.h"

#include "media/gst/GstRef.h"

namespace media {

namespace {

QString textOf(const GstTagList* tags, const char* name)
{
    const gchar* value = nullptr;
    if (!gst_tag_list_peek_string_index(tags, name, 0, &value) || !value)
        return {};
    return QString::fromUtf8(value).trimmed();
}

QStringList textsOf(const GstTagList* tags, const char* name)
{
    QStringList texts;
    const guint count = gst_tag_list_get_tag_size(tags, name);
    for (guint i = 0; i < count; ++i) {
        const gchar* value = nullptr;
        if (gst_tag_list_peek_string_index(tags, name, i, &value) && value) {
            const QString text = QString::fromUtf8(value).trimmed();
            if (!text.isEmpty())
                texts << text;
        }
    }
    return texts;
}

QByteArray bytesOf(GstSample* sample)
{
    GstBuffer* buffer = sample ? gst_sample_get_buffer(sample) : nullptr;
    // A picture above the size limit is dropped before it is mapped or copied.
    if (!buffer || gst_buffer_get_size(buffer) > gsize(MediaTags::kLargestPicture))
        return {};
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READ))
        return {};
    QByteArray bytes(reinterpret_cast<const char*>(map.data), qsizetype(map.size));
    gst_buffer_unmap(buffer, &map);
    return bytes;
}

// The file's picture (ID3v2 APIC, MP4 covr, an ASF picture); a preview where there is none.
QByteArray pictureOf(const GstTagList* tags)
{
    for (const char* name : {GST_TAG_IMAGE, GST_TAG_PREVIEW_IMAGE}) {
        GstSample* raw = nullptr;
        if (!gst_tag_list_get_sample_index(tags, name, 0, &raw))
            continue;
        QByteArray bytes = bytesOf(raw);
        // The getter handed out a reference of its own, released here once the bytes are copied.
        gst_sample_unref(raw);
        if (!bytes.isEmpty())
            return bytes;
    }
    return {};
}

template <typename T>
bool take(T& field, T value)
{
    if (value.isEmpty() || value == field)
        return false;
    field = std::move(value);
    return true;
}

} // namespace

bool mergeTags(MediaTags& into, const GstTagList* tags)
{
    if (!tags)
        return false;
    bool changed = take(into.title, textOf(tags, GST_TAG_TITLE));
    // The call to take stands left of the || so that it still runs when changed is already true.
    changed = take(into.artists, textsOf(tags, GST_TAG_ARTIST)) || changed;
    changed = take(into.album, textOf(tags, GST_TAG_ALBUM)) || changed;
    // Asked first, so that later lists do not copy a picture again for nothing.
    if (into.picture.isEmpty())
        changed = take(into.picture, pictureOf(tags)) || changed;
    return changed;
}

} // namespace media
