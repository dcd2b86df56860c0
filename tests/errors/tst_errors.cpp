// The error windows: the text the error window works out from the device's error text, and
// the critical-error window that ends the program.
#include "MediaFixtures.h"
#include "StartedSession.h"

#include "errors/TForm5.h"
#include "errors/TForm7.h"
#include "main_window/TForm1.h"
#include "toolkit/TApplication.h"

#include <QTest>

#include <memory>

using namespace apptest;

namespace {

const QString kInitText = QStringLiteral("A problem occurred in initializing MCI.");
const QString kVirusText = QStringLiteral(
    "The file has probably been infected with a virus... Maybe you should find... the cure.");
// The two blanks after "file." count: the data rows below turn this text into a near miss by
// taking one away.
const QString kNotFoundText = QStringLiteral(
    "Cannot find the specified file.  Make sure the path and filename are correct.");
const QString kMissingText = QStringLiteral(
    "I have a problem, Morpheus. And it came when I tried to open your file... It seems that "
    "the file no longer exists.");

} // namespace

// Each test makes an open fail, then compares what the session's recorder noted (windows in order,
// texts shown) with the text kept by the opening code.
class TestErrors : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs this before every data row as well, so the exact window lists compared below
    // hold nothing from an earlier row.
    void init() { m_session = std::make_unique<StartedSession>(); }
    // Ends the old session before the next init(); otherwise the assignment there would build a
    // second session while the first still lives.
    void cleanup() { m_session.reset(); }

    void errorWindowText_data();
    void errorWindowText();
    void missingFileForReal();
    void criticalWindowEndsTheProgram();

private:
    std::unique_ptr<StartedSession> m_session;
};

void TestErrors::errorWindowText_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("devicetext"); // empty: the code's own text
    QTest::addColumn<QString>("shown");
    // Works on a copy. Only "file.  Make" matches and becomes "file. Make"; the closing full stop
    // has no blanks after it.
    const QString oneBlank = QString(kNotFoundText).replace(QStringLiteral(".  "), ". ");
    const QString other = QStringLiteral("The file is damaged and cannot be played.");
    QTest::newRow("init failure replaced") << 900 << kInitText << kVirusText;
    QTest::newRow("file not found replaced") << 900 << kNotFoundText << kMissingText;
    // From here on come near misses: the replacement needs the whole text to match exactly, so
    // these must be shown unchanged.
    QTest::newRow("init failure, other case") << 900 << kInitText.toLower() << kInitText.toLower();
    QTest::newRow("init failure, no full stop")
        << 900 << kInitText.chopped(1) << kInitText.chopped(1);
    QTest::newRow("not found, one blank") << 900 << oneBlank << oneBlank;
    QTest::newRow("not found, other case")
        << 900 << kNotFoundText.toUpper() << kNotFoundText.toUpper();
    QTest::newRow("not found, trailing blank")
        << 900 << kNotFoundText + QLatin1Char(' ') << kNotFoundText + QLatin1Char(' ');
    QTest::newRow("any other text") << 900 << other << other;
    QTest::newRow("code without a text")
        << 4711 << QString() << QStringLiteral("Unknown error code");
}

// The device's text comes from a failed open, as the opening flow meets it.
void TestErrors::errorWindowText()
{
    QFETCH(int, code);
    QFETCH(QString, devicetext);
    QFETCH(QString, shown);
    // Must come before the open. The file itself is fine, so the failure comes from the code and
    // text set here.
    fixtures::failNextCommand(*Form1->MediaPlayer1, code, devicetext);
    QVERIFY(!apptest::opening().tryopen(m_session->wav(QStringLiteral("fine.wav")),
                                        Form1->MediaPlayer1));
    QCOMPARE(m_session->recorder().windows(), QStringList({"TForm5"}));
    QCOMPARE(m_session->recorder().errorTexts(), QStringList({shown}));
    // The stored text stays the device's own even when the window shows a replacement: kInitText
    // here against kVirusText on screen. With code 4711 both are "Unknown error code".
    QCOMPARE(apptest::opening().lasterror(), devicetext.isEmpty() ? shown : devicetext);
    // The text stays until the window works it out again.
    QCOMPARE(Form5->Label3->Caption(), shown);
    QVERIFY(!Form5->isVisible());
}

void TestErrors::missingFileForReal()
{
    // No failure is set up here, so this ties kNotFoundText to the device's real wording; if that
    // changed, the replacement would no longer match.
    QVERIFY(!apptest::opening().tryopen(m_session->path(QStringLiteral("nowhere.wav")),
                                        Form1->MediaPlayer1));
    QCOMPARE(apptest::opening().lasterror(), kNotFoundText);
    QCOMPARE(m_session->recorder().errorTexts(), QStringList({kMissingText}));
}

// Its OK ends the application: the error window that follows, and the one after the fallback
// sound, end by themselves without anyone pressing their button.
void TestErrors::criticalWindowEndsTheProgram()
{
    QVERIFY(!(Form7->windowFlags() & Qt::WindowCloseButtonHint));
    fixtures::failNextCommand(*Form1->MediaPlayer1, 900, QStringLiteral("No MCI device open"));
    apptest::opening().letsopen(m_session->wav(QStringLiteral("fine.wav")), Form1->MediaPlayer1);
    QCOMPARE(m_session->recorder().windows(), QStringList({"TForm7", "TForm5", "TForm5"}));
    // Showings are in the same order as the window names above: 0 is TForm7, 1 and 2 are TForm5.
    QVERIFY(m_session->recorder().showings()[0].answered);
    QVERIFY(!m_session->recorder().showings()[1].answered);
    QVERIFY(!m_session->recorder().showings()[2].answered);
    QCOMPARE(m_session->recorder().errorTexts()[0], QStringLiteral("No MCI device open"));
    QVERIFY(Application->Terminated());
    // The results tell the two endings apart: mrOk from the pressed button, mrCancel for a window
    // that closed unanswered.
    QCOMPARE(Form7->ModalResult(), mrOk);
    QCOMPARE(Form5->ModalResult(), mrCancel);
    QVERIFY(!Form5->isVisible());
    QVERIFY(!Form7->isVisible());
}

QTEST_MAIN(TestErrors)
#include "tst_errors.moc"
