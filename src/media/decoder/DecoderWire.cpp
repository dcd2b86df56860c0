/*
 * Turns messages into datagrams and back, and refuses incoming ones that break the rules of their
 * kind. encode() puts the fixed Header before the payload; decode() copies it out again and has
 * wellFormed() judge the fields kind by kind, with helpers for structured payloads. Open options
 * travel as lines of text, so encodeOpenOptions() and chainOf() have to agree on the order of the
 * words. No state is kept between calls, so rules that span several messages are not checked here.
 */
#include "media/decoder/DecoderWire.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>

namespace decoderwire {

namespace {

// Copied byte for byte to and from the start of a datagram: 4 * 4 + 2 * 8 = 32 bytes without
// padding. Adding or reordering a field changes the format for both processes.
struct Header {
    std::uint32_t kind;
    std::uint32_t code;
    std::uint32_t epoch;
    std::uint32_t reserved;
    std::int64_t a;
    std::int64_t b;
};
static_assert(sizeof(Header) == kHeaderBytes);

// "audio/x-midi-event": a type and a subtype of the characters media types use, no more.
bool plainMediaType(std::string_view type)
{
    // Exactly one slash, with something on both sides: "audio/" fails because slash + 1 equals its
    // size, "a/b/c" because a second slash is found.
    const std::size_t slash = type.find('/');
    if (type.empty() || type.size() > 127 || slash == 0 || slash == std::string_view::npos ||
        slash + 1 == type.size() || type.find('/', slash + 1) != std::string_view::npos)
        return false;
    for (const char c : type) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '/' || c == '-' || c == '+' || c == '.' ||
                           c == '_';
        if (!plain)
            return false;
    }
    return true;
}

bool inRange(std::int64_t value, std::int64_t low, std::int64_t high)
{
    return value >= low && value <= high;
}

bool wellShaped(std::span<const std::uint8_t> payload)
{
    // With the exact size known, the copy below fills the whole struct and reads nothing past the
    // payload, whose bytes need not be aligned for integers.
    if (payload.size() != sizeof(PictureShape))
        return false;
    PictureShape shape{};
    std::memcpy(&shape, payload.data(), sizeof shape);
    // Denominators start at 1 so that dividing by them is defined; the rate's numerator may be 0,
    // for a file that gives no rate.
    return inRange(shape.width, 1, kMaxPictureSide) && inRange(shape.height, 1, kMaxPictureSide) &&
           inRange(shape.aspectNumerator, 1, kMaxRatioTerm) &&
           inRange(shape.aspectDenominator, 1, kMaxRatioTerm) &&
           inRange(shape.rateNumerator, 0, kMaxRatioTerm) &&
           inRange(shape.rateDenominator, 1, kMaxRatioTerm);
}

bool wellSlotted(std::span<const std::uint8_t> payload)
{
    if (payload.size() != sizeof(FrameSlot))
        return false;
    FrameSlot slot{};
    std::memcpy(&slot, payload.data(), sizeof slot);
    return inRange(slot.bytes, 1, kMaxFrameBytes);
}

bool knownSampleFormat(std::uint32_t code)
{
    // Relies on the formats being numbered without gaps; one added after F64LE is refused until
    // this upper bound moves.
    return inRange(code, std::uint32_t(SampleFormat::U8), std::uint32_t(SampleFormat::F64LE));
}

// Whether the fields of a message keep the rules of its kind; payloadBytes is checked too.
bool wellFormed(const Header& h, std::span<const std::uint8_t> payload)
{
    const std::size_t payloadBytes = payload.size();
    const bool noPayload = payloadBytes == 0;
    // Kind has a fixed underlying type, so casting any number to it is defined. A number that
    // names no kind matches no case and reaches the final return false.
    switch (Kind(h.kind)) {
    case Kind::Ready: return noPayload && h.code < (1u << 5);
    case Kind::AudioCaps:
        return noPayload && knownSampleFormat(h.code) && inRange(h.a, 1, kMaxRate) &&
               inRange(h.b, 1, kMaxChannels);
    case Kind::Streams:
        return noPayload && h.code <= std::uint32_t(Seekable) && inRange(h.a, 0, kMaxStreams) &&
               inRange(h.b, 0, kMaxStreams);
    case Kind::Duration: return noPayload && h.a >= -1;
    case Kind::Tag:
        return inRange(h.code, std::uint32_t(TagKind::Title), std::uint32_t(TagKind::Date)) &&
               inRange(h.a, 0, kMaxTagValues - 1) && payloadBytes <= kMaxTextBytes;
    case Kind::Cover:
        // a is bounded before a - b is computed, so the difference cannot overflow. A cover of
        // 100000 bytes can come as 65536 bytes at b = 0 and 34464 at b = 65536, where a - b is
        // exactly 34464.
        return payloadBytes > 0 && payloadBytes <= kMaxAudioBytes &&
               inRange(h.a, 1, kMaxCoverBytes) && inRange(h.b, 0, h.a - 1) &&
               std::int64_t(payloadBytes) <= h.a - h.b;
    case Kind::Missing: {
        const std::string_view text(reinterpret_cast<const char*>(payload.data()), payload.size());
        const std::size_t newline = text.find('\n');
        return payloadBytes <= kMaxTextBytes && newline != std::string_view::npos &&
               plainMediaType(text.substr(0, newline));
    }
    case Kind::ReadFailed: return h.a >= 0 && payloadBytes <= kMaxTextBytes;
    case Kind::Audio:
        return payloadBytes > 0 && payloadBytes <= kMaxAudioBytes && h.a >= -1 && h.b >= -1;
    case Kind::Eos: return noPayload && h.code <= std::uint32_t(Stream::Pictures);
    case Kind::Bitrate: return noPayload && inRange(h.a, 1, 0xffffffffLL);
    case Kind::PictureCaps:
        return h.code == std::uint32_t(PictureFormat::I420) && h.a == 0 && h.b == 0 &&
               wellShaped(payload);
    case Kind::Frame: return h.code < kMaxSlots && h.a >= -1 && h.b >= -1 && wellSlotted(payload);
    case Kind::Error:
        return inRange(h.code, std::uint32_t(ErrorDomain::Core),
                       std::uint32_t(ErrorDomain::Other)) &&
               inRange(h.b, 0, 1) && inRange(h.a, -1, 1 << 16) && payloadBytes <= kMaxTextBytes;
    case Kind::Open:
        // A bit outside the two known flags refuses the Open. The parsed options are dropped here;
        // a receiver decodes the payload again to get them.
        return (h.code & ~std::uint32_t(SearchSoundfont | Pictures)) == 0 &&
               decodeOpenOptions(payload).has_value();
    case Kind::Seek: return noPayload && h.a >= 0;
    case Kind::Ring:
        // Here code is a count, 1 to 16; in Frame and Free it is an index, 0 to 15.
        return noPayload && inRange(h.code, 1, kMaxSlots) && inRange(h.a, 1, kMaxFrameBytes) &&
               inRange(h.b, 0, UINT32_MAX);
    case Kind::Free: return noPayload && h.code < kMaxSlots && inRange(h.b, 0, UINT32_MAX);
    }
    return false;
}

std::vector<std::string_view> wordsOf(std::string_view line)
{
    std::vector<std::string_view> words;
    std::size_t at = 0;
    // The <= makes a trailing space yield a last empty word, so stray spaces show up in the word
    // count instead of being skipped. An empty line gives one empty word, so words[0] exists for
    // every input.
    while (at <= line.size()) {
        const std::size_t space = std::min(line.find(' ', at), line.size());
        words.push_back(line.substr(at, space - at));
        at = space + 1;
    }
    return words;
}

template <typename Number>
bool numberIn(std::string_view text, Number low, Number high, Number& into)
{
    // from_chars takes no leading space or plus sign and reports overflow; last must reach the
    // end, so "48000x" fails at the x. A number out of range has already been written to into when
    // false is returned.
    const auto [last, error] = std::from_chars(text.data(), text.data() + text.size(), into);
    return !text.empty() && error == std::errc() && last == text.data() + text.size() &&
           into >= low && into <= high;
}

bool oneOf(std::string_view word, std::initializer_list<std::string_view> allowed)
{
    return std::find(allowed.begin(), allowed.end(), word) != allowed.end();
}

constexpr std::uint64_t kMaxFileBytes = std::uint64_t{1} << 62;

// "samples ..." or "blocks ...": the chain, or nothing when any word breaks the rules.
std::optional<OwnChain> chainOf(std::string_view line);

bool featureName(std::string_view name)
{
    if (name.empty() || name.size() > kMaxFeatureName)
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '_' || c == '+' || c == '.';
    });
}

} // namespace

