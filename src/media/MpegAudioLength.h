// The playing time of an MPEG audio file (MP3) from its frame headers. GStreamer knows an MP3's
// length at once only from a Xing or VBRI header; without one it guesses from the bit rate of
// the first frames, which for a variable bit rate file can be off several times over. Walking
// the frame headers is exact and reads four bytes a frame.
#pragma once

#include <QString>

#include <optional>

class MpegAudioLength {
public:
    // The length in milliseconds when the file is a plain MPEG audio stream (an ID3v2 tag in
    // front allowed), nothing when it is not.
    static std::optional<qint64> of(const QString& path);
};
