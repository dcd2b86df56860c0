#include "media/gst/GstWorkarounds.h"

#include <gst/gst.h>

namespace {

// One line per fault; when a release is found to be right, its number goes in the last column.
const std::array<WorkaroundInfo, 5> kTable{{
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
}};

bool olderThan(GstRelease release)
{
    if (release.major == 0 && release.minor == 0)
        return true;
    guint major = 0, minor = 0, micro = 0, nano = 0;
    gst_version(&major, &minor, &micro, &nano);
    return int(major) < release.major ||
           (int(major) == release.major && int(minor) < release.minor);
}

} // namespace

const std::array<WorkaroundInfo, 5>& GstWorkarounds::table()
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
    return olderThan(info(id).firstRight);
}