std::vector<std::uint8_t> encodeOpenOptions(const OpenOptions& options)
{
    std::string text;
    if (options.chain) {
        const OwnChain& c = options.chain.value();
        // An empty name is written as "-", because featureName() refuses an empty word on the way
        // back; chainOf() makes it empty again.
        const auto word = [](const std::string& w) { return w.empty() ? std::string("-") : w; };
        const std::string numbers = std::to_string(c.rate) + " " + std::to_string(c.channels) +
                                    " " + std::to_string(c.offset) + " " + std::to_string(c.size);
        // Written before the ranks, since decodeOpenOptions() refuses a chain that follows one. An
        // example line is "samples pcm s16le 44100 2 44 1000": rate, channels, offset and size
        // come last.
        text = c.blocks ? "blocks " + c.media + " " + word(c.layout) + " " + word(c.decoder) + " " +
                              std::to_string(c.blockAlign) + " " +
                              std::to_string(c.samplesPerBlock) + " " + numbers + "\n"
                        : "samples " + c.format + " " + c.pcmFormat + " " + numbers + "\n";
    }
    std::size_t lines = 0;
    for (const auto& [name, rank] : options.ranks) {
        const std::string line = "rank " + name + " " + std::to_string(rank) + "\n";
        // Ends at the first pair that breaks a limit, leaving out those after it too, so the
        // payload holds whole lines only. The chain's line counts towards the length.
        if (lines == kMaxRanks || !featureName(name) || text.size() + line.size() > kMaxTextBytes)
            break;
        text += line;
        ++lines;
    }
    return {text.begin(), text.end()};
}

