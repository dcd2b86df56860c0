#include "playback/PathNames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString filenamepart(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString extensionof(const QString& path)
{
    const QString name = filenamepart(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot);
}

// Beside the executable (the build folder), else in ../share/gorble-player/ from it (an
// installed copy, wherever its prefix lies); the first when neither has it.
QString fallbackpath()
{
    const QString name = QStringLiteral("Bazzo Gorble.wav");
    const QDir bin(QCoreApplication::applicationDirPath());
    const QString beside = bin.filePath(name);
    const QString shared = QDir::cleanPath(
        bin.filePath(QStringLiteral("../share/gorble-player/") + name));
    return QFileInfo::exists(beside) || !QFileInfo::exists(shared) ? beside : shared;
}
