/*
 * Watches a player from outside while the Qt event loop keeps turning: thread and memory figures
 * come from /proc/self, the picture from a screen grab, playback from polling Position() and
 * Mode(). Waiting happens in pump(); settleThreads() and follow() loop around it, so events are
 * still delivered between samples. No state is kept between calls: follow() hands its samples back
 * in a Trace.
 */
#include "PlayerProbe.h"

#include "media/TMediaPlayer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QScreen>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include <glib.h>

namespace probe {

void pump(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

int threadCount()
{
    return int(QDir(QStringLiteral("/proc/self/task"))
                   .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                   .size());
}

int busyThreadCount()
{
    return threadCount() - int(g_thread_pool_get_num_unused_threads());
}

QString threadNames()
{
    const QDir tasks(QStringLiteral("/proc/self/task"));
    QStringList names;
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // A thread may end after the listing; its comm file then fails to open and the name is
        // skipped.
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly))
            names.append(QString::fromUtf8(comm.readAll().trimmed()));
    }
    return names.join(QStringLiteral(", "));
}

qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // Files in /proc report size 0, so the loop ends on an empty read instead of asking atEnd().
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

int settleThreads(int limit, int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    int count = busyThreadCount();
    // With limit 0 the main thread alone keeps the count above it, so the full time is spent
    // settling.
    while (count > limit && clock.elapsed() < milliseconds) {
        pump(20);
        count = busyThreadCount();
    }
    return count;
}

QWidget* movieWindow(const QString& fileName)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->windowTitle() == fileName)
            return widget;
    }
    return nullptr;
}

QImage shownPicture(QWidget* window)
{
    return window->screen()->grabWindow(window->winId()).toImage();
}

int colourCount(const QImage& image)
{
    QSet<QRgb> colours;
    // A 320x240 picture gives 80 * 60 = 4800 samples; a null image gives 0 colours.
    for (int y = 0; y < image.height(); y += 4) {
        for (int x = 0; x < image.width(); x += 4)
            colours.insert(image.pixel(x, y) & 0xFFFFFF);
    }
    return int(colours.size());
}

Trace follow(TMediaPlayer& player, int milliseconds)
{
    Trace trace;
    QElapsedTimer clock;
    clock.start();
    int last = player.Position();
    while (clock.elapsed() < milliseconds) {
        // Waiting before sampling gives positions an entry for any positive time, which callers of
        // last() need.
        pump(kPollMs);
        const bool playing = player.Mode() == mpPlaying;
        const int position = player.Position();
        // Recorded even when the player has stopped, so the trace includes the end position.
        trace.positions.append(position);
        trace.backwards = trace.backwards || position < last;
        last = position;
        if (!playing) {
            trace.ended = true;
            break;
        }
    }
    trace.elapsedMs = clock.elapsed();
    return trace;
}

QString positionsText(const Trace& trace)
{
    QStringList positions;
    for (int position : trace.positions)
        positions << QString::number(position);
    return QStringLiteral("positions: ") + positions.join(QLatin1Char(' '));
}

} // namespace probe
