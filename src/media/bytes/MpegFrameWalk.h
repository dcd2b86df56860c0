// MPEG audio (MP3) frame headers, followed through a run of bytes. Pure code over bytes: no Qt,
// no GStreamer, so that the fuzzing build can take it as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace mpeg {

struct Frame {
    std::int64_t bytes = 0;
    int samples = 0;
    int rate = 0;
};

// A frame header: 11 sync bits, version, layer, bit rate, sample rate, padding. Nothing for
// free format, reserved values or no sync; `h` holds at least four bytes.
std::optional<Frame> parseHeader(const std::uint8_t* h);

struct Walk {
    std::int64_t samples = 0;
    std::int64_t end = 0; // where the frames stop: the first byte that is not a frame of them
    int frames = 0;
    int rate = 0;
    // The encoder's delay and padding, in samples, from a LAME tag in the first frame: not
    // part of the sound.
    std::int64_t trim = 0;
};

// Follows the frames from `at` as long as they chain up at one sample rate. A frame that runs
// past `size` still counts; `end` then lies beyond `size`. A Xing, Info or VBRI frame at the
// start holds no sound and adds no samples; a LAME tag there gives the samples to trim.
Walk walkFrames(const std::uint8_t* data, std::size_t size, std::size_t at);

// The first place from `at` where `chain` frames follow one another in full, or nothing.
std::optional<std::size_t> resync(const std::uint8_t* data, std::size_t size, std::size_t at,
                                  int chain);

// The size of an ID3v2 tag at the start of `head` (ten header bytes, a 28-bit size, ten more
// with a footer), 0 when there is none.
std::int64_t id3v2Size(const std::uint8_t* head, std::size_t size);

} // namespace mpeg
