// The one walk through the elements of a bin: whether any element that it holds is one that
// `match` takes, among its children only or at any depth. Stops at the first.
#pragma once

#include "media/gst/GstRef.h"

#include <functional>

namespace media {

inline bool anyElement(GstBin* bin, bool deep, const std::function<bool(GstElement*)>& match)
{
    const IteratorRef it(deep ? gst_bin_iterate_recurse(bin) : gst_bin_iterate_elements(bin));
    GValue item = G_VALUE_INIT;
    bool found = false;
    while (!found && gst_iterator_next(it.get(), &item) == GST_ITERATOR_OK) {
        found = match(GST_ELEMENT(g_value_get_object(&item)));
        g_value_reset(&item);
    }
    g_value_unset(&item);
    return found;
}

} // namespace media
