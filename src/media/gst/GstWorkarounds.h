// The faults of GStreamer that the player works around, in one table: what each fault is, the
// releases it was seen in, the first release known to be right and, for a fault that a later
// release brought, the first release that has it (or, for a fault that a distribution's build
// brings, how to tell whether the running build has it). The player asks this table
// whether to take its own path; nothing else in the player looks at GStreamer's version. A
// test (tests/media/tst_workarounds) runs GStreamer's own path for every row on the machine's
// release and fails when the table says otherwise, so a row is proved on every release tested.
#pragma once

#include <array>
#include <cstddef>

enum class Workaround {
    OddWavData,      // our own WAV chain for a data chunk of odd size
    MonoAdpcmStamps, // our own WAV chain for mono ADPCM
    MidiTempo,       // MIDI songs rewritten to one tempo
    MidiLength,      // a MIDI song's length from its own tempo map
    SilentDemuxer,   // the preroll wait watches for a demuxer that gave up without a word
    AutoSinkProbing, // the device picks its own sinks
    FixedSoundfont,  // the synthesiser is told to search for its soundfont
};

struct GstRelease {
    int major = 0;
    int minor = 0;
    int micro = 0;
};

struct WorkaroundInfo {
    Workaround id;
    const char* name;
    const char* fault;     // GStreamer's fault, in one sentence
    const char* seenIn;    // releases where a test saw the fault
    GstRelease firstRight; // {0, 0}: no release known to be right yet
    // A fault that came with a later release: the first one that has it ({0, 0}: every
    // release before firstRight).
    GstRelease firstWrong = {};
    // For a fault of a distribution's build rather than of a release: whether the running
    // GStreamer has it, asked of its elements; firstRight is not used then.
    bool (*inThisBuild)() = nullptr;
};

constexpr std::size_t kWorkarounds = 7;

class GstWorkarounds {
public:
    static const std::array<WorkaroundInfo, kWorkarounds>& table();
    static const WorkaroundInfo& info(Workaround id);
    // True when the running GStreamer is older than the first release known to be right (and
    // not older than the first that has the fault), or when its build has the fault.
    static bool needed(Workaround id);
};
