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
#include <utility>
#include <vector>

namespace decoderwire {

enum class Kind : std::uint32_t {
    // decoder -> player
    Ready = 1,     // started and sandboxed; code: the sandbox layers that held (HeldLayer bits)
    AudioCaps = 2, // code: SampleFormat, a: rate, b: channels
    Streams = 3,   // a: audio streams, b: video streams, code: StreamFlags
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
    Bitrate = 14, // a: the stream's bits per second, as its tags say (the player estimates a
                  // length from it until it knows one)
    // player -> decoder
    Open = 64, // the file travels with it as a descriptor (SCM_RIGHTS); code: OpenFlags,
               // payload: OpenOptions (encodeOpenOptions), may be empty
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

enum StreamFlags : std::uint32_t {
    // The decoder's pipeline can seek in time (a song's synthesiser cannot).
    Seekable = 1u << 0,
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

// What else the player tells the decoder with its Open: the plug-in features whose rank the
// player has changed since its set-up (a feature turned off there is turned off here too, so
// that the decoder plugs what the player's own registry would plug).
// A chain of the player's own plan that the decoder builds instead of decodebin, for a file
// the player's probe has read already: headerless samples (rawaudioparse, and the µ-law or
// A-law decoder after it), or coded blocks handed one a buffer to their decoder, each stamped
// from the samples the blocks before it hold (BlockClock.h).
struct OwnChain {
    bool blocks = false;
    std::string format = "pcm";      // samples: "pcm", "mulaw" or "alaw"
    std::string pcmFormat = "s16le"; // samples in PCM: rawaudioparse's pcm-format
    std::string media;               // blocks: the media type of their caps
    std::string layout;              // blocks: the ADPCM layout; empty for none
    std::string decoder;             // blocks: the decoder; empty for the best that takes them
    std::int64_t rate = 0;
    std::int64_t channels = 0;
    std::int64_t blockAlign = 0;
    std::int64_t samplesPerBlock = 0;
    std::uint64_t offset = 0; // where in the file the sound starts, and how many bytes it has
    std::uint64_t size = 0;
};
constexpr std::int64_t kMaxBlockBytes = 1 << 20;

struct OpenOptions {
    std::vector<std::pair<std::string, std::uint32_t>> ranks;
    std::optional<OwnChain> chain;
};
constexpr std::size_t kMaxRanks = 64;
constexpr std::size_t kMaxFeatureName = 128;
// As lines of text: "rank <feature> <rank>" (what does not fit the payload is left out), then
// "samples <format> <pcm-format> <rate> <channels> <offset> <size>" or "blocks <media>
// <layout|-> <decoder|-> <block bytes> <samples a block> <rate> <channels> <offset> <size>".
std::vector<std::uint8_t> encodeOpenOptions(const OpenOptions& options);
// Nothing when any line breaks the rules (an unknown word, a name with other characters than a
// feature's, a rank that is no number).
std::optional<OpenOptions> decodeOpenOptions(std::span<const std::uint8_t> payload);
std::vector<std::uint8_t> payloadOf(const PictureShape& shape);
std::vector<std::uint8_t> payloadOf(const FrameSlot& slot);

// The datagram for a message (no checks: the sender is the one that knows what it sends).
std::vector<std::uint8_t> encode(const Message& message);
// The message in a datagram, or nothing when any field breaks the rules of its kind.
std::optional<Message> decode(std::span<const std::uint8_t> datagram);

// Reads one datagram from the channel into `into`, and the descriptor that came with it into
// `passed` (-1 when none did, or when it came with more than fits one, which the kernel then cut
// short: that one is closed). The byte count as recvmsg gives it: 0 when the other end closed,
// -1 (errno) when the read failed.
long receive(int channel, std::span<std::uint8_t> into, int& passed);

} // namespace decoderwire
