// Figures for the player's device: how long an open takes until the file is ready to play,
// and what one progress poll (mode, position, length) costs. Prints medians; the files it
// measures live in a temporary folder that goes when it ends.
#include "MediaFixtures.h"
#include "media/TMediaPlayer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

namespace {

// Sound (and pictures) into fakesinks that keep time, so that no sound server is needed.
MciOptions silentSinks()
{
    MciOptions options;
    options.audioSink = QStringLiteral("fakesink sync=true");
    options.videoSink = QStringLiteral("fakesink sync=true");
    return options;
}

constexpr int kRuns = 9;
constexpr int kPollsPerRun = 2000;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double openMs(TMediaPlayer& player, const QString& path)
{
    player.FileName = path;
    QElapsedTimer clock;
    clock.start();
    player.Open();
    return double(clock.nsecsElapsed()) / 1e6;
}

// Back to back, each open also waits for the decoder that the one before started to get ready;
// a user opens files seconds apart, when the decoder started ahead has long been waiting.
void benchOpen(const char* label, const QString& path)
{
    TMediaPlayer player;
    player.setDeviceOptions(silentSinks());
    const double first = openMs(player, path);
    std::vector<double> backToBack;
    for (int i = 0; i < kRuns; ++i)
        backToBack.push_back(openMs(player, path));
    std::vector<double> apart;
    for (int i = 0; i < kRuns; ++i) {
        QThread::msleep(300);
        apart.push_back(openMs(player, path));
    }
    std::printf("open to ready, %-4s first %7.2f ms   median of %d: back to back %7.2f ms, 0.3 s "
                "apart %7.2f ms\n",
                label, first, kRuns, median(backToBack), median(apart));
}

double pollUs(TMediaPlayer& player)
{
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < kPollsPerRun; ++i) {
        player.Mode();
        player.Position();
        player.Length();
    }
    return double(clock.nsecsElapsed()) / 1e3 / kPollsPerRun;
}

void benchPoll(const QString& path)
{
    TMediaPlayer player;
    player.setDeviceOptions(silentSinks());
    player.FileName = path;
    player.Open();
    std::vector<double> stopped;
    std::vector<double> playing;
    for (int i = 0; i < kRuns; ++i)
        stopped.push_back(pollUs(player));
    player.Play();
    for (int i = 0; i < kRuns; ++i)
        playing.push_back(pollUs(player));
    player.Stop();
    std::printf("one Mode+Position+Length poll: stopped %6.2f us   playing %6.2f us\n",
                median(stopped), median(playing));
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Time-keeping silent output: the same work as a sound card, without needing one.
    QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("tone.wav"));
    const QString mp3 = dir.filePath(QStringLiteral("tone.mp3"));
    const QString avi = dir.filePath(QStringLiteral("movie.avi"));
    if (!fixtures::writeWav(wav, 3000) || !fixtures::makeMp3(mp3, 3000) ||
        !fixtures::makeAvi(avi, 3000)) {
        std::fprintf(stderr, "could not make the sample files\n");
        return 1;
    }
    benchOpen("WAV", wav);
    benchOpen("MP3", mp3);
    benchOpen("AVI", avi);
    benchPoll(wav);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak resident memory %.1f MiB\n", double(usage.ru_maxrss) / 1024.0);
    return 0;
}
