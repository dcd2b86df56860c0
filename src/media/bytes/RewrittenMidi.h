// A MIDI song that GStreamer's MIDI parser cannot time right (a tempo that changes, time given
// in frames), rewritten to one tempo (MidiRetime) into a private temporary file that the
// decoder process then reads instead of the song. The one place that calls the rewriting.
#pragma once

#include <QByteArray>

#include <memory>

class QTemporaryFile;

class RewrittenMidi {
public:
    // The rewritten copy; nothing when the song needs no rewriting, cannot be rewritten, or
    // the copy cannot be written (the song then plays as it is). `lengthMs` takes the song's
    // length from the rewriting's tempo map, or -1 when it could not be read.
    static std::shared_ptr<QTemporaryFile> write(const QByteArray& song, qint64& lengthMs);
};
