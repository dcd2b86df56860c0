// The playing time of an MPEG audio file (MP3) from its frame headers. GStreamer knows an MP3's
// length at once only from a Xing or VBRI header; without one it guesses from the bit rate of
// the first frames, which for a variable bit rate file can be off several times over. Walking
// the frame headers reads four bytes a frame.
//
// The walk runs on the UI thread at every open, so it is bounded: a small file is walked
// whole; of a large one the head and a few windows further on are read with ordinary reads
// (never a memory mapping, which kills the process when the file shrinks underneath) and the
// length follows from the bytes a sample there.
#pragma once

#include <QString>

#include <optional>

class FileDescriptor;

class MpegAudioLength {
public:
    // Bytes read at most for one file.
    static constexpr qint64 kHeadBytes = qint64{1024} * 1024;
    static constexpr qint64 kProbeBytes = qint64{128} * 1024;
    static constexpr int kProbes = 3;

    // The length in milliseconds when the file is a plain MPEG audio stream (an ID3v2 tag in
    // front allowed), nothing when it is not.
    static std::optional<qint64> of(const QString& path);
    // The same from a file already open, `size` bytes long.
    static std::optional<qint64> of(const FileDescriptor& file, qint64 size);
};
