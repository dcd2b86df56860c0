// The words between the player and its decoder process: one message per datagram of a
// SOCK_SEQPACKET socket pair, a fixed header and, for a few kinds, a payload. Both ends run on
// the same machine, so numbers travel in the host's own byte order.
//
// The decoder parses a file that may be hostile, so the player treats everything that comes
// from it as hostile too: decode() checks every field against what its kind allows and refuses
// the datagram otherwise; nothing from the decoder is handed on unchecked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace decoderwire {

enum class Kind : std::uint32_t {
    // decoder -> player
    Ready = 1,     // started and sandboxed; code: the sandbox layers that held (HeldLayer bits)
    AudioCaps = 2, // code: SampleFormat, a: rate, b: channels
    Streams = 3,   // a: audio streams, b: video streams
    Duration = 4,  // a: nanoseconds, -1 when not known
    Tag = 5,       // code: TagKind, payload: UTF-8 text
    Audio = 6, // epoch, a: timestamp in ns (-1 none), b: duration in ns (-1 none), payload: samples
    Eos = 7,   // epoch, code: the stream that ended (Stream)
    Cover = 9, // a: the picture's whole size, b: where this part starts, payload: the part;
               // the parts come in order
    ReadFailed = 10,  // a: where in the file the read failed, payload: why (UTF-8); the samples
                      // read before it still come, then the end: it is no end of the file
    Missing = 11,     // a plug-in that would have been needed: payload: its media type, a newline,
                      // and what the decoder calls it (UTF-8)
    Error = 8,        // code: ErrorDomain, a: the error's code, b: 1 when a plug-in was missing,
                      // payload: what was missing (UTF-8), may be empty
    PictureCaps = 12, // code: PictureFormat, epoch, payload: a PictureShape; answered by a Ring
    Frame = 13, // code: the slot, epoch, a: timestamp in ns (-1 none), b: duration in ns (-1 none),
                // payload: a FrameSlot; the picture is in the slot, in the default layout of
                // the last PictureCaps, and the slot is the player's until it sends Free
    // player -> decoder
    Open = 64, // the file travels with it as a descriptor (SCM_RIGHTS); code: OpenFlags
    Seek = 65, // epoch: the new one, a: nanoseconds
    Ring = 66, // a memfd of code slots of a bytes each travels with it (SCM_RIGHTS); b: its
               // number, which each Frame and Free names; every slot is the decoder's
    Free = 67, // code: a slot the player has let go of, b: the ring it is in
};

enum class Stream : std::uint32_t { Sound = 0, Pictures = 1 };

// The one layout pictures cross in: 8-bit 4:2:0 planes, as GStreamer lays I420 out by default.
enum class PictureFormat : std::uint32_t { I420 = 1 };

// A PictureCaps' payload: the picture as it is shown (already turned as the file says).
struct PictureShape {
    std::int32_t width;
    std::int32_t height;
    std::int32_t aspectNumerator; // of a pixel
    std::int32_t aspectDenominator;
    std::int32_t rateNumerator; // frames per second; 0/1 when the file does not say
    std::int32_t rateDenominator;
};

// A Frame's payload.
struct FrameSlot {
    std::uint32_t bytes; // of the picture, from the slot's start
    std::uint32_t ring;
};

enum class SampleFormat : std::uint32_t { U8 = 1, S16LE, S24LE, S32LE, F32LE, F64LE };
// Bytes of one sample of the format.
int sampleBytes(SampleFormat format);

enum class TagKind : std::uint32_t { Title = 1, Artist, Album, Genre, Comment, Date };

enum class ErrorDomain : std::uint32_t { Core = 1, Library, Resource, Stream, Other };

enum OpenFlags : std::uint32_t {
    // The MIDI synthesiser searches the data folders for a soundfont instead of its build's
    // one default file.
    SearchSoundfont = 1u << 0,
    // The pictures cross (PictureCaps, a Ring, Frames); without it the decoder drops them and
    // only counts their streams.
    Pictures = 1u << 1,
};

enum HeldLayer : std::uint32_t {
    NoNewPrivileges = 1u << 0,
    Limits = 1u << 1,
    Namespaces = 1u << 2,
    Landlock = 1u << 3,
    Seccomp = 1u << 4,
};

constexpr std::size_t kHeaderBytes = 32;
// The largest payload of any message: a block of samples (a decoder splits bigger ones), or a
// tag's text. A datagram must fit a socket's default send buffer whole.
constexpr std::size_t kMaxAudioBytes = 64 * 1024;
constexpr std::size_t kMaxTextBytes = 4096;
constexpr std::size_t kMaxDatagram = kHeaderBytes + kMaxAudioBytes;
constexpr std::int64_t kMaxRate = 768000;
constexpr std::int64_t kMaxChannels = 64;
constexpr std::int64_t kMaxStreams = 64;
constexpr std::int64_t kMaxTagValues = 16;
// The largest embedded picture that crosses (as the player's own tags take none larger).
constexpr std::int64_t kMaxCoverBytes = std::int64_t{16} * 1024 * 1024;
// Pictures: no side longer than 8192 pixels, a ring of at most 16 slots, and no frame larger
// than an I420 picture of 8192 x 8192.
constexpr std::int32_t kMaxPictureSide = 8192;
constexpr std::int64_t kMaxSlots = 16;
constexpr std::int64_t kMaxFrameBytes = std::int64_t{kMaxPictureSide} * kMaxPictureSide * 3 / 2;
constexpr std::int32_t kMaxRatioTerm = 1 << 16;

struct Message {
    Kind kind = Kind::Ready;
    std::uint32_t code = 0;
    std::uint32_t epoch = 0;
    std::int64_t a = 0;
    std::int64_t b = 0;
    std::vector<std::uint8_t> payload;

    std::string text() const { return {payload.begin(), payload.end()}; }
    // A Missing's media type, and what the decoder calls the plug-in.
    std::string missingType() const { return text().substr(0, text().find('\n')); }
    std::string missingName() const { return text().substr(text().find('\n') + 1); }
    // A PictureCaps' or a Frame's payload (the caller checked the kind; decode() the size).
    PictureShape shape() const;
    FrameSlot slot() const;
};

std::vector<std::uint8_t> payloadOf(const PictureShape& shape);
std::vector<std::uint8_t> payloadOf(const FrameSlot& slot);

// The datagram for a message (no checks: the sender is the one that knows what it sends).
std::vector<std::uint8_t> encode(const Message& message);
// The message in a datagram, or nothing when any field breaks the rules of its kind.
std::optional<Message> decode(std::span<const std::uint8_t> datagram);

} // namespace decoderwire
