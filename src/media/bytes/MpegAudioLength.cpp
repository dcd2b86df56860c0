#include "media/bytes/MpegAudioLength.h"

#include "media/bytes/FileDescriptor.h"
#include "media/bytes/MpegFrameWalk.h"

#include <QFileInfo>

#include <algorithm>

namespace {

constexpr int kFramesToTrust = 3;          // frames in a row before the file counts as MPEG audio
constexpr qint64 kTrailingTagBytes = 1024; // ID3v1 and APE tags after the last frame
constexpr qint64 kId3v1Bytes = 128;
constexpr qint64 kId3v2HeaderBytes = 10;

const std::uint8_t* bytesOf(const QByteArray& data)
{
    return reinterpret_cast<const std::uint8_t*>(data.constData());
}

// Ordinary reads: a file that shrank gives fewer bytes, never a fault.
QByteArray readAt(const FileDescriptor& file, qint64 at, qint64 bytes)
{
    QByteArray data(bytes, Qt::Uninitialized);
    const qint64 got = at >= 0 ? file.readAt(std::uint64_t(at), data.data(), bytes) : -1;
    data.truncate(got > 0 ? got : 0);
    return data;
}

struct Sample {
    qint64 samples = 0;
    qint64 bytes = 0;
};

// Frames found in a window further on, for the bytes a sample there.
Sample probe(const FileDescriptor& file, qint64 at, int rate)
{
    const QByteArray window = readAt(file, at, MpegAudioLength::kProbeBytes);
    const auto size = std::size_t(window.size());
    const std::optional<std::size_t> start = mpeg::resync(bytesOf(window), size, 0, kFramesToTrust);
    if (!start)
        return {};
    const mpeg::Walk walk = mpeg::walkFrames(bytesOf(window), size, *start);
    if (walk.rate != rate)
        return {};
    return {walk.samples, walk.end - qint64(*start)};
}

// A large file: the head's frames must run to the end of what was read; the windows further on
// refine the bytes a sample for a variable bit rate.
std::optional<qint64> extrapolate(const FileDescriptor& file, qint64 audioStart, qint64 size,
                                  const mpeg::Walk& head, qint64 headBytes)
{
    if (head.frames < kFramesToTrust || head.end + 4 < headBytes)
        return std::nullopt;
    Sample total{head.samples, head.end};
    const qint64 span = size - audioStart;
    for (int i = 1; i <= MpegAudioLength::kProbes; ++i) {
        const Sample part = probe(file, audioStart + span * i / (MpegAudioLength::kProbes + 1),
                                  head.rate);
        total.samples += part.samples;
        total.bytes += part.bytes;
    }
    const bool id3v1 = readAt(file, size - kId3v1Bytes, 3) == "TAG";
    const qint64 audioBytes = span - (id3v1 ? kId3v1Bytes : 0);
    const double samples = double(total.samples) * double(audioBytes) / double(total.bytes);
    return qint64((samples - double(head.trim)) * 1000.0 / head.rate);
}

} // namespace

std::optional<qint64> MpegAudioLength::of(const QString& path)
{
    const FileDescriptor file = FileDescriptor::openForReading(path);
    if (!file.isValid())
        return std::nullopt;
    return of(file, QFileInfo(path).size());
}

std::optional<qint64> MpegAudioLength::of(const FileDescriptor& file, qint64 size)
{
    const QByteArray tagHead = readAt(file, 0, kId3v2HeaderBytes);
    const qint64 audioStart = mpeg::id3v2Size(bytesOf(tagHead), std::size_t(tagHead.size()));
    const QByteArray head = readAt(file, audioStart, kHeadBytes);
    if (head.isEmpty())
        return std::nullopt;
    const mpeg::Walk walk = mpeg::walkFrames(bytesOf(head), std::size_t(head.size()), 0);
    if (walk.rate == 0)
        return std::nullopt;
    if (audioStart + head.size() < size)
        return extrapolate(file, audioStart, size, walk, head.size());
    // Walked whole: frames must fill the file, but for a tag at its end (ID3v1 takes 128
    // bytes).
    if (walk.frames < kFramesToTrust || audioStart + walk.end < size - kTrailingTagBytes)
        return std::nullopt;
    return std::max<qint64>(0, walk.samples - walk.trim) * 1000 / walk.rate;
}
