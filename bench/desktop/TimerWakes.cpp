// How often the UI thread wakes, and what it costs, with the main window's timers running on
// the toolkit's 16 ms grid against the same timers as plain Qt timers of type Qt::CoarseTimer.
// The desktop benchmark (bench_desktop.sh) runs both variants in one run.
//   bench-desktop-timers --grid|--coarse FILE [seconds]
// A window of the main window's size is shown with the main window's timers (20 and 120 ms)
// ticking; after `seconds` idle, FILE starts playing through a playbin and the progress timer
// (1 ms, so 16 ms) joins them for `seconds` more. Handlers only count their ticks. Prints one
// line: "idle <wakes/s> <CPU %> playing <wakes/s> <CPU %> <ticks/s of each timer> <time of
// the progress timer's first 53 ticks>" (53 ticks of 16 ms are 848 ms).
// Wakes are the UI thread's context switches; CPU is the whole process's, in % of one core.
#include "toolkit/TApplication.h"
#include "toolkit/TTimer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <gst/gst.h>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int kSettleMs = 1000;

struct Sample {
    double seconds = 0;
    double cpuSeconds = 0;
    qint64 switches = 0;
};

qint64 uiThreadSwitches()
{
    QFile status(QStringLiteral("/proc/self/task/%1/status").arg(::syscall(SYS_gettid)));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    qint64 total = 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.contains("ctxt_switches:"))
            total += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
    }
    return total;
}

Sample sampleNow(const QElapsedTimer& clock)
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto secs = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    return {clock.nsecsElapsed() / 1e9, secs(usage.ru_utime) + secs(usage.ru_stime),
            uiThreadSwitches()};
}

// "<wakes/s> <CPU %>" between two samples.
QString rates(const Sample& from, const Sample& to)
{
    const double span = to.seconds - from.seconds;
    return QStringLiteral("%1 %2")
        .arg((to.switches - from.switches) / span, 0, 'f', 1)
        .arg(100 * (to.cpuSeconds - from.cpuSeconds) / span, 0, 'f', 2);
}

// One timer of either kind, counting its ticks.
class CountingTimer {
public:
    CountingTimer(bool onGrid, int interval, QObject* owner)
    {
        if (onGrid) {
            m_grid = std::make_unique<TTimer>(owner);
            m_grid->setEnabled(false);
            m_grid->setInterval(interval);
            m_grid->OnTimer = [this](TObject*) { count(); };
        } else {
            m_coarse = std::make_unique<QTimer>(owner);
            m_coarse->setTimerType(Qt::CoarseTimer);
            m_coarse->setInterval(std::max(interval, TTimer::kMinimumInterval));
            QObject::connect(m_coarse.get(), &QTimer::timeout, [this] { count(); });
        }
    }
    void start()
    {
        ticks = 0;
        m_started.start();
        if (m_grid)
            m_grid->setEnabled(true);
        else
            m_coarse->start();
    }

    int ticks = 0;
    // Milliseconds from the start to the 53rd tick: the About box's title glow.
    qint64 glowMs = -1;

private:
    void count()
    {
        if (++ticks == kGlowTicks)
            glowMs = m_started.elapsed();
    }

    static constexpr int kGlowTicks = 53;
    QElapsedTimer m_started;
    std::unique_ptr<TTimer> m_grid;
    std::unique_ptr<QTimer> m_coarse;
};

GstElement* startPlaying(const QString& path)
{
    GstElement* playbin = gst_element_factory_make("playbin", nullptr);
    if (!playbin)
        return nullptr;
    gst_object_ref_sink(playbin);
    const QByteArray uri = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded();
    g_object_set(playbin, "uri", uri.constData(), nullptr);
    gst_element_set_state(playbin, GST_STATE_PLAYING);
    return playbin;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication qtApp(argc, argv);
    gst_init(&argc, &argv);
    const QStringList args = qtApp.arguments();
    if (args.size() < 3 || (args[1] != "--grid" && args[1] != "--coarse")) {
        std::fprintf(stderr, "usage: bench-desktop-timers --grid|--coarse FILE [seconds]\n");
        return 2;
    }
    const bool onGrid = args[1] == "--grid";
    const int spanMs = args.size() > 3 ? args[3].toInt() * 1000 : 10000;
    TApplication app;
    QWidget window;
    window.resize(435, 147);
    window.show();

    CountingTimer timer2(onGrid, 20, &window), timer3(onGrid, 120, &window);
    CountingTimer progress(onGrid, 1, &window);
    timer2.start();
    timer3.start();

    QElapsedTimer clock;
    clock.start();
    Sample idleFrom, idleTo, playFrom, playTo;
    GstElement* playbin = nullptr;
    QTimer::singleShot(kSettleMs, [&] { idleFrom = sampleNow(clock); });
    QTimer::singleShot(kSettleMs + spanMs, [&] {
        idleTo = sampleNow(clock);
        playbin = startPlaying(args[2]);
        progress.start();
        timer2.start();
        timer3.start();
    });
    QTimer::singleShot(2 * kSettleMs + spanMs, [&] { playFrom = sampleNow(clock); });
    QTimer::singleShot(2 * kSettleMs + 2 * spanMs, [&] {
        playTo = sampleNow(clock);
        qtApp.quit();
    });
    qtApp.exec();

    const double played = (2 * kSettleMs + 2 * spanMs - (kSettleMs + spanMs)) / 1000.0;
    std::printf("idle %s playing %s ticks/s 16:%.1f 20:%.1f 120:%.1f 53x16ms: %lld ms\n",
                qPrintable(rates(idleFrom, idleTo)), qPrintable(rates(playFrom, playTo)),
                progress.ticks / played, timer2.ticks / played, timer3.ticks / played,
                static_cast<long long>(progress.glowMs));
    if (playbin) {
        gst_element_set_state(playbin, GST_STATE_NULL);
        gst_object_unref(playbin);
    }
    return 0;
}
