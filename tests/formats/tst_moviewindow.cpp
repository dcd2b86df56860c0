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
#include <QTemporaryDir>
#include <QTest>

using corpus::Kind;

namespace {

constexpr QSize kMovieSize(160, 120); // the corpus's pictures

int visibleMovieWindows(const QStringList& fileNames)
{
    int count = 0;
    for (const QString& name : fileNames) {
        const QWidget* window = probe::movieWindow(name);
        count += window && window->isVisible() ? 1 : 0;
    }
    return count;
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
        QPointer<QWidget> window = probe::movieWindow(name);
        QVERIFY2(window, "no window for the movie");
        QVERIFY(window->isVisible());
        QCOMPARE(window->size(), kMovieSize);

        const QImage picture = probe::shownPicture(window);
        player.Stop();
        QCOMPARE(picture.size(), kMovieSize);
        // The test picture has colour bars: a black or one-colour window shows nothing.
        const int colours = probe::colourCount(picture);
        QVERIFY2(colours >= 4, qPrintable(QString::number(colours)));

        // The window goes from the screen with the click; it is deleted once its pipeline
        // has ended (the sink may draw into it until then), which the close bounds for the
        // UI thread and a loaded machine (the sanitizer build on two cores) may take longer
        // than a moment over.
        player.Close();
        QVERIFY2(!window || !window->isVisible(), "the movie window stays on the screen");
        QTRY_VERIFY2_WITH_TIMEOUT(!window, "the movie window outlived its device", 10000);
    }

    void anotherFileTakesTheWindowAway()
    {
        TMediaPlayer player;
        player.setDeviceOptions(m_options);
        QVERIFY(probe::openFailure(player, m_avi).isEmpty());
        player.Play();
        probe::pump(200);
        QPointer<QWidget> first = probe::movieWindow(QFileInfo(m_avi).fileName());
        QVERIFY(first);

        QVERIFY(probe::openFailure(player, m_mov).isEmpty());
        QVERIFY2(!first || !first->isVisible(), "the first movie's window stays on the screen");
        QTRY_VERIFY2_WITH_TIMEOUT(!first, "the first movie's window stayed", 10000);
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
        QVERIFY(!probe::movieWindow(QFileInfo(m_wav).fileName()));
        player.Stop();
    }
};

QTEST_MAIN(TestMovieWindow)
#include "tst_moviewindow.moc"
