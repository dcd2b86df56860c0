#include "GstSetup.h"

#include "GstRef.h"

#include <gst/pbutils/pbutils.h>

using namespace media;

void GstSetup::ensure()
{
    static const bool started = [] {
        gst_init(nullptr, nullptr);
        gst_pb_utils_init();
        preferMpg123();
        neverDirectFb();
        return true;
    }();
    (void)started;
}

// playbin would pick libav's MP3 decoder, which loads all of libav: about 40 MiB more memory
// and a slower start than mpg123 for the same sound.
void GstSetup::preferMpg123()
{
    GstRegistry* registry = gst_registry_get();
    GstRef<GstPluginFeature> mpg123(gst_registry_lookup_feature(registry, "mpg123audiodec"));
    GstRef<GstPluginFeature> libav(gst_registry_lookup_feature(registry, "avdec_mp3"));
    if (!mpg123)
        return;
    const guint rival = libav ? gst_plugin_feature_get_rank(libav.get()) : 0;
    if (gst_plugin_feature_get_rank(mpg123.get()) <= rival)
        gst_plugin_feature_set_rank(mpg123.get(), rival + 1);
}

// The DirectFB sink takes over the console's frame buffer and crashes in its own thread when
// there is none; the automatic video sink would try it whenever no X sink can open.
void GstSetup::neverDirectFb()
{
    GstRef<GstPluginFeature> directFb(
        gst_registry_lookup_feature(gst_registry_get(), "dfbvideosink"));
    if (directFb)
        gst_plugin_feature_set_rank(directFb.get(), GST_RANK_NONE);
}
