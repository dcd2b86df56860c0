/*
 * Builds media files in two ways: WAV, raw and MIDI bytes are put together in memory, while the
 * other kinds come from a GStreamer pipeline run as a separate process. make chooses between them.
 * For an encoded kind, encoderLine writes the pipeline with %1 left open, launch fills in a
 * temporary path and runs it, and a rename gives the file its final name. toneSamples feeds both
 * wavBytes and rawBytes, so the two carry the same tone.
 */
#include "FormatCorpus.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace corpus {

namespace {

// audioSource has its own 440 in the pipeline text; change both to keep the tones alike.
constexpr int kToneHz = 440;
constexpr int kLaunchTimeoutMs = 60000;

// Little-endian for RIFF fields; MIDI chunk sizes need append32BigEndian.
void append32(QByteArray& bytes, quint32 value)
{
    char raw[4];
    qToLittleEndian(value, raw);
    bytes.append(raw, 4);
}

void append16(QByteArray& bytes, quint16 value)
{
    char raw[2];
    qToLittleEndian(value, raw);
    bytes.append(raw, 2);
}

void append32BigEndian(QByteArray& bytes, quint32 value)
{
    char raw[4];
    qToBigEndian(value, raw);
    bytes.append(raw, 4);
}

// `level` runs from -1 to 1. At 0.5 an 8-bit sample is 128 + 64 = 192 and a 16-bit one 16384,
// stored as 00 40. Any width other than 8 is written as 16 bits.
void appendSample(QByteArray& bytes, double level, int bits)
{
    if (bits == 8)
        bytes.append(char(quint8(128 + std::lround(level * 127))));
    else
        append16(bytes, quint16(qint16(std::lround(level * 32767))));
}

QByteArray toneSamples(int milliseconds, WavFormat format)
{
    // Counted in 64 bits, since rate times milliseconds passes the int range at 44100 Hz within a
    // minute. 100 ms in the default format are 4410 frames, or 17640 bytes.
    const qint64 frames = qint64(format.rate) * milliseconds / 1000;
    QByteArray data;
    data.reserve(int(frames * format.channels * format.bits / 8));
    for (qint64 i = 0; i < frames; ++i) {
        const double level = 0.5 *
                             std::sin(2.0 * std::numbers::pi * kToneHz * double(i) / format.rate);
        // Each channel gets the same level, interleaved frame by frame.
        for (int c = 0; c < format.channels; ++c)
            appendSample(data, level, format.bits);
    }
    return data;
}

QString audioSource(int milliseconds)
{
    // 441 samples a buffer: one buffer is 10 ms.
    return QStringLiteral("audiotestsrc num-buffers=%1 samplesperbuffer=441 freq=440 ! "
                          "audio/x-raw,format=S16LE,rate=44100,channels=2")
        .arg(std::max(1, milliseconds / 10));
}

QString videoSource(int milliseconds)
{
    // At 25 pictures a second one lasts 40 ms: 1250 ms give 31 pictures, or 1240 ms.
    return QStringLiteral("videotestsrc pattern=smpte num-buffers=%1 ! "
                          "video/x-raw,width=160,height=120,framerate=25/1")
        .arg(std::max(1, milliseconds / 40));
}

QString movie(int ms, const QString& videoCodec, const QString& mux, const QString& audioCodec)
{
    // The first chain ends in the file; the second, after the location, joins the muxer through
    // its name "mux". All six strings go in at once, so the "%1" for the location stays open for
    // launch.
    return QStringLiteral("%1 ! %2 ! %3 name=mux ! filesink location=%4 %5 ! %6 ! mux.")
        .arg(videoSource(ms), videoCodec, mux, QStringLiteral("%1"), audioSource(ms), audioCodec);
}

// Silence, then noise: the encoder spends few bits on the first half and many on the second.
QString quietThenLoud(int ms)
{
    // concat plays its inputs one after another, silence first. Each part has ms / 20 buffers of
    // 10 ms, half the length: 2000 ms give 100 buffers each. The %1 of the location stays open
    // because arg is called on `part` alone.
    const QString part = QStringLiteral("audiotestsrc wave=%1 num-buffers=%2 samplesperbuffer=441 "
                                        "! audio/x-raw,rate=44100,channels=2 ! mix. ");
    return QStringLiteral("concat name=mix ! audioconvert ! lamemp3enc target=quality "
                          "quality=2 ! filesink location=%1 ") +
           part.arg(QStringLiteral("silence")).arg(ms / 20) +
           part.arg(QStringLiteral("white-noise")).arg(ms / 20);
}

QString encoderLine(Kind kind, int ms)
{
    // audioSource has no open placeholder left, so %1 is the encoder and %2 the location, which is
    // given "%1" again for launch.
    const QString sound = audioSource(ms) + QStringLiteral(" ! %1 ! filesink location=%2");
    const QString lame = QStringLiteral("lamemp3enc target=bitrate cbr=true bitrate=128");
    switch (kind) {
    case Kind::Wma:
        return sound.arg(QStringLiteral("audioconvert ! avenc_wmav2 ! asfmux"),
                         QStringLiteral("%1"));
    case Kind::Mp3: return sound.arg(lame, QStringLiteral("%1"));
    case Kind::Mp3Xing: return sound.arg(lame + QStringLiteral(" ! xingmux"), QStringLiteral("%1"));
    case Kind::Mp3Vbr: return quietThenLoud(ms);
    case Kind::Mp3Tagged:
        return sound.arg(QStringLiteral("taginject tags=title=Gorble,artist=Bazzo ! ") + lame +
                             QStringLiteral(" ! id3v2mux"),
                         QStringLiteral("%1"));
    case Kind::Avi:
        // identity passes the PCM through unchanged and merely fills the codec's place in the
        // chain.
        return movie(ms, QStringLiteral("jpegenc"), QStringLiteral("avimux"),
                     QStringLiteral("identity"));
    case Kind::Mov:
        return movie(ms, QStringLiteral("jpegenc"), QStringLiteral("qtmux"),
                     QStringLiteral("audioconvert ! avenc_aac"));
    case Kind::Qtw:
        // A key frame at least every 25 pictures, one second at this frame rate.
        return movie(ms, QStringLiteral("x264enc speed-preset=ultrafast key-int-max=25"),
                     QStringLiteral("qtmux"), lame);
    case Kind::QtwPcm:
        return movie(ms, QStringLiteral("jpegenc"), QStringLiteral("qtmux"),
                     QStringLiteral("identity"));
    // Wav, Raw and Mid end here, but make has dealt with them before it asks for a line.
    default: return {};
    }
}

} // namespace

