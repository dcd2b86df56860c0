// The header of a RIFF WAVE file, read by the player itself: the sample format from the "fmt "
// chunk (also in its WAVE_FORMAT_EXTENSIBLE form), the "fact" frame count, and where the sound
// data lies. Chunks of other kinds (LIST/INFO, cue points, padding) are stepped over, each with
// its pad byte when its size is odd. Pure code over bytes: no Qt, no GStreamer, so that the
// fuzzing build can take it as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

struct WavHeader {
    enum class Coding { Pcm, Float, MuLaw, ALaw, MsAdpcm, ImaAdpcm, Gsm, Other };

    Coding coding = Coding::Other;
    int formatTag = 0; // the extensible form's sub-format tag where there is one
    int channels = 0;
    int rate = 0;
    int bitsPerSample = 0;
    int blockAlign = 0;
    std::uint64_t dataOffset = 0; // the first byte of sound
    std::uint64_t dataSize = 0;   // as far as the file really holds it
    bool dataSizeOdd = false;     // the data chunk's own size field is odd
    std::optional<std::uint64_t> factFrames;

    // False for a compressed format that this reader does not know and no "fact" count.
    bool knowsLength() const;
    // Sample frames of sound: the "fact" count for compressed data, else from the data's
    // blocks.
    std::uint64_t frames() const;
    std::int64_t lengthMs() const;
    // Coded in blocks of a fixed number of samples: ADPCM, GSM 6.10.
    bool blockCoded() const;
    // Sample frames in one block: 1 for PCM, 0 for an ADPCM block too small for its headers or
    // a GSM 6.10 block of another size than the two frames of 65 bytes that WAV holds.
    int samplesPerBlock() const;
};

// Reads the header from the first bytes of a file of fileSize bytes. Nothing when the bytes are
// not a WAVE file, when a chunk is cut off before the data chunk begins, or when the format
// holds no playable numbers (no channels, no rate, no block size).
std::optional<WavHeader> readWavHeader(const std::uint8_t* bytes, std::size_t size,
                                       std::uint64_t fileSize);
