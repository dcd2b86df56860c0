// Media files of every type the player offers, made at run time: WAV, RAW and MIDI by our own
// small writers, WMA, MP3, AVI, MOV and QTW by GStreamer's command-line tool. Each file holds a
// little over a second of sound (and pictures), so tests can play it to the end.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace corpus {

enum class Kind { Wav, Raw, Wma, Mid, Mp3, Mp3Xing, Mp3Vbr, Mp3Tagged, Avi, Mov, Qtw, QtwPcm };

struct WavFormat {
    int rate = 44100;
    int channels = 2;
    int bits = 16; // 8 (unsigned) or 16 (signed)
};

bool writeBytes(const QString& path, const QByteArray& bytes);

// A tone at half scale; 8-bit samples are unsigned, 16-bit ones signed little-endian.
QByteArray wavBytes(int milliseconds, WavFormat format = {});
// Headerless: 44.1 kHz, 16-bit signed little-endian, stereo.
QByteArray rawBytes(int milliseconds);
// A format 0 song: the notes one after another, each lasting noteMs, General MIDI piano.
QByteArray midiBytes(const QList<int>& notes, int noteMs);
// MIDI's variable-length numbers: seven bits a byte, the high bit marks "more follows".
void appendVarLength(QByteArray& bytes, quint32 value);

// Makes a file of the kind, about `milliseconds` long. Mp3Vbr is a variable bit rate MP3
// without a Xing header whose first half is silence: its first frames say little about the
// rest. Mp3Tagged carries an ID3v2 tag (title and artist) in front of its frames. Encoders
// write to a plain name beside the file first, since the command-line tool splits its
// arguments at blanks; the file is then renamed, so `path` may hold blanks and any letters.
bool make(Kind kind, const QString& path, int milliseconds);

// True when the kind has pictures.
bool hasVideo(Kind kind);
// The type's usual extension, lower case, dot included.
QString extension(Kind kind);

// Runs gst-launch-1.0 with one pipeline description in which %1 stands for the output file.
bool launch(const QString& description, const QString& output);

} // namespace corpus
