// Every text that the error window can show fits whole in its 129 x 73 box: the window's two
// replacement texts and each text of the media device, ours included. A line cut at the box's
// bottom edge leaves its upper part in the box's last rows; a whole text leaves them dark. The
// device's texts come from the device: its table, the text that names a missing decoder, and
// the one of a real MIDI open on a machine without a soundfont (the test runs with
// XDG_DATA_DIRS naming a folder without one).
#include "AppSession.h"
#include "FormatCorpus.h"
#include "MediaFixtures.h"

#include "errors/TForm5.h"
#include "media/TMediaPlayer.h"
#include "media/device/MciErrors.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace apptest;

namespace {

// Near-white pixels of a picture's rows [top, bottom) inside the columns of the box.
int whitePixels(const QImage& image, const QRect& box, int top, int bottom)
{
    int count = 0;
    for (int y = box.top() + top; y < box.top() + bottom; ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            count += c.red() > 200 && c.green() > 200 && c.blue() > 200;
        }
    }
    return count;
}

// What the device says when a MIDI file finds no soundfont to play with.
QString soundfontText()
{
    QTemporaryDir dir;
    const QString song = dir.filePath(QStringLiteral("song.mid"));
    if (!corpus::make(corpus::Kind::Mid, song, 500))
        return {};
    TMediaPlayer player;
    player.setDeviceOptions(fixtures::silentSinks());
    return fixtures::openFailure(player, song);
}

QStringList everyText()
{
    QStringList texts = {
        // The error window's own replacement texts.
        "The file has probably been infected with a virus... Maybe you should find... the cure.",
        "I have a problem, Morpheus. And it came when I tried to open your file... It seems that "
        "the file no longer exists.",
        // The device's texts that name what is missing.
        soundfontText(),
        MciErrors::missingDecoderText(QStringLiteral("MPEG-4 AAC decoder")),
        "No MCI device open",
    };
    for (int code = 0; code < 1024; ++code) {
        const QString text = MciErrors::text(code);
        if (!texts.contains(text))
            texts << text;
    }
    return texts;
}

} // namespace

class TestErrorTexts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { m_session = std::make_unique<AppSession>(); }
    void cleanup() { m_session.reset(); }

    void everyTextFitsWhole_data();
    void everyTextFitsWhole();

private:
    std::unique_ptr<AppSession> m_session;
};

void TestErrorTexts::everyTextFitsWhole_data()
{
    QTest::addColumn<QString>("text");
    const QStringList texts = everyText();
    QVERIFY2(texts[2].contains(QStringLiteral("soundfont")), qPrintable(texts[2]));
    for (const QString& text : texts)
        QTest::newRow(qPrintable(text.left(40))) << text;
}

void TestErrorTexts::everyTextFitsWhole()
{
    QFETCH(QString, text);
    const QRect box = Form5->Label3->geometry();
    QCOMPARE(box, QRect(184, 32, 129, 73));
    Form5->Label3->setCaption(text);
    const QImage shot = Form5->grab().toImage();
    QVERIFY2(whitePixels(shot, box, 0, box.height()) > 40, "no text drawn");
    QCOMPARE(whitePixels(shot, box, box.height() - 5, box.height()), 0);
}

QTEST_MAIN(TestErrorTexts)
#include "tst_errortexts.moc"
