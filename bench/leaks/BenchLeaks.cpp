// What 500 opens leave behind: a device that forgot a pipeline, a thread or a buffer grows the
// thread count or the resident memory from one hundred opens to the next. Good files of every
// type play a moment; bad ones fail. Sound and pictures go to fakesinks that keep time.
// glibc gives each streaming thread a malloc arena of its own, and those fragment as threads
// come and go: run with MALLOC_ARENA_MAX=1 to tell that growth from a leak.
#include "FormatCorpus.h"
#include "PlayerProbe.h"
#include "media/TMediaPlayer.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <malloc.h>

#include <cstdio>

namespace {

// Sound (and pictures) into fakesinks that keep time, so that no sound server is needed.
MciOptions silentSinks()
{
    MciOptions options;
    options.audioSink = QStringLiteral("fakesink sync=true");
    options.videoSink = QStringLiteral("fakesink sync=true");
    return options;
}

using corpus::Kind;

constexpr int kOpens = 500;
constexpr int kReportEvery = 100;
constexpr int kPlayMs = 20;
constexpr int kSettleMs = 2000;

QStringList makeFiles(const QDir& dir)
{
    QStringList files;
    for (const Kind kind :
         {Kind::Wav, Kind::Raw, Kind::Wma, Kind::Mid, Kind::Mp3, Kind::Avi, Kind::Mov, Kind::Qtw}) {
        const QString path = dir.filePath(QStringLiteral("good") + corpus::extension(kind));
        if (!corpus::make(kind, path, 500))
            return {};
        files << path;
    }
    const QString noise = dir.filePath(QStringLiteral("noise.mp3"));
    corpus::writeBytes(noise, QByteArray(4096, '\x5A'));
    const QString cut = dir.filePath(QStringLiteral("cut.mov"));
    QFile whole(dir.filePath(QStringLiteral("good.mov")));
    if (!whole.open(QIODevice::ReadOnly))
        return {};
    corpus::writeBytes(cut, whole.read(whole.size() / 2));
    const QString empty = dir.filePath(QStringLiteral("empty.wav"));
    corpus::writeBytes(empty, {});
    dir.mkpath(QStringLiteral("folder.avi"));
    files << noise << cut << empty << dir.filePath(QStringLiteral("folder.avi"))
          << dir.filePath(QStringLiteral("missing.wav"));
    return files;
}

void report(const char* when, int opens, int failures)
{
    std::printf("%-22s opens %3d (failed %3d)  threads %3d (busy %3d)  VmRSS %7lld KiB\n", when,
                opens, failures, probe::threadCount(), probe::busyThreadCount(),
                static_cast<long long>(probe::residentKiB()));
    std::fflush(stdout);
}

// Opens the file; a good one plays a moment and stops. True when the open succeeded.
bool openOnce(TMediaPlayer& player, const QString& file)
{
    if (!probe::openFailure(player, file).isEmpty())
        return false;
    player.Play();
    probe::pump(kPlayMs);
    player.Stop();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    mallopt(M_ARENA_MAX, 2); // as the program's entry sets it
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QStringList files = makeFiles(QDir(dir.path()));
    if (files.isEmpty()) {
        std::fprintf(stderr, "could not make the files\n");
        return 1;
    }
    TMediaPlayer player;
    player.setDeviceOptions(silentSinks());
    report("before", 0, 0);
    int failures = 0;
    for (int i = 1; i <= kOpens; ++i) {
        failures += openOnce(player, files[i % files.size()]) ? 0 : 1;
        if (i % kReportEvery == 0)
            report(QStringLiteral("after %1 opens").arg(i).toUtf8().constData(), i, failures);
    }
    player.Close();
    probe::settleThreads(0, kSettleMs);
    report("closed, 2 s later", kOpens, failures);
    return 0;
}
