// The folder of covers for the desktop: a picture is written once, named by its hash, only
// when it decodes and is of a sane size, and the folder stays within its limit.
#include "TaggedFiles.h"

#include "desktop/CoverArtCache.h"
#include "media/base/MediaTags.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace desktoptest;

namespace {

// Writes through a QBuffer into `bytes`, so no file is needed. The result of save() is not looked
// at: a format that Qt cannot write gives an empty or partial array, which shows up only in the
// checks of the caller.
QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Noise does not compress: a picture of about `kib` KiB as a PNG.
QByteArray noisePng(int kib, int seed)
{
    // Three bytes a pixel, rounded up to the next whole side. For 4 KiB: sqrt(4096 / 3.0) is about
    // 36.9, so the side is 37 and the raw data 37 x 37 x 3 = 4107 bytes. For 3 MiB the root is
    // exactly 1024 and the side 1025.
    const int side = int(std::sqrt(kib * 1024 / 3.0)) + 1;
    QImage image(side, side, QImage::Format_RGB888);
    // The unsigned arithmetic wraps, and the odd multiplier gives different seeds different
    // starting states, so each seed leads to a picture with its own hash. The same seed repeats
    // the same picture.
    quint32 state = quint32(seed) * 2654435761u + 1;
    for (int y = 0; y < side; ++y) {
        uchar* line = image.scanLine(y);
        // Counts bytes, not pixels. A scan line may be padded to a multiple of four bytes, and the
        // padding is left alone.
        for (int x = 0; x < side * 3; ++x) {
            state = state * 1664525u + 1013904223u;
            // The top byte is taken because the low bits of such a generator repeat after short
            // cycles, which PNG could compress.
            line[x] = uchar(state >> 24);
        }
    }
    return encoded(image, "PNG");
}

// A file that cannot be opened reads as empty, so a comparison with a real picture fails instead
// of passing unnoticed.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestCoverArt : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void picturesThatAreKeptOrSkipped_data();
    void picturesThatAreKeptOrSkipped();
    void aPictureIsWrittenOnce();
    void theFolderStaysWithinItsLimit();
    void theFolderIsTheUsersCache();
};

void TestCoverArt::picturesThatAreKeptOrSkipped_data()
{
    QTest::addColumn<QByteArray>("picture");
    QTest::addColumn<QString>("suffix"); // empty: skipped
    QImage photo(40, 30, QImage::Format_RGB32);
    photo.fill(QColor(10, 120, 200));
    QByteArray spoilt = coverPicture();
    // Keeps the first 16 bytes (the PNG signature, then the length and type of the first chunk)
    // and the total size. A check of the signature alone would accept this one.
    spoilt.replace(16, spoilt.size() - 16, QByteArray(spoilt.size() - 16, char(0xA5)));
    // A real picture, but no cover anyone needs: 2500 x 2500 as a BMP, over 18 MB.
    QImage huge(2500, 2500, QImage::Format_RGB32);
    huge.fill(Qt::white);
    const QByteArray hugeBmp = encoded(huge, "BMP");
    // Guards the last row: were the limit raised above this size, the row would no longer test the
    // limit.
    QVERIFY(hugeBmp.size() > MediaTags::kLargestPicture);

    QTest::addRow("png") << coverPicture() << "png";
    QTest::addRow("jpeg") << encoded(photo, "JPEG") << "jpeg";
    QTest::addRow("png header, spoilt data") << spoilt << "";
    QTest::addRow("cut short") << coverPicture().left(coverPicture().size() / 2) << "";
    QTest::addRow("not a picture") << QByteArray("JFIF? no, just text") << "";
    QTest::addRow("nothing") << QByteArray() << "";
    QTest::addRow("larger than a cover may be") << hugeBmp << "";
}

