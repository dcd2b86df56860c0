#include "MediaFixtures.h"

#include <QFile>
#include <QProcess>
#include <QtEndian>

#include <cmath>
#include <numbers>
#include <sys/syscall.h>
#include <unistd.h>

namespace fixtures {

namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 2;

QByteArray toneSamples(int milliseconds)
{
    const int frames = int(qint64(kRate) * milliseconds / 1000);
    QByteArray data(frames * kChannels * 2, Qt::Uninitialized);
    auto* out = reinterpret_cast<uchar*>(data.data());
    for (int i = 0; i < frames; ++i) {
        const double phase = 2.0 * std::numbers::pi * 440.0 * i / kRate;
        const auto sample = qint16(8000 * std::sin(phase));
        for (int c = 0; c < kChannels; ++c, out += 2)
            qToLittleEndian(sample, out);
    }
    return data;
}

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

} // namespace

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool writeWav(const QString& path, int milliseconds)
{
    const QByteArray samples = toneSamples(milliseconds);
    QByteArray bytes("RIFF");
    append32(bytes, quint32(36 + samples.size()));
    bytes.append("WAVEfmt ");
    append32(bytes, 16);
    append16(bytes, 1); // PCM
    append16(bytes, kChannels);
    append32(bytes, kRate);
    append32(bytes, kRate * kChannels * 2);
    append16(bytes, kChannels * 2);
    append16(bytes, 16);
    bytes.append("data");
    append32(bytes, quint32(samples.size()));
    return writeBytes(path, bytes + samples);
}

bool writeRaw(const QString& path, int milliseconds)
{
    return writeBytes(path, toneSamples(milliseconds));
}

bool writeMidi(const QString& path)
{
    // Format 0, one track, 96 ticks a quarter at the default 120 bpm: 192 ticks last 1 s.
    const unsigned char song[] = {
        'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96,
        'M', 'T', 'r', 'k', 0, 0, 0, 13,
        0x00, 0x90, 0x3C, 0x64,       // note on, middle C
        0x81, 0x40, 0x80, 0x3C, 0x40, // 192 ticks later: note off
        0x00, 0xFF, 0x2F, 0x00,       // end of track
    };
    return writeBytes(path, QByteArray(reinterpret_cast<const char*>(song), sizeof song));
}

namespace {

bool runGstLaunch(const QString& line, const QString& output)
{
    QProcess tool;
    tool.start(QStringLiteral("gst-launch-1.0"),
               QStringList{QStringLiteral("-q")} + QProcess::splitCommand(line));
    return tool.waitForFinished(30000) && tool.exitCode() == 0 && QFile(output).size() > 0;
}

} // namespace

bool makeMp3(const QString& path, int milliseconds)
{
    const int buffers = int(qint64(kRate) * milliseconds / 1000 / 1024);
    const QString line = QStringLiteral(
        "audiotestsrc num-buffers=%1 samplesperbuffer=1024 ! "
        "audio/x-raw,rate=44100,channels=2 ! lamemp3enc target=bitrate cbr=true bitrate=128 ! "
        "filesink location=%2");
    return runGstLaunch(line.arg(buffers).arg(path), path);
}

bool makeAvi(const QString& path, int milliseconds)
{
    const int frames = milliseconds / 40;
    const int buffers = int(qint64(kRate) * milliseconds / 1000 / 1024);
    const QString line = QStringLiteral(
        "videotestsrc num-buffers=%1 ! video/x-raw,width=160,height=120,framerate=25/1 ! "
        "jpegenc ! avimux name=mux ! filesink location=%3 "
        "audiotestsrc num-buffers=%2 samplesperbuffer=1024 ! "
        "audio/x-raw,rate=44100,channels=2 ! mux.");
    return runGstLaunch(line.arg(frames).arg(buffers).arg(path), path);
}

DacOverrideOff::DacOverrideOff()
{
    m_header.version = _LINUX_CAPABILITY_VERSION_3;
    m_header.pid = 0;
    if (syscall(SYS_capget, &m_header, m_saved) != 0)
        return;
    __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
    reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    __user_cap_header_struct header = m_header;
    m_active = syscall(SYS_capset, &header, reduced) == 0;
}

DacOverrideOff::~DacOverrideOff()
{
    if (m_active) {
        __user_cap_header_struct header = m_header;
        syscall(SYS_capset, &header, m_saved);
    }
}

} // namespace fixtures
