#include "media/gst/GstWorkarounds.h"

#include <gst/gst.h>

namespace {

// Debian's fluiddec names one file as its soundfont by default and then never searches
// XDG_DATA_DIRS (sounds/sf3, sounds/sf2, soundfonts) as upstream's does: with that one file
// missing, a soundfont that is installed elsewhere is not found. Read from the property's
// default, which needs the element's class only, not a synthesiser.
bool fixedDefaultSoundfont()
{
    static const bool fixed = [] {
        GstElementFactory* factory = gst_element_factory_find("fluiddec");
        if (!factory)
            return false;
        GstPluginFeature* loaded = gst_plugin_feature_load(GST_PLUGIN_FEATURE(factory));
        gst_object_unref(factory);
        if (!loaded)
            return false;
        const GType type = gst_element_factory_get_element_type(GST_ELEMENT_FACTORY(loaded));
        gst_object_unref(loaded);
        auto* klass = static_cast<GObjectClass*>(g_type_class_ref(type));
        GParamSpec* property = g_object_class_find_property(klass, "soundfont");
        const bool named = property && G_IS_PARAM_SPEC_STRING(property) &&
                           G_PARAM_SPEC_STRING(property)->default_value != nullptr;
        g_type_class_unref(klass);
        return named;
    }();
    return fixed;
}

// One line per fault; when a release is found to be right, its number goes in the column after
// the releases where the fault was seen.
const std::array<WorkaroundInfo, kWorkarounds> kTable{{
    {Workaround::OddWavData,
     "odd-wav-data",
     "wavparse ends a WAV whose data chunk has an odd size before its first sample, "
     "without an error",
     "1.22",
     {1, 26}},
    {Workaround::MonoAdpcmStamps,
     "mono-adpcm-stamps",
     "wavparse stamps mono Microsoft and IMA ADPCM at twice its speed",
     "1.22",
     {1, 26}},
    {Workaround::MidiTempo,
     "midi-tempo",
     "midiparse times every event of a song by the tempo in force last",
     "1.22",
     {1, 26}},
    {Workaround::MidiLength,
     "midi-length",
     "midiparse knows no duration for a song one of whose tracks ends at its first tick (a "
     "conductor track that holds only the tempo), or says 0; from 1.24.13 and 1.26.2 on",
     "1.26, 1.28",
     {0, 0},
     {1, 24, 13}},
    {Workaround::SilentDemuxer,
     "silent-demuxer",
     "decodebin drops the error of a demuxer that fails while it is brought up, so a cut "
     "file never prerolls",
     "1.22, 1.26",
     {0, 0}},
    {Workaround::AutoSinkProbing,
     "auto-sink-probing",
     "autovideosink tries the DRM sink, which waits for a graphics device, when no window "
     "sink opens",
     "1.22, 1.26",
     {0, 0}},
    {Workaround::FixedSoundfont,
     "fixed-soundfont",
     "Debian's fluiddec looks only for /usr/share/sounds/sf3/default-GM.sf3, not in "
     "XDG_DATA_DIRS, so a soundfont elsewhere is never found",
     "Debian's builds from 1.26.6-2 on (1.28.8 in testing); not 1.22 or 1.26.2",
     {0, 0},
     {},
     fixedDefaultSoundfont},
}};

bool known(GstRelease release)
{
    return release.major != 0 || release.minor != 0;
}

bool runningOlderThan(GstRelease release)
{
    guint major = 0, minor = 0, micro = 0, nano = 0;
    gst_version(&major, &minor, &micro, &nano);
    const std::array running{int(major), int(minor), int(micro)};
    return running < std::array{release.major, release.minor, release.micro};
}

} // namespace

const std::array<WorkaroundInfo, kWorkarounds>& GstWorkarounds::table()
{
    return kTable;
}

const WorkaroundInfo& GstWorkarounds::info(Workaround id)
{
    for (const WorkaroundInfo& row : kTable) {
        if (row.id == id)
            return row;
    }
    return kTable.front(); // unreachable: every enumerator has its row
}

bool GstWorkarounds::needed(Workaround id)
{
    const WorkaroundInfo& row = info(id);
    if (row.inThisBuild)
        return row.inThisBuild();
    if (known(row.firstWrong) && runningOlderThan(row.firstWrong))
        return false;
    return !known(row.firstRight) || runningOlderThan(row.firstRight);
}
