#include "media/bytes/MediaProbe.h"

#include "media/bytes/MidiRetime.h"
#include "media/bytes/MpegAudioLength.h"
#include "media/bytes/RewrittenMidi.h"
#include "media/bytes/WavChain.h"

#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <iterator>

namespace {

// The atoms a QuickTime file may begin with: the file type, the movie and its data, and the
// padding and preview atoms that older writers put in front of them (free and skip are
// padding, wide reserves room for a 64-bit size, pnot and PICT are the preview and its
// picture).
const QByteArray kQuickTimeAtoms[] = {"ftyp", "moov", "mdat", "wide",
                                      "free", "skip", "pnot", "PICT"};

const std::uint8_t* bytesOf(const QByteArray& data)
{
    return reinterpret_cast<const std::uint8_t*>(data.constData());
}

QByteArray readHead(const FileDescriptor& file, qint64 bytes)
{
    QByteArray head(bytes, Qt::Uninitialized);
    const qint64 got = file.readAt(0, head.data(), bytes);
    head.truncate(got > 0 ? got : 0);
    return head;
}

} // namespace

bool MediaProbe::isRawFile(const QString& path)
{
    return QFileInfo(path).suffix().compare(QLatin1String("raw"), Qt::CaseInsensitive) == 0;
}

// By the name alone, before anything opens it: a FIFO or a device would block the open.
Failure MediaProbe::checkPath(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return Failure::Missing;
    if (info.isDir())
        return Failure::Folder;
    if (!info.isFile())
        return Failure::NotRegularFile;
    return Failure::None;
}

MediaProbe::Result MediaProbe::probe(const QString& path, const ProbeFacts& facts)
{
    Result result;
    result.failure = checkPath(path);
    if (result.failure != Failure::None)
        return result;
    FileDescriptor opened = FileDescriptor::openForReading(path);
    if (!opened.isValid()) {
        result.failure = errno == EACCES || errno == EPERM ? Failure::AccessDenied
                                                           : Failure::ReadFailed;
        return result;
    }
    auto file = std::make_shared<FileDescriptor>(std::move(opened));
    const qint64 size = QFileInfo(path).size();
    if (size == 0) {
        result.failure = Failure::Empty;
        return result;
    }
    MediaPlan& plan = result.plan;
    plan.file = file;
    plan.fileSize = std::uint64_t(size);
    if (isRawFile(path)) {
        planRaw(size, plan);
        return result;
    }
    const QByteArray head = readHead(*file, std::min(size, kHeadBytes));
    if (planWav(head, size, facts, result))
        return result;
    plan.likelyVideo = isVideoContainer(head);
    if (head.startsWith("MThd")) {
        if (midiDamagedForParser(*file, size)) {
            result.failure = Failure::Damaged;
            return result;
        }
        planMidi(head, size, facts, plan);
    } else if (!plan.likelyVideo)
        planMpegLength(size, plan);
    return result;
}

// AVI, and QuickTime by the atom that opens it. ASF is left out: most of it (WMA) is sound.
bool MediaProbe::isVideoContainer(const QByteArray& head)
{
    if (head.startsWith("RIFF") && head.mid(8, 4) == "AVI ")
        return true;
    const QByteArray atom = head.mid(4, 4);
    return std::find(std::begin(kQuickTimeAtoms), std::end(kQuickTimeAtoms), atom) !=
           std::end(kQuickTimeAtoms);
}

void MediaProbe::planRaw(qint64 size, MediaPlan& plan)
{
    plan.chain = MediaPlan::Chain::Pcm;
    plan.samples = {"pcm", "s16le", kRawRate, kRawChannels, 0, std::uint64_t(size)};
    plan.length = MediaPlan::Length::Probe;
    plan.lengthMs = size * 1000 / kRawBytesPerSecond;
}

// False when the head is no WAVE file. A WAV whose codec no installed decoder takes is refused
// here, by name, rather than failing later as a damaged file.
bool MediaProbe::planWav(const QByteArray& head, qint64 size, const ProbeFacts& facts,
                         Result& result)
{
    if (!head.startsWith("RIFF") || head.mid(8, 4) != "WAVE")
        return false;
    const std::optional<WavHeader> header = readWavHeader(bytesOf(head), std::size_t(head.size()),
                                                          std::uint64_t(size));
    if (!header)
        return true; // the decoder's parser decides what is wrong with it
    if (WavChain::needsDecoder(*header) && facts.undecodableCodec) {
        QString codec = facts.undecodableCodec(int(header->formatTag));
        if (!codec.isEmpty()) {
            result.failure = Failure::MissingDecoder;
            result.codec = std::move(codec);
            return true;
        }
    }
    WavChain::plan(*header, facts, result.plan);
    return true;
}

// A song timed in frames (SMPTE division, the high bit of the header's division) is rewritten
// whatever the release: the parser refuses that time. One in metrical time only where the
// parser still times it by its last tempo. A rewritten song's length is that of the rewrite;
// another's comes from the song's own tempo map where GStreamer's parser would know none
// (midiLength), else from GStreamer.
void MediaProbe::planMidi(const QByteArray& head, qint64 size, const ProbeFacts& facts,
                          MediaPlan& plan)
{
    const bool frames = head.size() >= 14 && (std::uint8_t(head[12]) & 0x80) != 0;
    const bool rewrite = frames || facts.midiTempo;
    if (size > kLargestSong || (!rewrite && !facts.midiLength))
        return;
    QByteArray song = head;
    if (size > head.size()) {
        song.resize(size);
        const qint64 got = plan.file->readAt(0, song.data(), size);
        song.truncate(got > 0 ? got : 0);
    }
    qint64 ms = -1;
    if (rewrite) {
        plan.copy = RewrittenMidi::write(song, ms);
        if (plan.copy)
            plan.chain = MediaPlan::Chain::RewrittenMidi;
    } else {
        ms = midi::songLengthMs(bytesOf(song), std::size_t(song.size()));
    }
    if (ms >= 0) {
        plan.length = MediaPlan::Length::Probe;
        plan.lengthMs = ms;
    }
}

bool MediaProbe::midiDamagedForParser(const FileDescriptor& file, qint64 size)
{
    const auto readAt = [&file](std::uint64_t offset, std::uint8_t* into, std::size_t bytes) {
        const qint64 got = file.readAt(offset, into, qint64(bytes));
        return got > 0 ? std::size_t(got) : std::size_t{0};
    };
    return midi::chunkRunsPastEnd(readAt, std::uint64_t(size)) ||
           midi::holdsSystemMessage(readAt, std::uint64_t(size));
}

void MediaProbe::planMpegLength(qint64 size, MediaPlan& plan)
{
    if (const std::optional<qint64> ms = MpegAudioLength::of(*plan.file, size)) {
        plan.length = MediaPlan::Length::Probe;
        plan.lengthMs = *ms;
    }
}