// Collects groups of seven bits from the lowest up, marks all but the first collected, then
// reverses them. 192 gives 40, then 81, and is written as 81 40; 0 still gives one byte. MIDI
// allows four bytes, so values must not pass 0x0FFFFFFF.
void appendVarLength(QByteArray& bytes, quint32 value)
{
    QByteArray reversed(1, char(value & 0x7F));
    while ((value >>= 7) > 0)
        reversed.append(char((value & 0x7F) | 0x80));
    std::reverse(reversed.begin(), reversed.end());
    bytes.append(reversed);
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray wavBytes(int milliseconds, WavFormat format)
{
    const QByteArray samples = toneSamples(milliseconds, format);
    const int blockAlign = format.channels * format.bits / 8;
    QByteArray bytes("RIFF");
    // The size after this field: 4 bytes of "WAVE", 24 of the format chunk and 8 of the data
    // chunk's head make 36, plus the samples.
    append32(bytes, quint32(36 + samples.size()));
    bytes.append("WAVEfmt ");
    append32(bytes, 16);
    append16(bytes, 1); // PCM
    append16(bytes, quint16(format.channels));
    append32(bytes, quint32(format.rate));
    append32(bytes, quint32(format.rate * blockAlign));
    append16(bytes, quint16(blockAlign));
    append16(bytes, quint16(format.bits));
    bytes.append("data");
    append32(bytes, quint32(samples.size()));
    return bytes + samples;
}

QByteArray rawBytes(int milliseconds)
{
    return toneSamples(milliseconds, WavFormat{});
}

QByteArray midiBytes(const QList<int>& notes, int noteMs)
{
    // 96 ticks a quarter note at the default 120 beats a minute: 192 ticks a second.
    const quint32 ticks = quint32(noteMs * 192 / 1000);
    // Each event starts with its delta time. Lengths are passed to append where the bytes hold
    // zeros, which would otherwise end the text. Notes must stay within 0 to 127, as a set high
    // bit marks a status byte.
    QByteArray track;
    track.append("\x00\xC0\x00", 3); // programme change: acoustic grand piano
    for (const int note : notes) {
        track.append('\x00');
        track.append("\x90", 1).append(char(note)).append('\x64');
        appendVarLength(track, ticks);
        track.append("\x80", 1).append(char(note)).append('\x40');
    }
    track.append("\x00\xFF\x2F\x00", 4); // end of track
    QByteArray song("MThd");
    // Header length 6, format 0, one track, 0x60 = 96 ticks a quarter; the 192 above depends on
    // that last value.
    song.append("\x00\x00\x00\x06\x00\x00\x00\x01\x00\x60", 10);
    song.append("MTrk");
    // The size includes the end-of-track event, so it is taken after that is appended.
    append32BigEndian(song, quint32(track.size()));
    return song + track;
}

bool launch(const QString& description, const QString& output)
{
    QProcess tool;
    // The tool's complaints go straight to the test's own error output.
    tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    tool.start(QStringLiteral("gst-launch-1.0"),
               QStringList{QStringLiteral("-q")} + QProcess::splitCommand(description.arg(output)));
    return tool.waitForFinished(kLaunchTimeoutMs) && tool.exitStatus() == QProcess::NormalExit &&
           tool.exitCode() == 0 && QFileInfo(output).size() > 0;
}

bool make(Kind kind, const QString& path, int milliseconds)
{
    // QFile::rename does not replace an existing file, and a failed run must not leave an old one
    // behind.
    QFile::remove(path);
    switch (kind) {
    case Kind::Wav: return writeBytes(path, wavBytes(milliseconds));
    case Kind::Raw: return writeBytes(path, rawBytes(milliseconds));
    // Four notes share the length: 1200 ms give 300 ms each, which midiBytes rounds down to 57
    // ticks.
    case Kind::Mid: return writeBytes(path, midiBytes({60, 64, 67, 72}, milliseconds / 4));
    default: break;
    }
    // The name is fixed, so two encodings must not run in the same folder at once.
    const QString plain = QFileInfo(path).dir().filePath(QStringLiteral("encoding.tmp"));
    return launch(encoderLine(kind, milliseconds), plain) && QFile::rename(plain, path);
}

bool hasVideo(Kind kind)
{
    return kind == Kind::Avi || kind == Kind::Mov || kind == Kind::Qtw || kind == Kind::QtwPcm;
}

QString extension(Kind kind)
{
    // Without a default, a compiler that checks switches can point out a Kind missing here.
    switch (kind) {
    case Kind::Wav: return QStringLiteral(".wav");
    case Kind::Raw: return QStringLiteral(".raw");
    case Kind::Wma: return QStringLiteral(".wma");
    case Kind::Mid: return QStringLiteral(".mid");
    case Kind::Mp3:
    case Kind::Mp3Xing:
    case Kind::Mp3Vbr:
    case Kind::Mp3Tagged: return QStringLiteral(".mp3");
    case Kind::Avi: return QStringLiteral(".avi");
    case Kind::Mov: return QStringLiteral(".mov");
    case Kind::Qtw:
    case Kind::QtwPcm: return QStringLiteral(".qtw");
    }
    return {};
}

} // namespace corpus
