// How one file is played, decided once at open by MediaProbe from the file's first bytes: which
// chain carries the sound and where the length comes from. PipelineBuilder carries a plan out;
// the device keeps it for the file's life (a movie is built again with its window, a pipeline
// that failed is built anew from the same plan).
#pragma once

#include "media/bytes/FileDescriptor.h"

#include <QString>

#include <cstdint>
#include <memory>

class QTemporaryFile;

struct MediaPlan {
    enum class Chain {
        Playbin, // the decoder process's decodebin recognises the file by its content
        Pcm,     // headerless samples of a known layout: a .RAW file, or a WAV's data (OddWavData)
        Blocks,  // a WAV's coded blocks, one at a time, stamped by us (MonoAdpcmStamps for
                 // ADPCM, OddWavData for GSM 6.10)
        RewrittenMidi, // decodebin on a copy of the song rewritten to one tempo (MidiTempo)
    };
    enum class Length {
        Stream, // GStreamer's duration, estimated from the bit rate until it knows it
        Probe,  // lengthMs: from the file's header or size, or its MPEG frame headers
    };

    // Headerless samples: rawaudioparse's "format" ("pcm", "mulaw", "alaw") and for PCM its
    // "pcm-format" ("s16le" ...), with the bytes of the file that hold them.
    struct Samples {
        const char* format = "pcm";
        const char* pcmFormat = "s16le";
        int rate = 44100;
        int channels = 2;
        std::uint64_t offset = 0;
        std::uint64_t size = 0;
    };
    // Coded blocks: their caps' media type, for ADPCM the decoder's layout ("microsoft",
    // "dvi"), the decoder (none: the best installed one that takes the caps) and the blocks'
    // geometry.
    struct Blocks {
        const char* media = "audio/x-adpcm";
        const char* layout = "microsoft";
        const char* decoder = "adpcmdec";
        int blockAlign = 0;
        int samplesPerBlock = 0;
        int rate = 0;
        int channels = 1;
        std::uint64_t offset = 0;
        std::uint64_t size = 0;
    };

    Chain chain = Chain::Playbin;
    Length length = Length::Stream;
    qint64 lengthMs = -1;
    Samples samples;
    Blocks blocks;
    // The file as the probe opened it: the decoder process reads every chain from it.
    std::shared_ptr<FileDescriptor> file;
    std::uint64_t fileSize = 0;
    // The rewritten song that the decoder reads instead of the file.
    std::shared_ptr<QTemporaryFile> copy;

    // A movie container (AVI, QuickTime): built with the platform's video sink and a window
    // at once, instead of a first preroll with the pictures held back.
    bool likelyVideo = false;

    // A chain of our own: sound only, no decodebin.
    bool ownChain() const { return chain == Chain::Pcm || chain == Chain::Blocks; }
};
