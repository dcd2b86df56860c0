#include "DecoderOff.h"

#include <gst/gst.h>

namespace {

GstPluginFeature* lookUp(const QByteArray& factory)
{
    gst_init(nullptr, nullptr); // the player initialises GStreamer too; a second call is a no-op
    return gst_registry_lookup_feature(gst_registry_get(), factory.constData());
}

} // namespace

// Decodebin only plugs elements whose rank is above GST_RANK_NONE.
DecoderOff::DecoderOff(const char* factory) : m_factory(factory)
{
    GstPluginFeature* feature = lookUp(m_factory);
    if (!feature)
        return;
    m_found = true;
    m_rank = gst_plugin_feature_get_rank(feature);
    gst_plugin_feature_set_rank(feature, GST_RANK_NONE);
    gst_object_unref(feature);
}

DecoderOff::~DecoderOff()
{
    if (!m_found)
        return;
    GstPluginFeature* feature = lookUp(m_factory);
    gst_plugin_feature_set_rank(feature, m_rank);
    gst_object_unref(feature);
}