std::optional<OpenOptions> decodeOpenOptions(std::span<const std::uint8_t> payload)
{
    if (payload.size() > kMaxTextBytes)
        return std::nullopt;
    const std::string_view text(reinterpret_cast<const char*>(payload.data()), payload.size());
    OpenOptions options;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        // The last line needs its newline too, so a payload cut inside a line is refused. Once 64
        // ranks are read, one more line of either sort refuses the payload.
        if (end == std::string_view::npos || options.ranks.size() == kMaxRanks)
            return std::nullopt;
        const std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (line.starts_with("samples ") || line.starts_with("blocks ")) {
            if (options.chain || !options.ranks.empty())
                return std::nullopt; // one chain, before the ranks
            options.chain = chainOf(line);
            if (!options.chain)
                return std::nullopt;
            continue;
        }
        constexpr std::string_view kRank = "rank ";
        // The last space parts name and number: in "rank volume 256" it is at 11, so the name is
        // the 6 characters from 5. In "rank volume" it is at 4, below kRank.size(), and the line
        // is refused.
        const std::size_t space = line.rfind(' ');
        if (!line.starts_with(kRank) || space < kRank.size())
            return std::nullopt;
        const std::string_view name = line.substr(kRank.size(), space - kRank.size());
        const std::string_view number = line.substr(space + 1);
        std::uint32_t rank = 0;
        const auto [last, error] = std::from_chars(number.data(), number.data() + number.size(),
                                                   rank);
        if (!featureName(name) || number.empty() || error != std::errc() ||
            last != number.data() + number.size() || rank > 0xffff)
            return std::nullopt;
        options.ranks.emplace_back(std::string(name), rank);
    }
    return options;
}

namespace {

std::optional<OwnChain> chainOf(std::string_view line)
{
    const std::vector<std::string_view> words = wordsOf(line);
    OwnChain chain;
    chain.blocks = words[0] == "blocks";
    // Blocks have five words of their own after the first, samples two, so a line must hold
    // exactly 10 or 7 words. That count is tested before any of the later words is indexed.
    const std::size_t first = chain.blocks ? 6 : 3; // where rate, channels, offset, size start
    if (words.size() != first + 4 ||
        !numberIn<std::int64_t>(words[first], 1, kMaxRate, chain.rate) ||
        !numberIn<std::int64_t>(words[first + 1], 1, kMaxChannels, chain.channels) ||
        !numberIn<std::uint64_t>(words[first + 2], 0, kMaxFileBytes, chain.offset) ||
        !numberIn<std::uint64_t>(words[first + 3], 0, kMaxFileBytes, chain.size))
        return std::nullopt;
    if (!chain.blocks) {
        // The second word must be a listed PCM format for mulaw and alaw too, so the sender leaves
        // a valid one there, such as the default.
        if (!oneOf(words[1], {"pcm", "mulaw", "alaw"}) ||
            !oneOf(words[2], {"u8", "s8", "s16le", "s16be", "u16le", "s24le", "s24be", "s32le",
                              "s32be", "f32le", "f64le"}))
            return std::nullopt;
        chain.format = words[1];
        chain.pcmFormat = words[2];
        return chain;
    }
    // A lone "-" has to be caught before featureName(), which would accept it as a name; into then
    // keeps its empty default.
    const auto optionalName = [](std::string_view word, std::string& into) {
        if (word == "-")
            return true;
        into = word;
        return featureName(word);
    };
    if (!plainMediaType(words[1]) || !optionalName(words[2], chain.layout) ||
        !optionalName(words[3], chain.decoder) ||
        !numberIn<std::int64_t>(words[4], 1, kMaxBlockBytes, chain.blockAlign) ||
        !numberIn<std::int64_t>(words[5], 1, kMaxBlockBytes, chain.samplesPerBlock))
        return std::nullopt;
    chain.media = words[1];
    return chain;
}

} // namespace

