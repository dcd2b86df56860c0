// Media files for the player's tests, made at run time: WAV and RAW tones, a one-note MIDI
// song, an MP3 encoded by GStreamer's own command-line tool, and files that must not open.
#pragma once

#include "media/base/MciOptions.h"

#include <QString>
#include <QTemporaryDir>

#include <linux/capability.h>

class TMediaPlayer;

namespace fixtures {

// 16-bit stereo 44.1 kHz sine; the RAW file is the same samples without the header.
bool writeWav(const QString& path, int milliseconds);
bool writeRaw(const QString& path, int milliseconds);
// One note of about one second (General MIDI piano, middle C).
bool writeMidi(const QString& path);
// A tone of about `milliseconds`, encoded by lamemp3enc at a constant 128 kbit/s with no
// Xing header, as most MP3 files in the wild.
bool makeMp3(const QString& path, int milliseconds);
// A small movie: test-card pictures as motion JPEG with a tone, in an AVI container.
bool makeAvi(const QString& path, int milliseconds);
bool writeBytes(const QString& path, const QByteArray& bytes);

// Options that send the sound (and the pictures, unless `video` says otherwise) to fakesinks,
// in time (`sync`) or as fast as the pipeline runs.
MciOptions silentSinks(bool sync = true,
                       const QString& video = QStringLiteral("fakesink sync=true"));
// Options that write the sound as it leaves the device to a file of 16-bit little-endian mono
// samples at `rate`, as fast as the pipeline runs, so that a test can measure what was heard.
MciOptions recordingTo(const QString& path, int rate);
// Root mean square of 16-bit little-endian samples, 0..1.
double loudness(const QByteArray& samples);

// The player's next command fails with this code and text (empty: the code's own text).
void failNextCommand(TMediaPlayer& player, int code, const QString& text = {});

// Opens path in player; the message of the EMCIDeviceError, or an empty string on success.
QString openFailure(TMediaPlayer& player, const QString& path);

// Takes away root's right to read any file for as long as it lives, on this thread, so that a
// chmod 000 file is really unreadable. active() is false where that is not possible.
class DacOverrideOff {
public:
    DacOverrideOff();
    ~DacOverrideOff();
    DacOverrideOff(const DacOverrideOff&) = delete;
    DacOverrideOff& operator=(const DacOverrideOff&) = delete;
    bool active() const { return m_active; }

private:
    __user_cap_header_struct m_header{};
    __user_cap_data_struct m_saved[2]{};
    bool m_active = false;
};

} // namespace fixtures
