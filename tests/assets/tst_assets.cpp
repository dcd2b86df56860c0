// The compiled-in pictures: present under ":/assets/", of the documented sizes and colour
// depths, with the pixels the program relies on; and the fallback sound beside the executable.
#include "GorbleAssets.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QTest>

// These tests need no running player: they load the pictures from the resources and the sound from
// disk, and check the properties that other code depends on, so a replaced picture of the wrong
// size, palette or background is caught here.
class TestAssets : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pictures_data();
    void pictures();
    void okGlyphBackground();
    void errorPictureDarkUnderText();
    void mascotFrames();
    void iconSizes_data();
    void iconSizes();
    void fallbackSound();
};

void TestAssets::pictures_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("maxColours"); // 0: true colour
    QTest::newRow("splash") << QString(GorbleAssets::splash) << QSize(568, 375) << 256;
    QTest::newRow("icon") << QString(GorbleAssets::icon) << QSize(32, 32) << 16;
    QTest::newRow("error") << QString(GorbleAssets::error) << QSize(401, 300) << 0;
    QTest::newRow("title") << QString(GorbleAssets::criticalTitle) << QSize(270, 123) << 0;
    QTest::newRow("man") << QString(GorbleAssets::criticalMan) << QSize(340, 406) << 0;
    QTest::newRow("glyph") << QString(GorbleAssets::okGlyph) << QSize(32, 16) << 16;
    QTest::newRow("mascot") << QString(GorbleAssets::mascot) << QSize(308, 385) << 0;
}

void TestAssets::pictures()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    QFETCH(int, maxColours);
    QVERIFY(QFile(path).exists());
    // The list from resourcePaths has to name each picture too, so a picture that is compiled in
    // but not listed fails.
    QVERIFY(GorbleAssets::resourcePaths().contains(path));
    const QImage image(path);
    QVERIFY(!image.isNull());
    QCOMPARE(image.size(), size);
    if (maxColours > 0) {
        // A picture with a palette loads as Format_Indexed8; one saved again in true colour fails
        // here even if it looks the same.
        QCOMPARE(image.format(), QImage::Format_Indexed8);
        QVERIFY(image.colorCount() <= maxColours);
        // The lower bound catches a picture reduced to too few colours: with a limit of 16,
        // between 9 and 16 entries pass.
        QVERIFY(image.colorCount() > maxColours / 2);
    }
}

void TestAssets::okGlyphBackground()
{
    const QImage glyph(GorbleAssets::okGlyph);
    // The bottom left pixel stands for the background.
    const QRgb background = glyph.pixel(0, glyph.height() - 1);
    QCOMPARE(background, qRgb(0, 128, 128));
    // The sheet is 32 x 16, two glyphs side by side, so x = 16 is the bottom left pixel of the
    // second one. Both must have the same background.
    QCOMPARE(glyph.pixel(16, glyph.height() - 1), background);
    // The red of the "no" sign and the black of the exclamation mark are in the first glyph.
    bool red = false, black = false;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const QColor c = glyph.pixelColor(x, y);
            // Ranges, not exact values, so that any strong red or near black counts.
            red |= c.red() > 180 && c.green() < 80;
            black |= c.lightness() < 30;
        }
    }
    QVERIFY(red);
    QVERIFY(black);
}

void TestAssets::errorPictureDarkUnderText()
{
    // The window stretches the picture to 321 x 240 and prints white text at 184,32 129 x 73.
    const QImage image = QImage(GorbleAssets::error).scaled(321, 240);
    // Adds up the grey values of the text area, rows 32 to 104 and columns 184 to 312, which is
    // 9417 pixels. The division below is in whole numbers, so an average of 39.9 passes and 40
    // fails.
    qint64 sum = 0;
    for (int y = 32; y < 105; ++y) {
        for (int x = 184; x < 313; ++x)
            sum += qGray(image.pixel(x, y));
    }
    QVERIFY(sum / (129 * 73) < 40);
}

