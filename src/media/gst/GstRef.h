// Owning handles for GStreamer and GLib references, so that every early return and every
// failed open releases what it took. Private to the media layer: only src/media sees GStreamer.
#pragma once

#include <gst/gst.h>

#include <memory>

namespace media {

struct GstObjectUnref {
    void operator()(gpointer object) const { gst_object_unref(object); }
};
struct GstMessageUnref {
    void operator()(GstMessage* message) const { gst_message_unref(message); }
};
struct GstCapsUnref {
    void operator()(GstCaps* caps) const { gst_caps_unref(caps); }
};
struct GErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
struct GFree {
    void operator()(gpointer memory) const { g_free(memory); }
};
struct GstTagListUnref {
    void operator()(GstTagList* tags) const { gst_tag_list_unref(tags); }
};
struct GstQueryUnref {
    void operator()(GstQuery* query) const { gst_query_unref(query); }
};
struct GstIteratorFree {
    void operator()(GstIterator* it) const { gst_iterator_free(it); }
};

template <typename T>
using GstRef = std::unique_ptr<T, GstObjectUnref>;
using MessageRef = std::unique_ptr<GstMessage, GstMessageUnref>;
using CapsRef = std::unique_ptr<GstCaps, GstCapsUnref>;
using ErrorRef = std::unique_ptr<GError, GErrorFree>;
using CharRef = std::unique_ptr<gchar, GFree>;
using TagListRef = std::unique_ptr<GstTagList, GstTagListUnref>;
using IteratorRef = std::unique_ptr<GstIterator, GstIteratorFree>;
using QueryRef = std::unique_ptr<GstQuery, GstQueryUnref>;

// Takes a floating reference (as gst_element_factory_make returns) so the handle owns it.
template <typename T>
GstRef<T> adoptFloating(T* object)
{
    if (object)
        gst_object_ref_sink(object);
    return GstRef<T>(object);
}

} // namespace media
