/*
 * Makes small tagged media files for tests by running the ffmpeg program. writeTagged saves the
 * drawn cover in a temporary folder, recipe turns the wanted kind into an argument list, and
 * ffmpeg runs it and waits for the end. Failures travel back as text, with an empty string for
 * success. The kind with a broken picture takes one more step: the finished file is searched for
 * the cover's bytes, which are then overwritten in place.
 */
#include "TaggedFiles.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

namespace desktoptest {

namespace {

QString ffmpeg(const QStringList& args)
{
    QProcess tool;
    // ffmpeg writes its errors to stderr; merging the channels lets readAll below return them.
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(QStringLiteral("ffmpeg"),
               QStringList{"-hide_banner", "-loglevel", "error", "-nostdin", "-y"} + args);
    // A program that cannot be started also ends here, since the wait then fails. The prefix keeps
    // the result non-empty even when the tool printed nothing, so a failure cannot pass for
    // success.
    if (!tool.waitForFinished(60000) || tool.exitStatus() != QProcess::NormalExit ||
        tool.exitCode() != 0)
        return QStringLiteral("ffmpeg: ") + QString::fromLocal8Bit(tool.readAll());
    return {};
}

QStringList tags()
{
    return {"-metadata", "title=" + kTagTitle, "-metadata", "artist=" + kTagArtist,
            "-metadata", "album=" + kTagAlbum};
}

// Everything after the PNG's signature and the length and type of its first chunk: the
// picture still names itself a PNG, but no decoder can read it.
QString spoilPicture(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return QStringLiteral("cannot reopen %1").arg(path);
    QByteArray bytes = file.readAll();
    // The search works because recipe copies the picture stream without encoding it again, so the
    // PNG stands in the file byte for byte.
    const qsizetype at = bytes.indexOf(coverPicture().left(16));
    if (at < 0)
        return QStringLiteral("no picture in %1").arg(path);
    // Overwrites without changing any length, so the sizes recorded in the tag stay right.
    for (qsizetype i = at + 16; i < at + coverPicture().size(); ++i)
        bytes[i] = char(0xA5);
    // readAll left the position at the end; without the seek the bytes would be appended.
    file.seek(0);
    return file.write(bytes) == bytes.size() ? QString() : QStringLiteral("cannot rewrite");
}

QStringList recipe(Tagged kind, const QString& cover, const QString& path)
{
    const QStringList tone{"-f", "lavfi", "-i", "sine=f=440:d=3"};
    // Input 0 is the tone and input 1 the picture; the two maps take both into the output.
    const QStringList withCover = tone + QStringList{"-i", cover, "-map", "0", "-map", "1"};
    switch (kind) {
    case Tagged::Id3v2Mp3:
    case Tagged::BrokenPictureMp3:
        return withCover + QStringList{"-c:a",          "libmp3lame",           "-c:v",
                                       "copy",          "-id3v2_version",       "3",
                                       "-metadata:s:v", "comment=Cover (front)"} +
               tags() + QStringList{path};
    case Tagged::CovrM4a:
        return withCover + QStringList{"-c:a",           "aac",          "-c:v", "copy",
                                       "-disposition:v", "attached_pic", "-f",   "ipod"} +
               tags() + QStringList{path};
    case Tagged::QuickTimeMov:
        return tone + QStringList{"-c:a", "aac", "-f", "mov"} + tags() + QStringList{path};
    case Tagged::AsfWma:
        return tone + QStringList{"-c:a", "wmav2", "-f", "asf"} + tags() + QStringList{path};
    }
    return {};
}

} // namespace

QByteArray coverPicture()
{
    QImage image(48, 48, QImage::Format_RGB32);
    QPainter painter(&image);
    // A new QImage holds uninitialised pixels, so the first fill has to cover it whole.
    // spoilPicture relies on every call giving the same bytes.
    painter.fillRect(image.rect(), QColor(0, 160, 0));
    painter.fillRect(QRect(8, 8, 32, 32), QColor(208, 0, 0));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QString writeTagged(Tagged kind, const QString& path)
{
    QTemporaryDir dir;
    const QString cover = dir.filePath(QStringLiteral("cover.png"));
    QFile file(cover);
    if (!dir.isValid() || !file.open(QIODevice::WriteOnly) || file.write(coverPicture()) < 0)
        return QStringLiteral("cannot write the cover");
    // Closing flushes the picture to disk before ffmpeg reads it; dir lives until the return, so
    // the cover is still there while the tool runs.
    file.close();
    const QString failed = ffmpeg(recipe(kind, cover, path));
    if (!failed.isEmpty() || kind != Tagged::BrokenPictureMp3)
        return failed;
    return spoilPicture(path);
}

} // namespace desktoptest