void TestAssets::mascotFrames()
{
    // In RGB32 each pixel reads as opaque, as qRgb gives it, so the comparison below depends on
    // the colour alone.
    const QImage sheet = QImage(GorbleAssets::mascot).convertToFormat(QImage::Format_RGB32);
    const QRgb background = qRgb(183, 188, 255);
    const int size = GorbleAssets::mascotFrameSize;
    for (int cell = 0; cell < 20; ++cell) {
        // Cells run left to right in rows of four: cell 6 is column 2, row 1.
        const QRect frame((cell % 4) * size, (cell / 4) * size, size, size);
        int figure = 0;
        bool edge = false;
        // The bottom and right of a QRect are its last row and column, hence <= here and in the
        // inner loop.
        for (int y = frame.top(); y <= frame.bottom(); ++y) {
            for (int x = frame.left(); x <= frame.right(); ++x) {
                if (sheet.pixel(x, y) == background)
                    continue;
                ++figure;
                // A figure that reaches the border of its cell may be cut off or run into the next
                // frame.
                edge |= x == frame.left() || x == frame.right() || y == frame.top() ||
                        y == frame.bottom();
            }
        }
        if (cell < GorbleAssets::mascotFrameCount) {
            QVERIFY2(figure > 300, qPrintable(QString("frame %1 is empty").arg(cell)));
            QVERIFY2(!edge, qPrintable(QString("frame %1 touches its edge").arg(cell)));
        } else {
            // The cells after the last frame must be plain background, down to the last pixel.
            QCOMPARE(figure, 0);
        }
    }
}

void TestAssets::iconSizes_data()
{
    QTest::addColumn<int>("size");
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        QTest::addRow("%d", size) << size;
}

// The icon beside icon.png at each desktop size: drawn for that size, the same white G with a
// green rim on black. Up to 24 pixels it is pixel art in exactly those three colours (a scaled
// picture would bring greys); 32 is the window icon itself.
void TestAssets::iconSizes()
{
    QFETCH(int, size);
    const QImage image = QImage(QStringLiteral(":/assets/icon-%1.png").arg(size))
                             .convertToFormat(QImage::Format_RGB32);
    QCOMPARE(image.size(), QSize(size, size));
    QSet<QRgb> colours;
    int white = 0, green = 0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const QColor c = image.pixelColor(x, y);
            colours.insert(c.rgb());
            // Each comparison adds 0 or 1, so these are pixel counts.
            white += c.lightness() > 240;
            green += c.green() > 180 && c.red() < 100 && c.blue() < 120;
        }
    }
    QCOMPARE(image.pixel(0, 0), qRgb(0, 0, 0));
    QCOMPARE(image.pixel(size - 1, size - 1), qRgb(0, 0, 0));
    // White must cover over a tenth of the area, while the green rim only has to grow with the
    // side. At size 16 that means at least 26 white and 17 green pixels.
    QVERIFY2(white > size * size / 10, qPrintable(QString::number(white)));
    QVERIFY2(green > size, qPrintable(QString::number(green)));
    if (size < 32)
        QCOMPARE(colours.size(), 3);
    if (size == 32)
        QCOMPARE(image, QImage(GorbleAssets::icon).convertToFormat(QImage::Format_RGB32));
}

void TestAssets::fallbackSound()
{
    QFile wav(QDir(QCoreApplication::applicationDirPath())
                  .filePath(QString::fromLatin1(GorbleAssets::fallbackSoundName)));
    QVERIFY(wav.open(QIODevice::ReadOnly));
    const QByteArray bytes = wav.readAll();
    // A plain PCM header takes 44 bytes; this check also keeps the reads below, up to byte 43,
    // inside the data.
    QVERIFY(bytes.size() > 44);
    QCOMPARE(bytes.mid(0, 4), QByteArray("RIFF"));
    // Bytes 4 to 7 are skipped, since they hold the size and not a fixed text.
    QCOMPARE(bytes.mid(8, 8), QByteArray("WAVEfmt "));
    // WAV numbers are little endian. The casts to uchar keep bytes of 128 and above from turning
    // negative where char is signed.
    auto u16 = [&](int at) { return quint16(uchar(bytes[at]) | uchar(bytes[at + 1]) << 8); };
    auto u32 = [&](int at) { return quint32(u16(at)) | quint32(u16(at + 2)) << 16; };
    QCOMPARE(u16(20), quint16(1));  // PCM
    QCOMPARE(u16(34), quint16(16)); // bits per sample
    // Data size divided by bytes per second: 264600 / 88200 would be 3.0. The offsets hold only if
    // the data chunk follows a 16-byte format chunk directly.
    const double seconds = double(u32(40)) / u32(28);
    QVERIFY(seconds >= 2.0 && seconds <= 4.0);
}

// QImage loads without a GUI application, so no display is needed.
QTEST_GUILESS_MAIN(TestAssets)
#include "tst_assets.moc"
