// Opens each file named on the command line once, on silent sinks, and closes it: a program to
// watch one open from outside, e.g. how often it opens the file:
//   strace -f -e trace=openat build/bench-open-once song.mp3 2>&1 | grep -c song.mp3
#include "media/EMCIDeviceError.h"
#include "media/TMediaPlayer.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench-open-once FILE...\n");
        return 2;
    }
    for (int i = 1; i < argc; ++i) {
        TMediaPlayer player;
        MciOptions options;
        options.audioSink = QStringLiteral("fakesink sync=true");
        options.videoSink = QStringLiteral("fakesink sync=true");
        player.setDeviceOptions(options);
        player.FileName = QString::fromLocal8Bit(argv[i]);
        QElapsedTimer clock;
        clock.start();
        try {
            player.Open();
            std::printf("%s: open %.1f ms, length %d ms\n", argv[i],
                        double(clock.nsecsElapsed()) / 1e6, player.Length());
            player.Close();
        } catch (const EMCIDeviceError& error) {
            std::printf("%s: %s\n", argv[i], qPrintable(error.Message));
        }
    }
    return 0;
}
