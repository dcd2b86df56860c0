// Standard MIDI files that GStreamer's MIDI parser cannot time right. GStreamer 1.22's parser
// times every event by the tempo in force last, so a song whose tempo changes part-way plays
// too fast or too slow before its last change; and it refuses time given in frames (SMPTE
// division) outright. The player rewrites such a file first: every event keeps its place in
// real time, the tempo changes go, and one fixed tempo (a tick of 100 µs) stands at the start.
//
// The rewriting reads the file's bytes in two passes and keeps no event: the first checks every
// track and gathers the tempo map, the second writes each track straight out through the
// caller's writer (a dry run over the track first gives its chunk's length). Besides the bytes
// it needs the tempo map (8 bytes a tempo event) and a little state per track. Pure code over bytes: no Qt, no GStreamer, so that the fuzzing build
// can take it as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace midi {

// The tempo every rewritten file runs at, and its ticks per quarter note: 100 µs a tick.
constexpr std::uint32_t kFixedTempoUs = 1000000;
constexpr std::uint16_t kFixedDivision = 10000;
// A song longer than this is refused: no sequencer writes one, and a rewritten tick must fit.
constexpr std::int64_t kLongestSongMs = std::int64_t{24} * 60 * 60 * 1000;

enum class Outcome {
    Rewritten, // the writer was given the whole rewritten file
    NotNeeded, // the file plays as it is: metrical time with one tempo, or a format 2 file
    Refused,   // the file cannot be rewritten; `reason` says why
};

struct RetimeResult {
    Outcome outcome = Outcome::Refused;
    // A short sentence for the user when refused, e.g. "A track of the MIDI file is damaged."
    std::string reason;
    // The song's length in real time, end markers included; -1 when not known (refused, or
    // a format 2 file, whose tracks are songs of their own).
    std::int64_t lengthMs = -1;
};

// Takes the next bytes of the rewritten file; false stops the rewriting (a full disk).
using ByteWriter = std::function<bool(const std::uint8_t* bytes, std::size_t size)>;
// Asked now and then while rewriting: true gives up (the open's time is up).
using GiveUp = std::function<bool()>;

// Nothing is written unless the outcome is Rewritten, except when the writer or `giveUp`
// stops the second pass: then the outcome is Refused and what was written is to be thrown away.
RetimeResult retime(const std::uint8_t* bytes, std::size_t size, const ByteWriter& write,
                    const GiveUp& giveUp = {});

// The song's length in real time from its tempo map alone (the first pass), whether or not it
// needs rewriting; -1 when the file cannot be read so, or is a format 2 file.
std::int64_t songLengthMs(const std::uint8_t* bytes, std::size_t size, const GiveUp& giveUp = {});

// Gives up to `bytes` bytes of the file from `offset` into `into`: fewer at its end.
using ReadAt =
    std::function<std::size_t(std::uint64_t offset, std::uint8_t* into, std::size_t bytes)>;

// Whether a chunk that the reading above takes (the header, then chunks until the header's
// count of tracks) claims more bytes than the file holds: a file cut short, or a length set
// near 4 GiB. Such a song is damaged whatever else it holds, and GStreamer's MIDI parser must
// never see it (1.22's crashes on a length near 4 GiB). Only the chunks' own 8-byte heads are read,
// so a song of any size is checked.
bool chunkRunsPastEnd(const ReadAt& readAt, std::uint64_t size);

// Whether a track that the reading above takes holds a system common or real-time status
// (F1 to F6, F8 to FE) where an event begins. Such messages have no place in a file, and no
// length a reader could skip by: GStreamer's MIDI parser stops on one without moving past it
// and, while it measures the song, tries the same byte for ever at 100 % of a core. The events
// are walked as that parser walks them (its running status, kept across meta events and set by
// SysEx; four bytes at most to a length), so a song it plays is never refused here; damage
// that it reports as an error of its own is left to it. Call only where chunkRunsPastEnd is
// false: each track is read whole.
bool holdsSystemMessage(const ReadAt& readAt, std::uint64_t size);

// The rewritten file as a whole, for small songs; nothing when it was not rewritten.
std::optional<std::vector<std::uint8_t>> retime(const std::uint8_t* bytes, std::size_t size);

} // namespace midi