int sampleBytes(SampleFormat format)
{
    switch (format) {
    case SampleFormat::U8: return 1;
    case SampleFormat::S16LE: return 2;
    case SampleFormat::S24LE: return 3;
    case SampleFormat::S32LE:
    case SampleFormat::F32LE: return 4;
    case SampleFormat::F64LE: return 8;
    }
    return 0;
}

PictureShape Message::shape() const
{
    PictureShape shape{};
    // Copies no more than the payload holds; when it is short, the remaining fields stay 0.
    std::memcpy(&shape, payload.data(), std::min(payload.size(), sizeof shape));
    return shape;
}

FrameSlot Message::slot() const
{
    FrameSlot slot{};
    std::memcpy(&slot, payload.data(), std::min(payload.size(), sizeof slot));
    return slot;
}

std::vector<std::uint8_t> payloadOf(const PictureShape& shape)
{
    std::vector<std::uint8_t> bytes(sizeof shape);
    std::memcpy(bytes.data(), &shape, sizeof shape);
    return bytes;
}

std::vector<std::uint8_t> payloadOf(const FrameSlot& slot)
{
    std::vector<std::uint8_t> bytes(sizeof slot);
    std::memcpy(bytes.data(), &slot, sizeof slot);
    return bytes;
}

std::vector<std::uint8_t> encode(const Message& message)
{
    const Header h{
        std::uint32_t(message.kind), message.code, message.epoch, 0, message.a, message.b};
    std::vector<std::uint8_t> datagram(kHeaderBytes + message.payload.size());
    std::memcpy(datagram.data(), &h, kHeaderBytes);
    // An empty vector's data() may be null, which memcpy does not allow even for 0 bytes.
    if (!message.payload.empty())
        std::memcpy(datagram.data() + kHeaderBytes, message.payload.data(), message.payload.size());
    return datagram;
}

std::optional<Message> decode(std::span<const std::uint8_t> datagram)
{
    if (datagram.size() < kHeaderBytes || datagram.size() > kMaxDatagram)
        return std::nullopt;
    Header h{};
    std::memcpy(&h, datagram.data(), kHeaderBytes);
    // encode() writes 0 to reserved, so giving that field a meaning needs both ends changed
    // together.
    if (h.reserved != 0 || !wellFormed(h, datagram.subspan(kHeaderBytes)))
        return std::nullopt;
    Message message{Kind(h.kind), h.code, h.epoch, h.a, h.b, {}};
    // A copy, so the message stays valid when the caller reuses its buffer, as
    // DecoderProcess::next() does.
    message.payload.assign(datagram.begin() + kHeaderBytes, datagram.end());
    return message;
}

// A descriptor handed back in passed belongs to the caller, who has to close it; after a return of
// 0 or -1, passed is -1.
long receive(int channel, std::span<std::uint8_t> into, int& passed)
{
    iovec part{into.data(), into.size()};
    alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof(int))> control{};
    msghdr header{};
    header.msg_iov = &part;
    header.msg_iovlen = 1;
    header.msg_control = control.data();
    header.msg_controllen = control.size();
    passed = -1;
    // Close-on-exec keeps the descriptor out of programs executed later. A datagram longer than
    // the buffer is cut to fit, so a buffer of kMaxDatagram + 1 bytes lets decode() refuse it by
    // its size.
    const ssize_t got = recvmsg(channel, &header, MSG_CMSG_CLOEXEC);
    if (got <= 0)
        return got;
    for (cmsghdr* c = CMSG_FIRSTHDR(&header); c; c = CMSG_NXTHDR(&header, c)) {
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS &&
            c->cmsg_len == CMSG_LEN(sizeof(int)))
            std::memcpy(&passed, CMSG_DATA(c), sizeof(int));
    }
    if (passed >= 0 && (header.msg_flags & MSG_CTRUNC) != 0) {
        close(passed);
        passed = -1;
    }
    return got;
}

} // namespace decoderwire
