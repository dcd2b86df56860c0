/*
 * Gives player tests short calls for making media files, choosing sinks and provoking errors. The
 * file makers pass their work to the corpus functions, and the option functions build or change an
 * MciOptions value for the player. DacOverrideOff alters the calling thread's capabilities and
 * puts them back when destroyed.
 */
#include "MediaFixtures.h"

#include "FormatCorpus.h"
#include "media/EMCIDeviceError.h"
#include "media/TMediaPlayer.h"

#include <QtEndian>

#include <cmath>

#include <sys/syscall.h>
#include <unistd.h>

namespace fixtures {

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    return corpus::writeBytes(path, bytes);
}

bool writeWav(const QString& path, int milliseconds)
{
    return writeBytes(path, corpus::wavBytes(milliseconds));
}

bool writeRaw(const QString& path, int milliseconds)
{
    return writeBytes(path, corpus::rawBytes(milliseconds));
}

bool writeMidi(const QString& path)
{
    return writeBytes(path, corpus::midiBytes({60}, 1000)); // middle C
}

bool makeMp3(const QString& path, int milliseconds)
{
    return corpus::make(corpus::Kind::Mp3, path, milliseconds);
}

bool makeAvi(const QString& path, int milliseconds)
{
    return corpus::make(corpus::Kind::Avi, path, milliseconds);
}

MciOptions recordingTo(const QString& path, int rate)
{
    // Keeps the picture sink of silentSinks and replaces the sound's. The path is filled in last,
    // so a percent sign in it is not taken for a placeholder.
    MciOptions options = silentSinks(false);
    options.audioSink = QStringLiteral("audioconvert ! audioresample ! "
                                       "audio/x-raw,format=S16LE,channels=1,rate=%1 ! "
                                       "filesink location=\"%2\"")
                            .arg(rate)
                            .arg(path);
    return options;
}

double loudness(const QByteArray& samples)
{
    // An odd last byte is ignored, and no samples give 0. A sine at half scale comes to about
    // 0.35.
    const qsizetype count = samples.size() / 2;
    double sum = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const double value = qFromLittleEndian<qint16>(samples.constData() + 2 * i) / 32768.0;
        sum += value * value;
    }
    return count > 0 ? std::sqrt(sum / double(count)) : 0.0;
}

MciOptions silentSinks(bool sync, const QString& video)
{
    MciOptions options;
    options.audioSink = sync ? QStringLiteral("fakesink sync=true")
                             : QStringLiteral("fakesink sync=false");
    options.videoSink = video;
    return options;
}

void failNextCommand(TMediaPlayer& player, int code, const QString& text)
{
    // Changes a copy of the current options, so the sinks already chosen stay.
    MciOptions options = player.deviceOptions();
    options.nextFault = MciFault{code, text};
    player.setDeviceOptions(options);
}

QString openFailure(TMediaPlayer& player, const QString& path)
{
    player.FileName = path;
    // Other exception types pass through to the test.
    try {
        player.Open();
    } catch (const EMCIDeviceError& e) {
        return e.Message;
    }
    return {};
}

DacOverrideOff::DacOverrideOff()
{
    // Version 3 spreads the capability bits over two structs; pid 0 means the calling thread.
    m_header.version = _LINUX_CAPABILITY_VERSION_3;
    m_header.pid = 0;
    if (syscall(SYS_capget, &m_header, m_saved) != 0)
        return;
    __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
    // Both bits lie in the first struct. The permitted set is left alone, which lets the
    // destructor raise them again.
    reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    __user_cap_header_struct header = m_header;
    m_active = syscall(SYS_capset, &header, reduced) == 0;
}

DacOverrideOff::~DacOverrideOff()
{
    // Must run on the thread that built the object, since capabilities belong to a thread.
    if (m_active) {
        __user_cap_header_struct header = m_header;
        syscall(SYS_capset, &header, m_saved);
    }
}

} // namespace fixtures
