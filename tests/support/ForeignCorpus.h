// Media files written by other programs, as people have them: Debian's ffmpeg and sox write
// them (MIDI files come from MidiSongs, since neither tool writes MIDI). Making them takes a
// while, so each file is made once and kept in a folder of the build tree; a file's name
// carries a hash of its recipe, so a changed recipe makes a new file.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace foreign {

struct Entry {
    QString name; // file name, with its extension
    // "ffmpeg ..." or "sox ..." with %1 for the output; or one of ours ("turn a b c d ffmpeg ..."
    // writes a picture matrix into the movie, TrackMatrix.h)
    QString recipe;
    int ms = 0; // the length the file should have
    bool video = false;
    bool toEnd = false; // the end matters: play it to the end
};

QList<Entry> entries();

// The folder where made files are kept (created when missing).
QString cacheDir();

// The entry's file, made now if the folder does not hold it yet; an empty string and the
// tool's complaint in `error` when it could not be made.
QString fileFor(const Entry& entry, QString* error);

} // namespace foreign
