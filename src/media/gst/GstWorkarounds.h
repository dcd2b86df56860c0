// The faults of GStreamer that the player works around, in one table: what each fault is, the
// releases it was seen in, and the first release known to be right (or, for a fault that a
// distribution's build brings, how to tell whether the running build has it). The player asks this table
// whether to take its own path; nothing else in the player looks at GStreamer's version. A
// test (tests/media/tst_workarounds) runs GStreamer's own path for every row on the machine's
// release and fails when the table says otherwise, so a row is proved on every release tested.
#pragma once

#include <array>

enum class Workaround {
    OddWavData,      // our own WAV chain for a data chunk of odd size
    MonoAdpcmStamps, // our own WAV chain for mono ADPCM
    MidiTempo,       // MIDI songs rewritten to one tempo
    SilentDemuxer,   // the preroll wait watches for a demuxer that gave up without a word
    AutoSinkProbing, // the device picks its own sinks
    FixedSoundfont,  // the synthesiser is told to search for its soundfont
};

struct GstRelease {
    int major = 0;
    int minor = 0;
};

struct WorkaroundInfo {
    Workaround id;
    const char* name;
    const char* fault;     // GStreamer's fault, in one sentence
    const char* seenIn;    // releases where a test saw the fault
    GstRelease firstRight; // {0, 0}: no release known to be right yet
    // For a fault of a distribution's build rather than of a release: whether the running
    // GStreamer has it, asked of its elements; firstRight is not used then.
    bool (*inThisBuild)() = nullptr;
};

class GstWorkarounds {
public:
    static const std::array<WorkaroundInfo, 6>& table();
    static const WorkaroundInfo& info(Workaround id);
    // True when the running GStreamer is older than the first release known to be right, or
    // when its build has the fault.
    static bool needed(Workaround id);
};
