// A movie shows the way up its file says and at its pixels' shape: a phone stores a movie taken
// upright as lying frames and a matrix in the picture track's header that turns them; a camcorder
// stores wide pixels and their aspect ratio. Each movie here is written by ffmpeg (H.264, HEVC as
// phones record it, 10-bit HEVC) with the matrix written into its header as a phone writes it;
// the window must take the turned, display-aspect size and show the picture turned. Runs under
// an X server of its own (with_xvfb.sh), where the video sink really draws.
#include "ForeignCorpus.h"
#include "PlayerProbe.h"
#include "media/TMediaPlayer.h"

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTransform>

#include <array>

namespace {

// The pictures: four quarters, each of its own colour, so that a turn and a mirror image each
// put a different colour in each corner.
constexpr std::array<QRgb, 4> kQuarters = {qRgb(255, 255, 0), qRgb(0, 255, 0), qRgb(255, 0, 0),
                                           qRgb(0, 0, 0)};
QImage quarters()
{
    QImage image(2, 2, QImage::Format_RGB32);
    image.setPixel(0, 0, kQuarters[0]);
    image.setPixel(1, 0, kQuarters[1]);
    image.setPixel(0, 1, kQuarters[2]);
    image.setPixel(1, 1, kQuarters[3]);
    return image;
}

// ffmpeg's picture of the quarters (yellow, green above red, black) with a tone, in a MOV.
QString recipe(QSize size, const QString& video, const QString& filters = {})
{
    return QStringLiteral(
               "ffmpeg -f lavfi -i \"color=c=black:s=%1x%2:r=25:d=3,geq=r='255*lt(X,W/2)'"
               ":g='255*lt(Y,H/2)':b=0%3\" -f lavfi -i sine=frequency=440:duration=3 %4 "
               "-c:a aac -shortest %5")
        .arg(size.width())
        .arg(size.height())
        .arg(filters, video, QStringLiteral("%1"));
}

const QString kH264 = QStringLiteral("-c:v libx264 -preset ultrafast -pix_fmt yuv420p");
const QString kHevc = QStringLiteral(
    "-c:v libx265 -preset ultrafast -tag:v hvc1 -x265-params log-level=error -pix_fmt yuv420p");
const QString kHevc10 = QStringLiteral("-c:v libx265 -preset ultrafast -tag:v hvc1 "
                                       "-x265-params log-level=error -pix_fmt yuv420p10le");

// The colour of the four that a shown pixel is nearest to.
QRgb nearestQuarter(QRgb pixel)
{
    QRgb best = kQuarters[0];
    int bestDistance = INT_MAX;
    for (QRgb colour : kQuarters) {
        const int dr = qRed(pixel) - qRed(colour);
        const int dg = qGreen(pixel) - qGreen(colour);
        const int db = qBlue(pixel) - qBlue(colour);
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = colour;
        }
    }
    return best;
}

// The colours in the middle of the shown picture's four quarters, as a 2 x 2 image.
QImage shownQuarters(const QImage& picture)
{
    QImage corners(2, 2, QImage::Format_RGB32);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 2; ++x) {
            const QRgb pixel = picture.pixel(picture.width() * (1 + 2 * x) / 4,
                                             picture.height() * (1 + 2 * y) / 4);
            corners.setPixel(x, y, nearestQuarter(pixel));
        }
    }
    return corners;
}

QString describe(const QImage& corners)
{
    QStringList names;
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 2; ++x) {
            const QRgb c = corners.pixel(x, y) & 0xFFFFFF;
            names << (c == (kQuarters[0] & 0xFFFFFF)   ? QStringLiteral("yellow")
                      : c == (kQuarters[1] & 0xFFFFFF) ? QStringLiteral("green")
                      : c == (kQuarters[2] & 0xFFFFFF) ? QStringLiteral("red")
                                                       : QStringLiteral("black"));
        }
    }
    return names.join(QLatin1Char(' '));
}

} // namespace

