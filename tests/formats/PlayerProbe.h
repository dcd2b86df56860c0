// What the format tests watch on a player: the text an open fails with, how playback moves
// while the event loop runs, and what the process holds (threads, resident memory).
#pragma once

#include "MediaFixtures.h"

#include <QImage>
#include <QList>
#include <QString>

class QWidget;
class TMediaPlayer;

namespace probe {

// The poll step while playing, as the program's progress display would ask.
constexpr int kPollMs = 50;

using fixtures::openFailure;

// Runs the event loop for about `milliseconds`; the device's bus watch lives on the default
// GLib main context, which Qt's event dispatcher runs, so the end of a stream arrives here.
void pump(int milliseconds);

int threadCount();
// Threads at work: GLib keeps a few finished pool threads (GStreamer's streaming threads come
// from that pool) idle for reuse; they belong to nobody and are not counted.
int busyThreadCount();
// The names of the process's threads, for a failure message.
QString threadNames();
qint64 residentKiB();
// Runs the event loop until at most `limit` busy threads are left or `milliseconds` passed.
int settleThreads(int limit, int milliseconds);

struct Trace {
    QList<int> positions;
    qint64 elapsedMs = 0;
    bool ended = false;     // the device left the playing mode by itself
    bool backwards = false; // a position was smaller than the one before it
};

// The movie window: a top-level window titled with the file's name.
QWidget* movieWindow(const QString& fileName);
// What X shows in the window: the sink draws there, past Qt, so Qt's own grab cannot see it.
QImage shownPicture(QWidget* window);
// Colours on a 4-pixel grid: a black or one-colour window shows nothing.
int colourCount(const QImage& image);

// Follows a playing device every kPollMs for at most `milliseconds`, or until it stops.
Trace follow(TMediaPlayer& player, int milliseconds);
// The positions of a trace, for a failure's message.
QString positionsText(const Trace& trace);

} // namespace probe
