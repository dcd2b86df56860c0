// What the probe must know of the running GStreamer, asked on GStreamer's side (GstProbeFacts)
// and handed in, so that the readers of file bytes never see GStreamer: which of its faults the
// running release still has, and which WAV codecs none of its decoders take.
#pragma once

#include <QString>

#include <functional>

struct ProbeFacts {
    bool oddWavData = false;      // a WAV's data chunk of odd size plays through our own chain
    bool monoAdpcmStamps = false; // mono ADPCM plays through our own chain
    bool midiTempo = false;       // a song in metrical time is rewritten to one tempo
    bool midiLength = false;      // a song's length comes from its own tempo map
    // For a WAV format tag that no installed decoder takes: the codec's name and number, for
    // the error text; empty when a decoder takes it. Unset: every codec is taken.
    std::function<QString(int formatTag)> undecodableCodec;
};
