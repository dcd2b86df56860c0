// CPU share of the About box in a real event loop: the application object, the box created
// from its layout with its five timers running, first hidden, then shown and active.
#include "BenchAbout.h"

#include "about/TForm6.h"
#include "toolkit/TApplication.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <sys/resource.h>

namespace {
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Runs the event loop for `seconds` and returns the share of one core it used, in percent.
double shareOver(int seconds)
{
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    QElapsedTimer wall;
    const double cpuBefore = cpuSeconds();
    wall.start();
    loop.exec();
    return 100.0 * (cpuSeconds() - cpuBefore) / (wall.nsecsElapsed() / 1e9);
}
} // namespace

void benchCpuShare(int seconds)
{
    TApplication application;
    Application->CreateForm(Form6);
    const double hidden = shareOver(seconds);
    Form6->Show();
    const double open = shareOver(seconds);
    std::printf("CPU share of one core, About box hidden (%d s): %.2f %%\n", seconds, hidden);
    std::printf("CPU share of one core, About box open and active (%d s, montage tick %d): "
                "%.2f %%\n",
                seconds, Form6->montage().montagetick, open);
}
