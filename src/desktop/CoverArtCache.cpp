/*
 * Turns a picture's bytes into a file path that can be handed out. store() takes bytes that decode
 * in full, names the file by their SHA-256 and detected format, then either refreshes the file
 * already there or writes it and trims the folder. No index is kept in memory: the folder is the
 * whole state, and modification times give the order of use.
 */
#include "desktop/CoverArtCache.h"

#include "media/base/MediaTags.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// The picture's format ("png", "jpeg" ...) when the whole of it decodes; empty otherwise.
QByteArray decodedFormat(const QByteArray& picture)
{
    QBuffer buffer;
    buffer.setData(picture);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    QByteArray format = reader.format();
    QImage image;
    if (format.isEmpty() || !reader.read(&image) || image.isNull())
        return {};
    return format;
}

// All at once or not at all: a desktop reading the file never sees half a picture.
bool writeWhole(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

} // namespace

CoverArtCache::CoverArtCache(QString folder) : m_folder(std::move(folder)) {}

QString CoverArtCache::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/gorble-player");
}

QString CoverArtCache::store(const QByteArray& picture)
{
    if (picture.isEmpty() || picture.size() > MediaTags::kLargestPicture || m_folder.isEmpty())
        return {};
    const QByteArray format = decodedFormat(picture);
    if (format.isEmpty())
        return {};
    const QByteArray hash = QCryptographicHash::hash(picture, QCryptographicHash::Sha256);
    QString path = QDir(m_folder).filePath(QString::fromLatin1(hash.toHex()) + QLatin1Char('.') +
                                           QString::fromLatin1(format));
    // size() is 0 for a missing file and picture is not empty here, so a missing file never
    // matches; one of another length is written anew.
    if (QFileInfo(path).size() == picture.size()) {
        // Used again: the last to go when the folder is trimmed.
        QFile(path).setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime);
        return path;
    }
    if (!QDir().mkpath(m_folder) || !writeWhole(path, picture))
        return {};
    trim(path);
    return path;
}

void CoverArtCache::trim(const QString& keep) const
{
    const QFileInfoList files = QDir(m_folder).entryInfoList(
        QDir::Files, QDir::Time | QDir::Reversed); // oldest first
    qint64 total = 0;
    for (const QFileInfo& file : files)
        total += file.size();
    for (const QFileInfo& file : files) {
        // With files of 30, 20 and 20 MiB, oldest first, the total of 70 exceeds 64: the first
        // goes, 40 remain and the loop ends.
        if (total <= kFolderLimit)
            break;
        // A file that cannot be removed still counts in total, so the next oldest goes in its
        // place.
        if (file.absoluteFilePath() != QFileInfo(keep).absoluteFilePath() &&
            QFile::remove(file.absoluteFilePath()))
            total -= file.size();
    }
}