void TestCoverArt::picturesThatAreKeptOrSkipped()
{
    QFETCH(QByteArray, picture);
    QFETCH(QString, suffix);
    QTemporaryDir dir;
    CoverArtCache cache(dir.filePath(QStringLiteral("gorble-player")));
    const QString path = cache.store(picture);
    if (suffix.isEmpty()) {
        QVERIFY2(path.isEmpty(), qPrintable(path));
        // Looks at the folder as well as the returned path, since a refused picture must leave no
        // file behind. A folder that was never created lists as empty too.
        QVERIFY(QDir(cache.folder()).entryList(QDir::Files).isEmpty());
        return;
    }
    // The name comes from the bytes as they were handed in, not from the decoded pixels, and the
    // suffix from the format found in them.
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(picture, QCryptographicHash::Sha256).toHex());
    QCOMPARE(QFileInfo(path).fileName(), hash + QLatin1Char('.') + suffix);
    QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(cache.folder()).absoluteFilePath());
    QCOMPARE(readAll(path), picture);
    QVERIFY(!QImage(path).isNull());
}

void TestCoverArt::aPictureIsWrittenOnce()
{
    QTemporaryDir dir;
    CoverArtCache cache(dir.filePath(QStringLiteral("covers")));
    const QString first = cache.store(coverPicture());
    QVERIFY(!first.isEmpty());
    // Marked in place: a second write would undo the mark.
    QByteArray marked = coverPicture();
    // One byte changes and the length stays the same, so a comparison by size could not tell the
    // marked file from the original.
    marked[marked.size() - 1] = '!';
    QFile file(first);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(marked), marked.size());
    // Closing flushes the mark to disk before store() and readAll() look at the file.
    file.close();
    QCOMPARE(cache.store(coverPicture()), first);
    QCOMPARE(readAll(first), marked);
    QCOMPARE(QDir(cache.folder()).entryList(QDir::Files).size(), 1);
    const QString other = cache.store(noisePng(4, 1));
    QVERIFY(!other.isEmpty() && other != first);
    QCOMPARE(QDir(cache.folder()).entryList(QDir::Files).size(), 2);
}

// Pictures of about 3 MiB each: after 30 of them (90 MiB) the folder holds what its limit
// allows, the newest among them, and the picture just stored is always there.
void TestCoverArt::theFolderStaysWithinItsLimit()
{
    QTemporaryDir dir;
    CoverArtCache cache(dir.filePath(QStringLiteral("covers")));
    QStringList stored;
    for (int i = 0; i < 30; ++i) {
        // A seed for each round keeps the pictures distinct; a repeated one would map to the same
        // file and the folder would not grow.
        stored << cache.store(noisePng(3 * 1024, i));
        QVERIFY(!stored.last().isEmpty());
        QVERIFY(QFileInfo::exists(stored.last()));
        qint64 total = 0;
        for (const QFileInfo& file : QDir(cache.folder()).entryInfoList(QDir::Files))
            total += file.size();
        // Checked after each store, so the folder may not pass the limit even between two
        // pictures.
        QVERIFY2(total <= CoverArtCache::kFolderLimit, qPrintable(QString::number(total)));
    }
    QVERIFY(!QFileInfo::exists(stored.first()));
    // The last 18 are indexes 12 to 29, about 54 MiB together. The limit therefore has to leave
    // room for these, yet be too small for all 30, or the first picture would still be there.
    for (const QString& path : stored.mid(stored.size() - 18))
        QVERIFY2(QFileInfo::exists(path), qPrintable(path));
}

void TestCoverArt::theFolderIsTheUsersCache()
{
    QTemporaryDir dir;
    // Has to be set before the default folder is asked for. The other tests name their folder
    // themselves and do not depend on it.
    qputenv("XDG_CACHE_HOME", dir.path().toUtf8());
    QCOMPARE(CoverArtCache::defaultFolder(), dir.path() + QStringLiteral("/gorble-player"));
    const QString path = CoverArtCache().store(coverPicture());
    QCOMPARE(QFileInfo(path).absolutePath(), dir.path() + QStringLiteral("/gorble-player"));
}

QTEST_MAIN(TestCoverArt)
#include "tst_coverart.moc"
