// How a WAVE file plays. GStreamer's WAV parser plays most of them; where it has a fault that
// the running release still has (ProbeFacts, from GstWorkarounds), the player's own chain plays
// the file:
// - OddWavData: a data chunk of odd size followed by its pad byte at the end of the file (an
//   8-bit mono sound at 11,025 Hz is one). The data bytes go through rawaudioparse (and the
//   µ-law or A-law decoder), as a .RAW file's do; GSM 6.10 blocks (65 bytes each, so an odd
//   number of them makes an odd chunk) go to the decoder one at a time, as ADPCM's below.
// - MonoAdpcmStamps: mono ADPCM (Microsoft's and IMA's). Its blocks go to the decoder one at a
//   time, stamped from the samples that each holds.
// The length of every WAV comes from its header (GStreamer's parser takes the length of a mono
// ADPCM file for half what it is).
#pragma once

#include "media/bytes/MediaPlan.h"
#include "media/bytes/ProbeFacts.h"
#include "media/bytes/WavHeader.h"

class WavChain {
public:
    // Fills in the chain and the length for a WAVE file with this header.
    static void plan(const WavHeader& header, const ProbeFacts& facts, MediaPlan& plan);
    // False for the samples that GStreamer takes as they are (PCM, float, µ-law, A-law); every
    // other codec needs an installed decoder (ProbeFacts::undecodableCodec).
    static bool needsDecoder(const WavHeader& header);

private:
    static void planOddData(const WavHeader& header, MediaPlan& plan);
    static bool blockwise(const WavHeader& header);
    static bool playable(const WavHeader& header);
    static const char* pcmFormat(const WavHeader& header);
    static MediaPlan::Samples samplesOf(const WavHeader& header);
    static MediaPlan::Blocks blocksOf(const WavHeader& header);
};
