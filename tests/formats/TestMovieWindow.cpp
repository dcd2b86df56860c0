// A movie shows its picture in the player's own window, sized to the movie, while it plays; the
// window goes when the device closes or another file opens, and a sound file gets none. Needs
// a real X server (with_xvfb.sh starts one), since only there does the video sink draw.
#include "FormatCorpus.h"
#include "MediaFixtures.h"
#include "PlayerProbe.h"
#include "media/TMediaPlayer.h"

#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QScreen>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using corpus::Kind;

namespace {

constexpr QSize kMovieSize(160, 120); // the corpus's pictures

// The movie window is a top-level window titled with the file's name.
QWidget* movieWindow(const QString& fileName)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->windowTitle() == fileName)
            return widget;
    }
    return nullptr;
}

int visibleMovieWindows(const QStringList& fileNames)
{
    int count = 0;
    for (const QString& name : fileNames) {
        const QWidget* window = movieWindow(name);
        count += window && window->isVisible() ? 1 : 0;
    }
    return count;
}

// What X shows in the window: the sink draws there, past Qt, so Qt's own grab cannot see it.
QImage shownPicture(QWidget* window)
{
    return window->screen()->grabWindow(window->winId()).toImage();
}

int colourCount(const QImage& image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 4) {
        for (int x = 0; x < image.width(); x += 4)
            colours.insert(image.pixel(x, y) & 0xFFFFFF);
    }
    return int(colours.size());
}

} // namespace

class TestMovieWindow : public QObject {
    Q_OBJECT

private:
    MciOptions m_options;
    QTemporaryDir m_dir;
    QString m_avi;
    QString m_mov;
    QString m_wav;

private Q_SLOTS:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server: run through with_xvfb.sh");
        QVERIFY(m_dir.isValid());
        m_avi = m_dir.filePath(QStringLiteral("film one.avi"));
        m_mov = m_dir.filePath(QStringLiteral("film two.MOV"));
        m_wav = m_dir.filePath(QStringLiteral("tone.wav"));
        QVERIFY(corpus::make(Kind::Avi, m_avi, 1500));
        QVERIFY(corpus::make(Kind::Mov, m_mov, 1500));
        QVERIFY(corpus::make(Kind::Wav, m_wav, 500));
    }

    // The pictures go where the device sends them for the platform; the sound is silenced.
    void init() { m_options = fixtures::silentSinks(true, {}); }

    void moviePlaysInItsOwnWindow_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("avi") << m_avi;
        QTest::newRow("mov") << m_mov;
    }

    void moviePlaysInItsOwnWindow()
    {
        QFETCH(QString, file);
        const QString name = QFileInfo(file).fileName();
        TMediaPlayer player;
        player.setDeviceOptions(m_options);
        const QString failure = probe::openFailure(player, file);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        player.Play();
        probe::pump(500);
        QPointer<QWidget> window = movieWindow(name);
        QVERIFY2(window, "no window for the movie");
        QVERIFY(window->isVisible());
        QCOMPARE(window->size(), kMovieSize);

        const QImage picture = shownPicture(window);
        player.Stop();
        QCOMPARE(picture.size(), kMovieSize);
        // The test picture has colour bars: a black or one-colour window shows nothing.
        QVERIFY2(colourCount(picture) >= 4, qPrintable(QString::number(colourCount(picture))));

        player.Close();
        probe::pump(50);
        QVERIFY2(!window, "the movie window outlived its device");
    }

    void anotherFileTakesTheWindowAway()
    {
        TMediaPlayer player;
        player.setDeviceOptions(m_options);
        QVERIFY(probe::openFailure(player, m_avi).isEmpty());
        player.Play();
        probe::pump(200);
        QPointer<QWidget> first = movieWindow(QFileInfo(m_avi).fileName());
        QVERIFY(first);

        QVERIFY(probe::openFailure(player, m_mov).isEmpty());
        probe::pump(50);
        QVERIFY2(!first, "the first movie's window stayed");
        player.Play();
        probe::pump(200);
        QCOMPARE(visibleMovieWindows({QFileInfo(m_mov).fileName()}), 1);

        // A sound file shows no window at all.
        QVERIFY(probe::openFailure(player, m_wav).isEmpty());
        player.Play();
        probe::pump(200);
        QCOMPARE(visibleMovieWindows({QFileInfo(m_avi).fileName(), QFileInfo(m_mov).fileName(),
                                      QFileInfo(m_wav).fileName()}),
                 0);
        // Nor is one made for it, hidden: a sound file opens no video output.
        QVERIFY(!movieWindow(QFileInfo(m_wav).fileName()));
        player.Stop();
    }
};

QTEST_MAIN(TestMovieWindow)
#include "TestMovieWindow.moc"
