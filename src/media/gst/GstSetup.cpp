#include "media/gst/GstSetup.h"

#include "media/gst/GstRef.h"

#include "toolkit/StartupTimeline.h"

#include <gst/pbutils/pbutils.h>

#include <condition_variable>
#include <mutex>
#include <thread>

using namespace media;

namespace {

struct SetUpState {
    std::mutex mutex;
    std::condition_variable finished;
    bool started = false;
    bool done = false;
    // Every element feature and its rank once set up, written before done.
    std::vector<std::pair<GstPluginFeature*, guint>> ranks;
};

// Never destroyed: a worker that is still setting up when the program ends must not find it gone.
SetUpState& state()
{
    static auto* s = new SetUpState;
    return *s;
}

} // namespace

void GstSetup::startEarly()
{
    SetUpState& s = state();
    {
        const std::lock_guard lock(s.mutex);
        if (s.started)
            return;
        s.started = true;
    }
    std::thread([&s] {
        setUp();
        {
            const std::lock_guard lock(s.mutex);
            s.done = true;
        }
        s.finished.notify_all();
    }).detach();
}

bool GstSetup::ready(QDeadlineTimer deadline)
{
    startEarly();
    SetUpState& s = state();
    std::unique_lock lock(s.mutex);
    if (deadline.isForever()) {
        s.finished.wait(lock, [&s] { return s.done; });
        return true;
    }
    return s.finished.wait_until(lock, deadline.deadline<std::chrono::steady_clock>(),
                                 [&s] { return s.done; });
}

void GstSetup::ensure()
{
    ready(QDeadlineTimer(QDeadlineTimer::Forever));
}

std::vector<std::pair<std::string, std::uint32_t>> GstSetup::rankChanges()
{
    SetUpState& s = state();
    {
        const std::lock_guard lock(s.mutex);
        if (!s.done)
            return {};
    }
    std::vector<std::pair<std::string, std::uint32_t>> changed;
    for (const auto& [feature, rank] : s.ranks) {
        const guint now = gst_plugin_feature_get_rank(feature);
        if (now != rank)
            changed.emplace_back(gst_plugin_feature_get_name(feature), now);
    }
    return changed;
}

void GstSetup::setUp()
{
    const qint64 start = StartupTimeline::now();
    gst_init(nullptr, nullptr);
    gst_pb_utils_init();
    preferMpg123();
    neverDirectFb();
    GList* features = gst_registry_get_feature_list(gst_registry_get(), GST_TYPE_ELEMENT_FACTORY);
    for (GList* item = features; item; item = item->next) {
        auto* feature = GST_PLUGIN_FEATURE(item->data);
        state().ranks.emplace_back(GST_PLUGIN_FEATURE(gst_object_ref(feature)),
                                   gst_plugin_feature_get_rank(feature));
    }
    gst_plugin_feature_list_free(features);
    StartupTimeline::span("GStreamer set up (worker)", start, StartupTimeline::now());
}

// decodebin would pick libav's MP3 decoder, which loads all of libav: about 40 MiB more memory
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
