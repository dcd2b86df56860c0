// bench-about [--frames-only | --cpu-only] [--cpu-seconds N]
// Frame medians of the About box's renderer, then the CPU share of the box in a real event
// loop, hidden and open. Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include "BenchAbout.h"

#include <QApplication>
#include <QStringList>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    int seconds = 30;
    const int at = args.indexOf(QStringLiteral("--cpu-seconds"));
    if (at > 0 && at + 1 < args.size())
        seconds = args.at(at + 1).toInt();
    if (!args.contains(QStringLiteral("--cpu-only")))
        benchFrames();
    if (!args.contains(QStringLiteral("--frames-only")))
        benchCpuShare(seconds);
    return 0;
}
