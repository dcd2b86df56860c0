#include "media/bytes/WavChain.h"

#include "media/gst/GstRef.h"
#include "media/gst/GstWorkarounds.h"

#include <gst/riff/riff-media.h>

using namespace media;

namespace {

bool isAdpcm(const WavHeader& header)
{
    return header.coding == WavHeader::Coding::MsAdpcm ||
           header.coding == WavHeader::Coding::ImaAdpcm;
}

// A decoder of any rank above none that takes these caps.
bool decoderTakes(const GstCaps* caps)
{
    GList* decoders = gst_element_factory_list_get_elements(GST_ELEMENT_FACTORY_TYPE_DECODER,
                                                            GST_RANK_MARGINAL);
    GList* taking = gst_element_factory_list_filter(decoders, caps, GST_PAD_SINK, FALSE);
    const bool found = taking != nullptr;
    gst_plugin_feature_list_free(taking);
    gst_plugin_feature_list_free(decoders);
    return found;
}

} // namespace

void WavChain::plan(const WavHeader& header, MediaPlan& plan)
{
    if (header.knowsLength()) {
        plan.length = MediaPlan::Length::Probe;
        plan.lengthMs = header.lengthMs();
    }
    if (blockwise(header) && GstWorkarounds::needed(Workaround::MonoAdpcmStamps)) {
        plan.chain = MediaPlan::Chain::Blocks;
        plan.blocks = blocksOf(header);
    } else if (header.dataSizeOdd && GstWorkarounds::needed(Workaround::OddWavData)) {
        planOddData(header, plan);
    }
}

void WavChain::planOddData(const WavHeader& header, MediaPlan& plan)
{
    if (playable(header)) {
        plan.chain = MediaPlan::Chain::Pcm;
        plan.samples = samplesOf(header);
    } else if (header.coding == WavHeader::Coding::Gsm && header.samplesPerBlock() > 0) {
        plan.chain = MediaPlan::Chain::Blocks;
        plan.blocks = blocksOf(header);
    }
}

// PCM, float and the two telephone laws are GStreamer's own raw formats; every other codec
// needs a decoder, found by the caps that GStreamer's RIFF library gives its number.
QString WavChain::undecodableCodec(const WavHeader& header)
{
    if (header.coding == WavHeader::Coding::Pcm || header.coding == WavHeader::Coding::Float ||
        header.coding == WavHeader::Coding::MuLaw || header.coding == WavHeader::Coding::ALaw)
        return {};
    char* rawName = nullptr;
    CapsRef caps(gst_riff_create_audio_caps(guint16(header.formatTag), nullptr, nullptr, nullptr,
                                            nullptr, &rawName, nullptr));
    CharRef name(rawName);
    if (caps && decoderTakes(caps.get()))
        return {};
    const QString number = QStringLiteral("0x%1").arg(header.formatTag, 4, 16, QLatin1Char('0'));
    return QStringLiteral("%1 (WAV codec %2)")
        .arg(name ? QString::fromUtf8(name.get()) : QStringLiteral("an unknown codec"), number);
}

// The decoder takes blocks of 64 to 8192 bytes.
bool WavChain::blockwise(const WavHeader& header)
{
    return isAdpcm(header) && header.channels == 1 && header.blockAlign >= 64 &&
           header.blockAlign <= 8192 && header.samplesPerBlock() > 0;
}

bool WavChain::playable(const WavHeader& header)
{
    if (header.coding == WavHeader::Coding::MuLaw || header.coding == WavHeader::Coding::ALaw)
        return header.blockAlign == header.channels;
    return pcmFormat(header) != nullptr;
}

// The sample format by the container's width, which the block size gives (24-bit samples may
// say 20 valid bits).
const char* WavChain::pcmFormat(const WavHeader& header)
{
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
