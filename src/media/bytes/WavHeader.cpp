/*
 * Walks the chunks of a RIFF file held in memory, collecting the format and the "fact" count until
 * the "data" chunk ends the search. The format must come before the data, since the sizes mean
 * nothing without it. Only the file's first bytes need to be in the buffer: the data chunk's body
 * is never read, and its size is checked against the size of the whole file. The length is then
 * worked out from these fields on demand, by way of frames() and samplesPerBlock().
 */
#include "media/bytes/WavHeader.h"

#include "media/bytes/ByteOrder.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kTagPcm = 1;
constexpr int kTagMsAdpcm = 2;
constexpr int kTagFloat = 3;
constexpr int kTagALaw = 6;
constexpr int kTagMuLaw = 7;
constexpr int kTagImaAdpcm = 0x11;
constexpr int kTagGsm = 0x31;
constexpr int kGsmBlockBytes = 65;
constexpr int kGsmBlockSamples = 320;
constexpr int kTagExtensible = 0xFFFE;
constexpr std::size_t kFmtBytes = 16;
constexpr std::size_t kExtensibleBytes = 40; // the sub-format GUID starts at byte 24
constexpr std::size_t kChunkHeaderBytes = 8;
constexpr int kMaxChannels = 64;

using byteorder::le16;
using byteorder::le32;

bool isId(const std::uint8_t* p, const char* id)
{
    return std::memcmp(p, id, 4) == 0;
}

WavHeader::Coding codingOf(int tag)
{
    switch (tag) {
    case kTagPcm: return WavHeader::Coding::Pcm;
    case kTagFloat: return WavHeader::Coding::Float;
    case kTagMuLaw: return WavHeader::Coding::MuLaw;
    case kTagALaw: return WavHeader::Coding::ALaw;
    case kTagMsAdpcm: return WavHeader::Coding::MsAdpcm;
    case kTagImaAdpcm: return WavHeader::Coding::ImaAdpcm;
    case kTagGsm: return WavHeader::Coding::Gsm;
    default: return WavHeader::Coding::Other;
    }
}

// The "fmt " chunk's body; false when it is too short or names no playable numbers.
bool readFormat(const std::uint8_t* body, std::size_t bytes, WavHeader& header)
{
    if (bytes < kFmtBytes)
        return false;
    header.formatTag = int(le16(body));
    header.channels = int(le16(body + 2));
    // The field is unsigned with 32 bits; the cap keeps a huge rate from turning negative in an
    // int.
    header.rate = int(std::min<std::uint32_t>(le32(body + 4), 0x7FFFFFFF));
    header.blockAlign = int(le16(body + 12));
    header.bitsPerSample = int(le16(body + 14));
    if (header.formatTag == kTagExtensible && bytes >= kExtensibleBytes)
        header.formatTag = int(le16(body + 24)); // the GUID's first two bytes are the tag
    header.coding = codingOf(header.formatTag);
    return header.channels > 0 && header.channels <= kMaxChannels && header.rate > 0 &&
           header.blockAlign > 0;
}

} // namespace

bool WavHeader::knowsLength() const
{
    return coding != Coding::Other || factFrames.has_value();
}

bool WavHeader::blockCoded() const
{
    return coding == Coding::MsAdpcm || coding == Coding::ImaAdpcm || coding == Coding::Gsm;
}

std::uint64_t WavHeader::frames() const
{
    const bool coded = blockCoded();
    // PCM, float and the two laws ignore the "fact" count, because their data size gives the
    // frames exactly.
    if ((coded || coding == Coding::Other) && factFrames)
        return *factFrames;
    // An incomplete block at the end is not counted. The division relies on readFormat having
    // refused a block size of zero.
    const std::uint64_t blocks = dataSize / std::uint64_t(blockAlign);
    return coded ? blocks * std::uint64_t(samplesPerBlock()) : blocks;
}

int WavHeader::samplesPerBlock() const
{
    if (coding == Coding::Gsm)
        return channels == 1 && blockAlign == kGsmBlockBytes ? kGsmBlockSamples : 0;
    if (coding != Coding::MsAdpcm && coding != Coding::ImaAdpcm)
        return 1;
    // A block of four-bit codes after a header per channel: seven bytes and two samples in
    // Microsoft's, four bytes and one sample in IMA's.
    const int headerBytes = coding == Coding::MsAdpcm ? 7 : 4;
    const int headerSamples = coding == Coding::MsAdpcm ? 2 : 1;
    const int codeBytes = blockAlign - headerBytes * channels;
    if (codeBytes < 0)
        return 0;
    // Each byte holds two codes, shared among the channels. A mono block of 256 bytes gives 249 *
    // 2 + 2 = 500 samples in Microsoft's form and 252 * 2 + 1 = 505 in IMA's.
    return codeBytes * 2 / channels + headerSamples;
}

std::int64_t WavHeader::lengthMs() const
{
    return rate > 0 ? std::int64_t(frames() * 1000 / std::uint64_t(rate)) : 0;
}

std::optional<WavHeader> readWavHeader(const std::uint8_t* bytes, std::size_t size,
                                       std::uint64_t fileSize)
{
    if (size < 12 || !isId(bytes, "RIFF") || !isId(bytes + 8, "WAVE"))
        return std::nullopt;
    WavHeader header;
    bool haveFormat = false;
    std::size_t at = 12;
    // The size is at least 12 here, so the subtraction cannot wrap, and a whole chunk header lies
    // within the buffer on each pass.
    while (at <= size - kChunkHeaderBytes) {
        const std::uint8_t* chunk = bytes + at;
        const std::uint64_t chunkSize = le32(chunk + 4);
        const std::size_t bodyAt = at + kChunkHeaderBytes;
        if (isId(chunk, "data")) {
            if (!haveFormat)
                return std::nullopt;
            header.dataOffset = bodyAt;
            const std::uint64_t held = fileSize > bodyAt ? fileSize - bodyAt : 0;
            // Streaming writers leave 0 or 0xFFFFFFFF here: the data runs to the end then.
            const bool unset = chunkSize == 0 || chunkSize == 0xFFFFFFFFu;
            // A size field larger than the rest of the file is cut to what is there, so a
            // truncated file gives the length of the sound it holds.
            header.dataSize = unset ? held : std::min(chunkSize, held);
            // Taken from the size field and not from the cut size; an unset field of 0xFFFFFFFF
            // does not count as odd.
            header.dataSizeOdd = !unset && (chunkSize & 1) != 0;
            return header;
        }
        const std::size_t available = size - bodyAt;
        if (isId(chunk, "fmt ")) {
            // The body may be cut off by the buffer's end, so readFormat gets only the bytes
            // present and fails below 16.
            haveFormat = readFormat(chunk + kChunkHeaderBytes,
                                    std::size_t(std::min<std::uint64_t>(chunkSize, available)),
                                    header);
            if (!haveFormat)
                return std::nullopt;
        } else if (isId(chunk, "fact") && chunkSize >= 4 && available >= 4) {
            header.factFrames = le32(chunk + kChunkHeaderBytes);
        }
        // Added up in 64 bits, so a huge chunk size cannot wrap back into the buffer. A body of 5
        // bytes moves on by 8 + 5 + 1 = 14.
        const std::uint64_t next = bodyAt + chunkSize + (chunkSize & 1);
        if (next > size)
            return std::nullopt;
        at = std::size_t(next);
    }
    return std::nullopt;
}
