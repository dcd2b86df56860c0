// The player's own chain for WAVE files that GStreamer's WAV parser cannot play:
// - A data chunk of odd size followed by its pad byte at the end of the file (an 8-bit mono
//   sound at 11,025 Hz is one) makes that parser end the stream before the first sample,
//   without an error. Such a file plays here as its header says: the data bytes through
//   rawaudioparse (and the µ-law or A-law decoder), as a .RAW file plays.
// - Mono ADPCM (Microsoft's and IMA's) is stamped by that parser at twice its speed, so that
//   only its first half is heard. Here its blocks go to the decoder one at a time, stamped from
//   the samples that each holds.
#pragma once

#include "GstRef.h"
#include "WavHeader.h"

#include <QString>

#include <optional>

class WavChain {
public:
    // The header when the file is a WAVE file that this chain must play, nothing otherwise
    // (playbin plays it, or it is no WAVE file at all).
    static std::optional<WavHeader> needed(const QString& path);
    // The length in milliseconds that a WAVE file's header gives, -1 for any other file.
    // GStreamer's parser takes the length of a mono ADPCM file for half what it is.
    static qint64 lengthMs(const QString& path);
    // An empty pipeline when an element could not be made or the file cannot be read.
    static media::GstRef<GstElement> build(const QString& path, const WavHeader& header,
                                           GstElement* audioSink);

private:
    static std::optional<WavHeader> readHeader(const QString& path);
    static bool playable(const WavHeader& header);
    static bool blockwise(const WavHeader& header);
    static media::GstRef<GstElement> buildBlockwise(int fd, const WavHeader& header,
                                                    GstElement* audioSink);
    static const char* pcmFormat(const WavHeader& header);
};
