// gorble-assets: draws every picture and the fallback sound of the player into a directory.
// Usage: gorble-assets <output directory>. The output is byte-for-byte the same on every run.
#include "Assets.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>
#include <functional>

namespace {

struct Picture {
    const char* name;
    const char* format;
    int quality; // JPEG only; -1 elsewhere
    std::function<QImage()> make;
};

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size() && file.flush();
}

// Writes every picture and the sound into `out`; returns the number of files that failed.
int writeAll(const QDir& out)
{
    const Picture pictures[] = {
        {"splash.bmp", "BMP", -1, makeSplash},
        {"icon.png", "PNG", -1, makeIcon},
        {"error.jpg", "JPEG", 92, makeErrorPicture},
        {"critical_title.jpg", "JPEG", 95, makeCriticalTitle},
        {"critical_man.jpg", "JPEG", 92, makeCriticalMan},
        {"ok_glyph.bmp", "BMP", -1, makeOkGlyph},
        {"mascot.png", "PNG", -1, makeMascotSheet},
    };
    int failures = 0;
    for (const Picture& p : pictures) {
        const QString path = out.filePath(QString::fromLatin1(p.name));
        if (!p.make().save(path, p.format, p.quality)) {
            std::fprintf(stderr, "gorble-assets: cannot write %s\n", qPrintable(path));
            ++failures;
        }
    }
    for (const int size : iconSizes()) {
        const QString path = out.filePath(QStringLiteral("icon-%1.png").arg(size));
        if (!makeIconAt(size).save(path, "PNG")) {
            std::fprintf(stderr, "gorble-assets: cannot write %s\n", qPrintable(path));
            ++failures;
        }
    }
    const QString wav = out.filePath(QStringLiteral("Bazzo Gorble.wav"));
    if (!writeBytes(wav, makeJingleWav())) {
        std::fprintf(stderr, "gorble-assets: cannot write %s\n", qPrintable(wav));
        ++failures;
    }
    return failures;
}

} // namespace

int main(int argc, char** argv)
{
    // Fonts need a platform plugin; no display is needed to draw into images.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: gorble-assets <output directory>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.mkpath(".")) {
        std::fprintf(stderr, "gorble-assets: cannot create %s\n", argv[1]);
        return 1;
    }
    return writeAll(out) == 0 ? 0 : 1;
}