class TestTurnedMovies : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server: run through with_xvfb.sh");
        QVERIFY(m_dir.isValid());
    }

    void showsTheWayUpAtItsShape_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("recipe");
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QImage>("corners");

        const QSize phone(320, 180);
        const QImage upright = quarters();
        const QImage quarter = upright.transformed(QTransform().rotate(90));
        const QImage half = upright.transformed(QTransform().rotate(180));
        const QImage threeQuarters = upright.transformed(QTransform().rotate(270));
        const QImage mirrored = upright.transformed(QTransform().scale(-1, 1));
        const QImage upsideDown = upright.transformed(QTransform().scale(1, -1));
        struct Turn {
            const char* name;
            const char* matrix;
            QSize window;
            QImage corners;
        };
        const QList<Turn> turns = {
            {"rotate-90", "0 1 -1 0", phone.transposed(), quarter},
            {"rotate-180", "-1 0 0 -1", phone, half},
            {"rotate-270", "0 -1 1 0", phone.transposed(), threeQuarters},
            {"mirrored", "-1 0 0 1", phone, mirrored},
        };
        const QList<std::pair<const char*, QString>> codecs = {{"h264", kH264}, {"hevc", kHevc}};
        for (const auto& [codec, video] : codecs) {
            for (const Turn& turn : turns) {
                const QString name = QStringLiteral("%1-%2.mov").arg(codec, turn.name);
                QTest::newRow(qPrintable(name))
                    << name << QStringLiteral("turn %1 %2").arg(turn.matrix, recipe(phone, video))
                    << turn.window << turn.corners;
            }
        }
        QTest::newRow("hevc10-rotate-90")
            << QStringLiteral("hevc10-rotate-90.mov")
            << QStringLiteral("turn 0 1 -1 0 ") + recipe(phone, kHevc10) << phone.transposed()
            << quarter;
        QTest::newRow("h264-upside-down")
            << QStringLiteral("h264-upside-down.mov")
            << QStringLiteral("turn 1 0 0 -1 ") + recipe(phone, kH264) << phone << upsideDown;
        // Pixels twice as wide as tall: 360 x 240 stored shows 720 x 240.
        QTest::newRow("h264-wide-pixels")
            << QStringLiteral("h264-wide-pixels.mov")
            << recipe(QSize(360, 240), kH264, QStringLiteral(",setsar=2")) << QSize(720, 240)
            << upright;
        QTest::newRow("hevc-wide-pixels-rotate-90")
            << QStringLiteral("hevc-wide-pixels-rotate-90.mov")
            << QStringLiteral("turn 0 1 -1 0 ") +
                   recipe(QSize(180, 120), kHevc, QStringLiteral(",setsar=2"))
            << QSize(120, 360) << quarter;
    }

    void showsTheWayUpAtItsShape()
    {
        QFETCH(QString, name);
        QFETCH(QString, recipe);
        QFETCH(QSize, window);
        QFETCH(QImage, corners);
        QString error;
        const QString made = foreign::fileFor({name, recipe, 3000, true, false}, &error);
        QVERIFY2(!made.isEmpty(), qPrintable(error));
        // The window is titled with the file's name: one of this run's own.
        const QString path = m_dir.filePath(name);
        QFile::remove(path);
        QVERIFY(QFile::copy(made, path));

        TMediaPlayer player;
        player.setDeviceOptions(fixtures::silentSinks(true, {}));
        const QString failure = probe::openFailure(player, path);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY2(qAbs(player.Length() - 3000) < 200, qPrintable(QString::number(player.Length())));
        player.Play();
        probe::pump(500);
        QPointer<QWidget> shown = probe::movieWindow(name);
        QVERIFY2(shown, "no window for the movie");
        QCOMPARE(shown->size(), window);
        QCOMPARE(probe::shownPicture(shown).size(), window);
        // The pictures come as fast as the machine decodes them (the sanitizer build on two
        // cores draws its first ones seconds late): the window is read until it shows the
        // corners, or for 10 s.
        QImage seen;
        const auto showsCorners = [&] {
            seen = shownQuarters(probe::shownPicture(shown));
            return seen == corners;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(
            showsCorners(),
            qPrintable(
                QStringLiteral("shown %1, expected %2").arg(describe(seen), describe(corners))),
            10000);
        // Seeking keeps the picture turned: the first picture after the seek is drawn as well.
        player.Stop();
        player.seek(1000);
        player.Play();
        probe::pump(300);
        QVERIFY(player.Position() >= 1000);
        QTRY_VERIFY2_WITH_TIMEOUT(showsCorners(),
                                  qPrintable(QStringLiteral("after the seek: shown %1, expected %2")
                                                 .arg(describe(seen), describe(corners))),
                                  10000);
        player.Close();
    }
};

QTEST_MAIN(TestTurnedMovies)
#include "tst_turnedmovies.moc"
