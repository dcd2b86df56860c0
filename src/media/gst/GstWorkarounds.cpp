#include "media/gst/GstWorkarounds.h"

#include <gst/gst.h>

namespace {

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
    if (known(row.firstWrong) && runningOlderThan(row.firstWrong))
        return false;
    return !known(row.firstRight) || runningOlderThan(row.firstRight);
}
