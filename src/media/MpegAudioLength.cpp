#include "MpegAudioLength.h"

#include <QFile>

#include <algorithm>
#include <array>

namespace {

constexpr int kHeaderBytes = 4;
constexpr int kFramesToTrust = 3; // frames in a row before the file counts as MPEG audio
constexpr qint64 kTrailingTagBytes = 1024; // ID3v1 and APE tags after the last frame

struct Frame {
    qint64 bytes = 0;
    int samples = 0;
    int rate = 0;
};

// kbit/s by [MPEG-1?][layer - 1][index]
constexpr std::array<std::array<std::array<int, 16>, 3>, 2> kBitrates{{
    {{{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
      {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
      {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}}},
    {{{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
      {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
      {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}}},
}};
constexpr std::array<int, 3> kRates{44100, 48000, 32000};

// A frame header: 11 sync bits, version, layer, bit rate, sample rate, padding.
std::optional<Frame> parseHeader(const uchar* h)
{
    if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0)
        return std::nullopt;
    const int version = (h[1] >> 3) & 3; // 0: 2.5, 2: 2, 3: 1
    const int layer = 4 - ((h[1] >> 1) & 3); // 1..3; 4 is reserved
    const int bitrateIndex = h[2] >> 4;
    const int rateIndex = (h[2] >> 2) & 3;
    if (version == 1 || layer == 4 || rateIndex == 3)
        return std::nullopt;
    const bool mpeg1 = version == 3;
    const int kbps = kBitrates[mpeg1][layer - 1][bitrateIndex];
    if (kbps == 0)
        return std::nullopt; // free format or a bad index
    const int rate = kRates[rateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    const int padding = (h[2] >> 1) & 1;
    Frame frame;
    frame.rate = rate;
    if (layer == 1) {
        frame.samples = 384;
        frame.bytes = (12 * kbps * 1000 / rate + padding) * 4;
    } else {
        frame.samples = layer == 3 && !mpeg1 ? 576 : 1152;
        frame.bytes = frame.samples / 8 * kbps * 1000 / rate + padding;
    }
    return frame;
}

// An ID3v2 tag in front: ten header bytes, a 28-bit size, ten more with a footer.
qint64 tagSize(const QByteArray& head)
{
    if (head.size() < 10 || !head.startsWith("ID3"))
        return 0;
    const auto byte = [&](int i) { return qint64(uchar(head[i]) & 0x7F); };
    const qint64 size = (byte(6) << 21) | (byte(7) << 14) | (byte(8) << 7) | byte(9);
    return 10 + size + ((uchar(head[5]) & 0x10) ? 10 : 0);
}

// A Xing, Info or VBRI frame holds no sound: the decoder skips it.
bool isInfoFrame(const QByteArray& frame)
{
    return frame.contains("Xing") || frame.contains("Info") || frame.contains("VBRI");
}

struct Walk {
    qint64 samples = 0;
    qint64 end = 0; // where the frames stop
    int frames = 0;
    int rate = 0;
};

// Follows the frames from `at` as long as they chain up at one sample rate.
Walk walkFrames(const uchar* data, qint64 size, qint64 at)
{
    Walk walk;
    while (at + kHeaderBytes <= size) {
        const std::optional<Frame> frame = parseHeader(data + at);
        if (!frame || (walk.rate != 0 && frame->rate != walk.rate))
            break;
        const auto bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data + at),
                                                   int(std::min(frame->bytes, size - at)));
        if (walk.frames > 0 || !isInfoFrame(bytes))
            walk.samples += frame->samples;
        walk.rate = frame->rate;
        ++walk.frames;
        at += frame->bytes;
    }
    walk.end = at;
    return walk;
}

} // namespace

std::optional<qint64> MpegAudioLength::of(const QString& path)
{
    QFile file(path);
    const qint64 size = file.size();
    const uchar* data = file.open(QIODevice::ReadOnly) && size > 0 ? file.map(0, size) : nullptr;
    if (!data)
        return std::nullopt;
    const auto head = QByteArray::fromRawData(reinterpret_cast<const char*>(data),
                                              int(std::min<qint64>(size, 10)));
    const Walk walk = walkFrames(data, size, tagSize(head));
    file.unmap(const_cast<uchar*>(data));
    // Frames must fill the file, but for a tag at its end (ID3v1 takes 128 bytes).
    if (walk.frames < kFramesToTrust || walk.end < size - kTrailingTagBytes)
        return std::nullopt;
    return walk.samples * 1000 / walk.rate;
}
