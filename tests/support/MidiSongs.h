// Standard MIDI files written byte by byte, as sequencers of every era write them: running
// status (a status byte given once for a run of events), note-on with velocity 0 as note-off,
// tempo changes and a General MIDI reset as SysEx at the start.
#pragma once

#include <QByteArray>

namespace midi {

// Eight quarter notes, the first four at 120 beats a minute, the rest at 240: three seconds.
constexpr int kSongMs = 3000;
// The same notes at 120 beats a minute throughout: four seconds.
constexpr int kSteadySongMs = 4000;

// Format 0: everything in one track.
QByteArray typeZeroSong();
// Format 1: a tempo track, a melody and a bass line on two channels.
QByteArray typeOneSong(bool tempoChange);
// Format 0 in frame time (SMPTE division): the eight notes, each noteTicks long, at
// framesPerSecond (24, 25, 29 for 29.97 or 30) and ticksPerFrame; a tempo event that frame
// time ignores stands at the start.
QByteArray frameTimeSong(int framesPerSecond, int ticksPerFrame, int noteTicks);

} // namespace midi
