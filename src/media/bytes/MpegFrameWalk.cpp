/*
 * Measures MPEG audio from its frame headers alone: parseHeader turns four bytes into a frame's
 * size and sample count, and walkFrames jumps by that size to the next header. resync starts such
 * a walk at each 0xFF byte until one chains far enough, so a chance sync pattern inside other data
 * is passed over. No state outlives a call, and positions are offsets from the start of the
 * buffer.
 */
#include "media/bytes/MpegFrameWalk.h"

#include "media/bytes/ByteOrder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace mpeg {

namespace {

constexpr std::size_t kHeaderBytes = 4;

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

bool isInfoFrame(const std::uint8_t* frame, std::size_t bytes)
{
    const std::string_view view(reinterpret_cast<const char*>(frame), bytes);
    return view.find("Xing") != view.npos || view.find("Info") != view.npos ||
           view.find("VBRI") != view.npos;
}

using byteorder::be32;

// After "Xing" or "Info": flags, then frames, bytes, a 100-byte table and a quality, each
// only when its flag is set; then the LAME tag, whose bytes 21 to 23 hold the encoder's delay
// and padding, twelve bits each.
std::int64_t lameTrim(const std::uint8_t* frame, std::size_t bytes)
{
    const std::string_view view(reinterpret_cast<const char*>(frame), bytes);
    std::size_t at = view.find("Xing");
    if (at == view.npos)
        at = view.find("Info");
    if (at == view.npos || at + 8 > bytes)
        return 0;
    const std::uint32_t flags = be32(frame + at + 4);
    std::size_t tag = at + 8;
    // With all four flags set, the tag starts 8 + 4 + 4 + 100 + 4 = 120 bytes after the start of
    // the marker.
    tag += (flags & 1 ? 4 : 0) + (flags & 2 ? 4 : 0) + (flags & 4 ? 100 : 0) + (flags & 8 ? 4 : 0);
    if (tag + 24 > bytes || frame[tag] < 'A' || frame[tag] > 'z')
        return 0;
    const std::uint8_t* p = frame + tag + 21;
    // The bytes 0x24 0x04 0x80 give a delay of 576 and a padding of 1152, so 1728 samples to trim.
    const int delay = p[0] << 4 | p[1] >> 4;
    const int padding = (p[1] & 0x0F) << 8 | p[2];
    return delay + padding;
}

} // namespace

std::optional<Frame> parseHeader(const std::uint8_t* h)
{
    if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0)
        return std::nullopt;
    const int version = (h[1] >> 3) & 3;     // 0: 2.5, 2: 2, 3: 1
    const int layer = 4 - ((h[1] >> 1) & 3); // 1..3; 4 is reserved
    const int bitrateIndex = h[2] >> 4;
    const int rateIndex = (h[2] >> 2) & 3;
    if (version == 1 || layer == 4 || rateIndex == 3)
        return std::nullopt;
    const bool mpeg1 = version == 3;
    const int kbps = kBitrates[mpeg1][layer - 1][bitrateIndex];
    if (kbps == 0)
        return std::nullopt; // free format or a bad index
    // MPEG-2 halves the MPEG-1 rate and 2.5 quarters it: 44100 becomes 22050 or 11025.
    const int rate = kRates[rateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    const int padding = (h[2] >> 1) & 1;
    Frame frame;
    frame.rate = rate;
    if (layer == 1) {
        frame.samples = 384;
        // Layer 1 sizes count in slots of four bytes, so the division is cut to whole slots before
        // the multiplication.
        frame.bytes = (std::int64_t{12} * kbps * 1000 / rate + padding) * 4;
    } else {
        frame.samples = layer == 3 && !mpeg1 ? 576 : 1152;
        // MPEG-1 layer 3 at 128 kbit/s and 44100 Hz: 144 * 128000 / 44100 is cut to 417 bytes, or
        // 418 with the padding byte.
        frame.bytes = std::int64_t{frame.samples} / 8 * kbps * 1000 / rate + padding;
    }
    return frame;
}

Walk walkFrames(const std::uint8_t* data, std::size_t size, std::size_t at)
{
    Walk walk;
    std::uint64_t next = at;
    while (next + kHeaderBytes <= size) {
        const std::optional<Frame> frame = parseHeader(data + next);
        if (!frame || (walk.rate != 0 && frame->rate != walk.rate))
            break;
        // The last frame may run past the buffer; the search for its marker must stop at the bytes
        // really held.
        const std::size_t held = std::min<std::uint64_t>(std::uint64_t(frame->bytes), size - next);
        if (walk.frames > 0 || !isInfoFrame(data + next, held))
            walk.samples += frame->samples;
        else
            walk.trim = lameTrim(data + next, held);
        walk.rate = frame->rate;
        ++walk.frames;
        next += std::uint64_t(frame->bytes);
    }
    walk.end = std::int64_t(next);
    return walk;
}

std::optional<std::size_t> resync(const std::uint8_t* data, std::size_t size, std::size_t at,
                                  int chain)
{
    for (; at + kHeaderBytes <= size; ++at) {
        if (data[at] != 0xFF)
            continue;
        const Walk walk = walkFrames(data, size, at);
        // Another frame is counted only when its header lies inside the buffer, so more than
        // `chain` frames prove the first `chain` complete. With exactly `chain`, the last may be
        // cut off, and `end` has to show that it is not.
        if (walk.frames >= chain && (walk.frames > chain || std::uint64_t(walk.end) <= size))
            return at;
    }
    return std::nullopt;
}

std::int64_t id3v2Size(const std::uint8_t* head, std::size_t size)
{
    if (size < 10 || std::memcmp(head, "ID3", 3) != 0)
        return 0;
    const auto byte = [&](int i) { return std::int64_t(head[i] & 0x7F); };
    // Each size byte carries seven bits: 0, 0, 2, 1 means 2 * 128 + 1 = 257, and 267 with the
    // header.
    const std::int64_t body = (byte(6) << 21) | (byte(7) << 14) | (byte(8) << 7) | byte(9);
    return 10 + body + ((head[5] & 0x10) ? 10 : 0);
}

} // namespace mpeg
