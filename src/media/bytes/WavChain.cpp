/*
 * Decides from a parsed WAVE header whether the file needs a chain of its own, and fills the media
 * plan with what that chain needs. The length is set first and does not depend on the chain. Mono
 * ADPCM is then tested before odd data, and a file that matches neither keeps the chain the plan
 * came with. The helpers divide by the channel count, so the header must have passed
 * readWavHeader, which refuses zero channels.
 */
#include "media/bytes/WavChain.h"

namespace {

bool isAdpcm(const WavHeader& header)
{
    return header.coding == WavHeader::Coding::MsAdpcm ||
           header.coding == WavHeader::Coding::ImaAdpcm;
}

} // namespace

void WavChain::plan(const WavHeader& header, const ProbeFacts& facts, MediaPlan& plan)
{
    if (header.knowsLength()) {
        plan.length = MediaPlan::Length::Probe;
        plan.lengthMs = header.lengthMs();
    }
    // This applies to data of even size too. When the fact is off, mono ADPCM of odd size falls to
    // the next branch, where planOddData leaves its chain alone.
    if (blockwise(header) && facts.monoAdpcmStamps) {
        plan.chain = MediaPlan::Chain::Blocks;
        plan.blocks = blocksOf(header);
    } else if (header.dataSizeOdd && facts.oddWavData) {
        planOddData(header, plan);
    }
}

void WavChain::planOddData(const WavHeader& header, MediaPlan& plan)
{
    // Raw samples can be cut anywhere on a frame boundary; GSM has to stay in whole blocks. Any
    // other coding keeps the plan's chain, odd size or not.
    if (playable(header)) {
        plan.chain = MediaPlan::Chain::Pcm;
        plan.samples = samplesOf(header);
    } else if (header.coding == WavHeader::Coding::Gsm && header.samplesPerBlock() > 0) {
        plan.chain = MediaPlan::Chain::Blocks;
        plan.blocks = blocksOf(header);
    }
}

// PCM, float and the two telephone laws are GStreamer's own raw formats; every other codec
// needs a decoder.
bool WavChain::needsDecoder(const WavHeader& header)
{
    return header.coding != WavHeader::Coding::Pcm && header.coding != WavHeader::Coding::Float &&
           header.coding != WavHeader::Coding::MuLaw && header.coding != WavHeader::Coding::ALaw;
}

// The decoder takes blocks of 64 to 8192 bytes.
bool WavChain::blockwise(const WavHeader& header)
{
    return isAdpcm(header) && header.channels == 1 && header.blockAlign >= 64 &&
           header.blockAlign <= 8192 && header.samplesPerBlock() > 0;
}

bool WavChain::playable(const WavHeader& header)
{
    // Both laws store one byte a sample, so a block must hold exactly one byte for each channel.
    if (header.coding == WavHeader::Coding::MuLaw || header.coding == WavHeader::Coding::ALaw)
        return header.blockAlign == header.channels;
    return pcmFormat(header) != nullptr;
}

// The sample format by the container's width, which the block size gives (24-bit samples may
// say 20 valid bits).
const char* WavChain::pcmFormat(const WavHeader& header)
{
    // A block that does not divide evenly among the channels has no whole sample width. Six bytes
    // for two channels give a width of 3, so "s24le".
    if (header.blockAlign % header.channels != 0)
        return nullptr;
    const int width = header.blockAlign / header.channels;
    if (header.coding == WavHeader::Coding::Float)
        return width == 4 ? "f32le" : width == 8 ? "f64le" : nullptr;
    if (header.coding != WavHeader::Coding::Pcm)
        return nullptr;
    switch (width) {
    case 1: return "u8";
    case 2: return "s16le";
    case 3: return "s24le";
    case 4: return "s32le";
    default: return nullptr;
    }
}

MediaPlan::Samples WavChain::samplesOf(const WavHeader& header)
{
    MediaPlan::Samples samples;
    samples.format = header.coding == WavHeader::Coding::MuLaw  ? "mulaw"
                     : header.coding == WavHeader::Coding::ALaw ? "alaw"
                                                                : "pcm";
    // Null for the two laws, which pcmFormat does not name; `format` alone tells them apart.
    samples.pcmFormat = pcmFormat(header);
    samples.rate = header.rate;
    samples.channels = header.channels;
    samples.offset = header.dataOffset;
    samples.size = header.dataSize;
    return samples;
}

MediaPlan::Blocks WavChain::blocksOf(const WavHeader& header)
{
    MediaPlan::Blocks blocks;
    // GSM sets its own media type and clears the layout and decoder; ADPCM changes only the layout
    // and keeps the defaults of MediaPlan::Blocks for the other two.
    if (header.coding == WavHeader::Coding::Gsm) {
        blocks.media = "audio/ms-gsm";
        blocks.layout = nullptr;
        blocks.decoder = nullptr;
    } else {
        blocks.layout = header.coding == WavHeader::Coding::MsAdpcm ? "microsoft" : "dvi";
    }
    blocks.blockAlign = header.blockAlign;
    blocks.samplesPerBlock = header.samplesPerBlock();
    blocks.rate = header.rate;
    blocks.channels = header.channels;
    blocks.offset = header.dataOffset;
    blocks.size = header.dataSize;
    return blocks;
}
