/*
 * Decides from a WAVE file's header whether the file needs a pipeline built here, and builds it.
 * needed() gives out the header, and build() takes it back with the path and picks one of two
 * chains, both ending in the caller's audio sink. Mono ADPCM goes from appsrc straight to
 * adpcmdec, while PCM, float, µ-law and A-law pass through rawaudioparse first. Nothing is kept
 * between calls, and build() does not test playable() again, so its header must come from
 * needed().
 */
#include "WavChain.h"

#include "WavBlockSource.h"
#include "WavDataSource.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

using namespace media;

namespace {

// Chunks in front of the data (LIST/INFO, an embedded picture) rarely come near this.
constexpr qint64 kHeadBytes = 256 * 1024;

// GStreamer gives null for a factory that is not installed, so the builders test their handles
// before using them.
GstRef<GstElement> make(const char* factory)
{
    return adoptFloating(gst_element_factory_make(factory, nullptr));
}

} // namespace

std::optional<WavHeader> WavChain::readHeader(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Only a WAVE file is read further.
    QByteArray head = file.read(12);
    // Twelve bytes hold "RIFF", a four-byte size and "WAVE". A shorter file fails the second
    // comparison.
    if (!head.startsWith("RIFF") || head.mid(8) != "WAVE")
        return std::nullopt;
    // The first 12 bytes stay in front, so offsets still count from the start of the file. The
    // real file size goes along because the head may hold only the beginning.
    head += file.read(kHeadBytes - head.size());
    return readWavHeader(reinterpret_cast<const std::uint8_t*>(head.constData()),
                         std::size_t(head.size()), std::uint64_t(file.size()));
}

std::optional<WavHeader> WavChain::needed(const QString& path)
{
    std::optional<WavHeader> header = readHeader(path);
    // ADPCM that fits blockwise() qualifies whatever its data size. Other codings need both an odd
    // data size and a format that rawaudioparse can be given.
    if (header && (blockwise(*header) || (header->dataSizeOdd && playable(*header))))
        return header;
    return std::nullopt;
}

qint64 WavChain::lengthMs(const QString& path)
{
    const std::optional<WavHeader> header = readHeader(path);
    // An unreadable file and a header that does not know its length both give -1 as well.
    return header && header->knowsLength() ? header->lengthMs() : -1;
}

// The decoder takes blocks of 64 to 8192 bytes.
bool WavChain::blockwise(const WavHeader& header)
{
    const bool adpcm = header.coding == WavHeader::Coding::MsAdpcm ||
                       header.coding == WavHeader::Coding::ImaAdpcm;
    return adpcm && header.channels == 1 && header.blockAlign >= 64 &&
           header.blockAlign <= 8192 && header.samplesPerBlock() > 0;
}

// Takes over fd on every path: it is closed here when an element is missing, and otherwise handed
// to the block source.
GstRef<GstElement> WavChain::buildBlockwise(int fd, const WavHeader& header,
                                            GstElement* audioSink)
{
    GstRef<GstElement> pipeline = adoptFloating(gst_pipeline_new(nullptr));
    GstRef<GstElement> source = make("appsrc");
    GstRef<GstElement> decode = make("adpcmdec");
    GstRef<GstElement> convert = make("audioconvert");
    GstRef<GstElement> resample = make("audioresample");
    if (!pipeline || !source || !decode || !convert || !resample) {
        ::close(fd);
        return {};
    }
    // The decoder sees bare blocks without a header, so coding and block size must reach it
    // through the caps. "dvi" is GStreamer's name for the IMA layout.
    CapsRef caps(gst_caps_new_simple(
        "audio/x-adpcm", "layout", G_TYPE_STRING,
        header.coding == WavHeader::Coding::MsAdpcm ? "microsoft" : "dvi", "block_align",
        G_TYPE_INT, header.blockAlign, "rate", G_TYPE_INT, header.rate, "channels", G_TYPE_INT,
        header.channels, nullptr));
    gst_app_src_set_caps(GST_APP_SRC(source.get()), caps.get());
    // From here the source owns fd, so the failure return below must not close it.
    WavBlockSource::attach(GST_APP_SRC(source.get()), fd,
                           {header.dataOffset, header.dataSize, header.blockAlign,
                            header.samplesPerBlock(), header.rate});
    gst_bin_add_many(GST_BIN(pipeline.get()), source.get(), decode.get(), convert.get(),
                     resample.get(), audioSink, nullptr);
    if (!gst_element_link_many(source.get(), decode.get(), convert.get(), resample.get(),
                               audioSink, nullptr))
        return {};
    return pipeline;
}

bool WavChain::playable(const WavHeader& header)
{
    // Both codings store one byte per sample, so a stereo frame must be exactly 2 bytes.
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
    // Bytes per sample: a 6-byte block with 2 channels gives 3, hence s24le, while 5 bytes with 2
    // channels were refused above.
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

GstRef<GstElement> WavChain::build(const QString& path, const WavHeader& header,
                                   GstElement* audioSink)
{
    if (blockwise(header)) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        return fd < 0 ? GstRef<GstElement>() : buildBlockwise(fd, header, audioSink);
    }
    const bool law = header.coding == WavHeader::Coding::MuLaw ||
                     header.coding == WavHeader::Coding::ALaw;
    GstRef<GstElement> pipeline = adoptFloating(gst_pipeline_new(nullptr));
    GstRef<GstElement> source = make("appsrc");
    GstRef<GstElement> parse = make("rawaudioparse");
    // identity passes the samples through unchanged, so every coding shares the same chain and
    // link call.
    GstRef<GstElement> decode = make(!law ? "identity"
                                     : header.coding == WavHeader::Coding::MuLaw ? "mulawdec"
                                                                                : "alawdec");
    GstRef<GstElement> convert = make("audioconvert");
    GstRef<GstElement> resample = make("audioresample");
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    // No source has taken fd yet, so a missing element means closing it here.
    if (!pipeline || !source || !parse || !decode || !convert || !resample || fd < 0) {
        if (fd >= 0)
            ::close(fd);
        return {};
    }
    WavDataSource::attach(GST_APP_SRC(source.get()), fd, header.dataOffset, header.dataSize);
    // The bytes arrive without caps that describe them, so the parser is told to use its own
    // properties.
    g_object_set(parse.get(), "use-sink-caps", FALSE, "sample-rate", header.rate,
                 "num-channels", header.channels, nullptr);
    gst_util_set_object_arg(G_OBJECT(parse.get()), "format",
                            !law ? "pcm" : header.coding == WavHeader::Coding::MuLaw ? "mulaw"
                                                                                     : "alaw");
    // pcmFormat() is not null here for a header that passed playable().
    if (!law)
        gst_util_set_object_arg(G_OBJECT(parse.get()), "pcm-format", pcmFormat(header));
    // Adding takes the bin's own reference; ours go when the handles do.
    gst_bin_add_many(GST_BIN(pipeline.get()), source.get(), parse.get(), decode.get(),
                     convert.get(), resample.get(), audioSink, nullptr);
    if (!gst_element_link_many(source.get(), parse.get(), decode.get(), convert.get(),
                               resample.get(), audioSink, nullptr))
        return {};
    return pipeline;
}
