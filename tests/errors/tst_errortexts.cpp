// Every text that the error window can show fits whole in its 129 x 73 box: the window's two
// replacement texts and each text of the media device, ours included. A line cut at the box's
// bottom edge leaves its upper part in the box's last rows; a whole text leaves them dark. The
// device's texts come from their one table.
#include "AppSession.h"

#include "errors/TForm5.h"
#include "media/base/MciResults.h"

#include <QImage>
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

QStringList everyText()
{
    QStringList texts = {
        // The error window's own replacement texts.
        "The file has probably been infected with a virus... Maybe you should find... the cure.",
        "I have a problem, Morpheus. And it came when I tried to open your file... It seems that "
        "the file no longer exists.",
        "No MCI device open",
        // The device's texts that name what is missing.
        MciResults::text(MciResults::of(Failure::NoSoundfont)),
        MciResults::text(
            MciResults::of(Failure::MissingDecoder, QStringLiteral("MPEG-4 AAC decoder"))),
    };
    for (int code = 0; code < 1024; ++code) {
        const QString text = MciResults::text(code);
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
