// Opening media: the chooser flow with its fallback sound, reopening a stored path, and the
// sound-only check. The chooser is the real file dialog, answered by typing a path into it.
#include "StartedSession.h"

#include "main_window/TForm1.h"
#include "main_window/TForm2.h"
#include "toolkit/TApplication.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTest>

#include <memory>

using namespace apptest;

namespace {

// Text expected in the error window when a file isn't there. It is the program's own wording:
// storedPathAndFallbackFail sees it in both windows while lasterror() holds the device's different
// sentence.
const QString kMissingText = QStringLiteral(
    "I have a problem, Morpheus. And it came when I tried to open your file... It seems that "
    "the file no longer exists.");

// Ejects and answers the chooser with the given path; an empty string cancels it. The chooser
// opens and closes inside Click, so callers can check results on the next line.
void eject(ModalRecorder& recorder, const QString& choice)
{
    // Has to come before the click: the chooser is modal, and the test gets no turn to answer once
    // it is up.
    recorder.choose({choice});
    Form1->MediaPlayer1->Click(btEject);
}

// The filter labels as the chooser's list shows them.
QStringList shownFilters(QWidget* dialog)
{
    // fileTypeCombo is the object name inside Qt's own file dialog. If no such child exists, the
    // loop's null test makes this return an empty list, so the caller's comparison fails instead
    // of the test crashing.
    const auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    QStringList labels;
    for (int i = 0; combo && i < combo->count(); ++i)
        labels << combo->itemText(i);
    return labels;
}

} // namespace

// Two ways in are tested: eject(), which goes through the chooser, and letsopen(), which takes a
// path directly. Both may fall back to a substitute sound, but only a file opened through the
// chooser enters the recent list. Each test and each data row gets a fresh StartedSession, so
// counts such as PopupMenu1->Tag start from zero.
class TestOpening : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { m_session = std::make_unique<StartedSession>(); }
    // Ends the session before the next init(). Without this, the assignment there would build the
    // new session while the old one was still alive.
    void cleanup() { m_session.reset(); }

    void chosenFileOpens();
    void chooserAsLaidOut();
    void chooserRemembersTheLastFilter_data();
    void chooserRemembersTheLastFilter();
    void chosenFileFailsFallbackOpens();
    void chosenFileAndFallbackFail();
    void cancelChangesNothing();
    void choosingWhilePlayingStopsTheOldFile();
    void storedPathOpensWithoutTouchingTheList();
    void storedPathAndFallbackFail();
    void nameAndExtensionOfTheOpenedFile_data();
    void nameAndExtensionOfTheOpenedFile();
    void resetvideoSoundOnlyList_data();
    void resetvideoSoundOnlyList();

private:
    std::unique_ptr<StartedSession> m_session;
};

// The plain success path. Later tests check how far a failure, a cancel or a stored path departs
// from the values seen here.
void TestOpening::chosenFileOpens()
{
    const QString path = m_session->wav(QStringLiteral("dance.wav"));
    Form1->Gauge1->setProgress(200); // left over from an earlier file
    eject(m_session->recorder(), path);
    QCOMPARE(m_session->recorder().windows(), QStringList({"QFileDialog"}));
    QCOMPARE(Form1->Caption(), QStringLiteral("Bazzo Gorble's - dance.wav"));
    QCOMPARE(Application->Title(), QStringLiteral("Gorble's - dance.wav"));
    // 385 is the 384 of a player with nothing open plus 1 for play; stop and back don't respond
    // yet.
    QCOMPARE(Form1->MediaPlayer1->EnabledButtons(), 385);
    QVERIFY(Form1->MediaPlayer1->DeviceID() != 0);
    QVERIFY(Form1->MediaPlayer1->Mode() != mpPlaying); // nothing starts by itself
    QVERIFY(apptest::opening().openedok());
    QCOMPARE(apptest::opening().lastext(), QStringLiteral(".wav"));
    // Goes up by one for each file chosen and opened, so it matches the filled entries of
    // recentpaths().
    QCOMPARE(Form1->PopupMenu1->Tag, 1);
    QCOMPARE(apptest::recent().recentpaths()[0], path);
    QCOMPARE(Form1->Gauge1->Progress(), 0);
    QCOMPARE(Form1->Label2->Caption(), QStringLiteral("0%"));
    QVERIFY(Form1->Timer1->Enabled());
    QVERIFY(!Form1->videomode->Visible());
    // The next chooser starts on this file.
    QCOMPARE(Form1->OpenDialog1->FileName, path);
}

// The chooser's title, filters, options and default extension.
void TestOpening::chooserAsLaidOut()
{
    // The extension is upper case because the default suffix is "WAV". The test types the path
    // without its last four characters, and "tone" must become exactly "tone.WAV" to be found
    // where file names are case-sensitive.
    const QString path = m_session->wav(QStringLiteral("tone.WAV"));
    QCOMPARE(Form1->OpenDialog1->filterLabels(),
             QStringList({"All Supported Files", "Sound Files  (*.WAV, *.RAW, *.WMA)",
                          "Music Files  (*.MID, *.MP3, *.WMA)",
                          "Movie Files  (*.AVI, *.MOV, *.QTW)", "All Files        (*.*)"}));
    // Counts runs of the callback below. If the callback never ran, none of its checks would fail,
    // so the count is checked after the eject.
    int seen = 0;
    m_session->recorder().peekAt(QStringLiteral("QFileDialog"), [&seen](QWidget* window) {
        auto* dialog = static_cast<QFileDialog*>(window);
        ++seen;
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Bazzo Gorble's - Select A File"));
        const QStringList labels = Form1->OpenDialog1->filterLabels();
        QCOMPARE(shownFilters(dialog), labels);
        QCOMPARE(dialog->selectedNameFilter(), labels[0]);
        QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
        QCOMPARE(dialog->defaultSuffix(), QStringLiteral("WAV"));
    });
    // A name typed without extension gets the default one.
    eject(m_session->recorder(), path.chopped(4));
    // A failed QCOMPARE in the callback returns from the callback alone. The count is raised
    // before those checks, so this line tells only whether the chooser was seen.
    QCOMPARE(seen, 1);
    QCOMPARE(apptest::recent().recentpaths()[0], path);
    QCOMPARE(Form1->Caption(), QStringLiteral("Bazzo Gorble's - tone.WAV"));
}

// The filter the user picked when a file was last chosen comes up again, whichever it was.
void TestOpening::chooserRemembersTheLastFilter_data()
{
    // The column is zero-based and the row name one-based: row "filter 3" passes 2 and expects
    // FilterIndex 3.
    QTest::addColumn<int>("filter");
    for (int i = 0; i < 5; ++i)
        QTest::addRow("filter %d", i + 1) << i;
}

// Ejects twice. The first chooser gets a new filter and a file; the second is cancelled and serves
// only to show which filter it came up with.
void TestOpening::chooserRemembersTheLastFilter()
{
    QFETCH(int, filter);
    const QString path = m_session->wav(QStringLiteral("tone.wav"));
    QStringList selected;
    QStringList listed;
    // Runs for both choosers and notes the filter each starts with. Only on the first run is the
    // size 1, so the second chooser's filter is left alone.
    m_session->recorder().peekAt(QStringLiteral("QFileDialog"), [&](QWidget* window) {
        auto* dialog = static_cast<QFileDialog*>(window);
        selected << dialog->selectedNameFilter();
        if (selected.size() == 1) {
            // Picked in the chooser's filter list with the arrow keys, as a user would.
            auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            // The list starts on its first entry in a fresh session, so this many key presses land
            // on the wanted one. Row "filter 1" presses nothing and covers the untouched default.
            for (int i = 0; i < filter; ++i)
                QTest::keyClick(combo, Qt::Key_Down);
            // Read while the dialog is still open and after the key presses, so it holds the
            // patterns of the picked filter.
            listed << dialog->findChild<QFileSystemModel*>()->nameFilters();
        }
    });
    eject(m_session->recorder(), path);
    eject(m_session->recorder(), QString());
    // Guards the index below: selected[1] exists only if the second chooser really came up.
    QCOMPARE(selected.size(), 2);
    // FilterIndex counts from 1, whereas filterLabels() and filterPatterns() are indexed from 0.
    QCOMPARE(Form1->OpenDialog1->FilterIndex, filter + 1);
    QCOMPARE(selected[1], Form1->OpenDialog1->filterLabels()[filter]);
    // The list shows the files of the picked filter, whatever the case of their names.
    QStringList patterns;
    // "*.*" is expected as "*", because as a plain wildcard it would leave out names without a
    // dot.
    for (const QString& p : Form1->OpenDialog1->filterPatterns(filter))
        patterns << TOpenDialog::caseBlindPattern(p == QLatin1String("*.*") ? "*" : p);
    QCOMPARE(listed, patterns);
}

// A good file is opened first, then one the device can't play. The upper-case "first.WAV" matters:
// the fallback ends in ".wav", so lastext() shows which of the two it was taken from.
void TestOpening::chosenFileFailsFallbackOpens()
{
    const QString first = m_session->wav(QStringLiteral("first.WAV"));
    eject(m_session->recorder(), first);
    QCOMPARE(apptest::opening().lastext(), QStringLiteral(".WAV"));
    eject(m_session->recorder(), m_session->garbage(QStringLiteral("noise.mp3")));

    // One chooser per eject, then two error windows for the second file: one for the failure and
    // one more although the fallback opened.
    QCOMPARE(m_session->recorder().windows(),
             QStringList({"QFileDialog", "QFileDialog", "TForm5", "TForm5"}));
    const QStringList texts = m_session->recorder().errorTexts();
    // First the device's own text for the failure, then the text of the fallback's last,
    // successful command.
    QVERIFY(!apptest::opening().lasterror().isEmpty());
    // lasterror() keeps the text of the failed open, while the player's own Error() is already
    // back to 0 from opening the fallback.
    QCOMPARE(texts[0], apptest::opening().lasterror());
    QCOMPARE(Form1->MediaPlayer1->Error(), 0);
    QCOMPARE(texts[1], Form1->MediaPlayer1->ErrorMessage());
    QVERIFY(texts[0] != texts[1]);

    QCOMPARE(Form1->Caption(), QStringLiteral("Bazzo Gorble's - Bazzo Gorble.wav"));
    QCOMPARE(Application->Title(), QStringLiteral("Gorble's - Bazzo Gorble.wav"));
    QCOMPARE(Form1->MediaPlayer1->EnabledButtons(), 385);
    QVERIFY(Form1->MediaPlayer1->DeviceID() != 0);
    // False although a device is open: the flag is about the chosen file, not the fallback.
    QVERIFY(!apptest::opening().openedok());
    // The title now names the fallback, but the extension, the recent list and its count still
    // belong to the first file.
    QCOMPARE(apptest::opening().lastext(), QStringLiteral(".WAV"));
    QCOMPARE(Form1->PopupMenu1->Tag, 1);
    QCOMPARE(apptest::recent().recentpaths()[0], first);
    // Emptied by the failed choice, so the next chooser won't start on the unplayable file. A
    // cancel, by contrast, keeps the name.
    QVERIFY(Form1->OpenDialog1->FileName.isEmpty());
}

// With no device left, the title, the extension and the buttons stay as the first file left them.
// Playing it first gives the buttons a value, 388, that differs from the 385 of a fresh open.
void TestOpening::chosenFileAndFallbackFail()
{
    eject(m_session->recorder(), m_session->wav(QStringLiteral("first.wav")));
    Form1->MediaPlayer1->Click(btPlay);
    QCOMPARE(Form1->MediaPlayer1->EnabledButtons(), 388);
    // path() only names a file where wav() would write one, so this fallback can't be opened.
    apptest::opening().setfallbacksound(m_session->path(QStringLiteral("empty/Bazzo Gorble.wav")));

    eject(m_session->recorder(), m_session->garbage(QStringLiteral("noise.mp3")));
    QCOMPARE(m_session->recorder().windows(),
             QStringList({"QFileDialog", "QFileDialog", "TForm5", "TForm5"}));
    QCOMPARE(m_session->recorder().errorTexts()[1], kMissingText);
    // The chosen file exists but is unplayable, so its window must not claim that it is missing.
    QVERIFY(m_session->recorder().errorTexts()[0] != kMissingText);
    QCOMPARE(Form1->MediaPlayer1->DeviceID(), 0);
    QVERIFY(Form1->MediaPlayer1->Mode() != mpPlaying);
    QCOMPARE(Form1->Caption(), QStringLiteral("Bazzo Gorble's - first.wav"));
    QCOMPARE(Application->Title(), QStringLiteral("Gorble's - first.wav"));
    QCOMPARE(Form1->MediaPlayer1->EnabledButtons(), 388);
    QVERIFY(!apptest::opening().openedok());
    QCOMPARE(Form1->PopupMenu1->Tag, 1);
    QCOMPARE(apptest::opening().lastext(), QStringLiteral(".wav"));
}

// Playback, title, list and file name must all survive a cancel. The tone lasts 5 seconds so that
// it is still playing at the last check.
void TestOpening::cancelChangesNothing()
{
    const QString path = m_session->wav(QStringLiteral("long.wav"), 5000);
    eject(m_session->recorder(), path);
    Form1->MediaPlayer1->Click(btPlay);
    QCOMPARE(Form1->MediaPlayer1->Mode(), mpPlaying);

    eject(m_session->recorder(), QString());
    QCOMPARE(m_session->recorder().windows(), QStringList({"QFileDialog", "QFileDialog"}));
    QCOMPARE(Form1->MediaPlayer1->Mode(), mpPlaying);
    QCOMPARE(Form1->MediaPlayer1->EnabledButtons(), 388);
    QCOMPARE(Form1->Caption(), QStringLiteral("Bazzo Gorble's - long.wav"));
    // The one thing a cancel does change: the flag was true after the first eject and now reports
    // that this eject opened nothing.
    QVERIFY(!apptest::opening().openedok());
    QCOMPARE(Form1->PopupMenu1->Tag, 1);
    QCOMPARE(Form1->OpenDialog1->FileName, path);
}

void TestOpening::choosingWhilePlayingStopsTheOldFile()
{
    eject(m_session->recorder(), m_session->wav(QStringLiteral("a.wav"), 5000));
    Form1->MediaPlayer1->Click(btPlay);
    // Position must have left 0 first; otherwise the check for 0 below could pass without the new
    // file having replaced the old one. The 10000 ms are a limit, not a fixed delay.
    QVERIFY(QTest::qWaitFor([] { return Form1->MediaPlayer1->Position() > 0; }, 10000));

    eject(m_session->recorder(), m_session->wav(QStringLiteral("b.wav"), 5000));
    QCOMPARE(Form1->Caption(), QStringLiteral("Bazzo Gorble's - b.wav"));
    QCOMPARE(Form1->MediaPlayer1->Mode(), mpStopped);
    QCOMPARE(Form1->MediaPlayer1->Position(), 0);
    QCOMPARE(Form1->MediaPlayer1->EnabledButtons(), 385);
    QCOMPARE(Form1->PopupMenu1->Tag, 2);
}

// One file goes through the chooser and one through letsopen(). The title, buttons and extension
// follow the second; the list stays at its single entry.
void TestOpening::storedPathOpensWithoutTouchingTheList()
{
    eject(m_session->recorder(), m_session->wav(QStringLiteral("chosen.wav")));
    QVERIFY(apptest::opening().openedok());
    // The inner ".MID" checks that the extension is taken from the last dot.
    apptest::opening().letsopen(m_session->wav(QStringLiteral("again.MID.wav")),
                                Form1->MediaPlayer1);
    QCOMPARE(m_session->recorder().windows(), QStringList({"QFileDialog"}));
    QCOMPARE(Form1->Caption(), QStringLiteral("Bazzo Gorble's - again.MID.wav"));
    QCOMPARE(Application->Title(), QStringLiteral("Gorble's - again.MID.wav"));
    QCOMPARE(Form1->MediaPlayer1->EnabledButtons(), 385);
    QCOMPARE(apptest::opening().lastext(), QStringLiteral(".wav"));
    QVERIFY(apptest::opening().openedok());
    QCOMPARE(Form1->PopupMenu1->Tag, 1);
    QVERIFY(apptest::recent().recentpaths()[1].isEmpty());
}

// Nothing was open before, so everything must still look as it does at startup: the plain title,
// buttons at 384, the timer off and no extension.
void TestOpening::storedPathAndFallbackFail()
{
    apptest::opening().setfallbacksound(m_session->path(QStringLiteral("empty/Bazzo Gorble.wav")));
    const QString gone = m_session->path(QStringLiteral("gone.wav"));
    apptest::opening().letsopen(gone, Form1->MediaPlayer1);
    QCOMPARE(m_session->recorder().errorTexts(), QStringList({kMissingText, kMissingText}));
    QCOMPARE(apptest::opening().lasterror(),
             QStringLiteral("Cannot find the specified file.  Make sure the path and "
                            "filename are correct."));
    QCOMPARE(Form1->Caption(), QStringLiteral("Bazzo Gorble's Media Player"));
    QCOMPARE(Application->Title(), kTitle);
    QCOMPARE(Form1->MediaPlayer1->EnabledButtons(), 384);
    QVERIFY(!Form1->Timer1->Enabled());
    QVERIFY(apptest::opening().lastext().isEmpty());
}

// Each row gives a file below the session's folder, the name expected in the title and the
// extension expected from lastext(). For "take.2/tone" the only dot is in the folder, so the
// extension is empty.
void TestOpening::nameAndExtensionOfTheOpenedFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("ext");
    QTest::newRow("lower case") << "tone.wav"
                                << "tone.wav"
                                << ".wav";
    QTest::newRow("upper case kept") << "Tone.WAV"
                                     << "Tone.WAV"
                                     << ".WAV";
    QTest::newRow("last dot counts") << "tone.mid.wav"
                                     << "tone.mid.wav"
                                     << ".wav";
    QTest::newRow("dot in the folder only") << "take.2/tone"
                                            << "tone"
                                            << "";
    QTest::newRow("name of a dot and a word") << "take.2/.wav"
                                              << ".wav"
                                              << ".wav";
    QTest::newRow("blanks kept") << "my song .wav"
                                 << "my song .wav"
                                 << ".wav";
}

// Opened from a stored path, any file is titled by its name, and its extension is kept.
void TestOpening::nameAndExtensionOfTheOpenedFile()
{
    QFETCH(QString, file);
    QFETCH(QString, name);
    QFETCH(QString, ext);
    // An extension from before, so that the open is seen to replace it.
    QVERIFY(apptest::opening().letsopen(m_session->wav(QStringLiteral("before.old")),
                                        Form1->MediaPlayer1));
    QCOMPARE(apptest::opening().lastext(), QStringLiteral(".old"));
    apptest::opening().letsopen(m_session->wav(file), Form1->MediaPlayer1);
    // An error window here would mean that the file failed and the fallback was tried, so the
    // title would not be that of the row's file.
    QVERIFY(m_session->recorder().showings().isEmpty());
    QCOMPARE(Form1->Caption(), QStringLiteral("Bazzo Gorble's - ") + name);
    QCOMPARE(Application->Title(), QStringLiteral("Gorble's - ") + name);
    QCOMPARE(apptest::opening().lastext(), ext);
}

// Only all-upper and all-lower spellings with the leading dot count as sound-only. Mixed case such
// as ".Mp3", a missing dot, a trailing blank and the empty string don't match.
void TestOpening::resetvideoSoundOnlyList_data()
{
    QTest::addColumn<QString>("ext");
    QTest::addColumn<bool>("soundonly");
    for (const char* ext : {".MP3", ".WAV", ".MID", ".WMA", ".mp3", ".wav", ".mid", ".wma"})
        QTest::newRow(ext) << QString::fromLatin1(ext) << true;
    for (const char* ext : {".Mp3", ".wAV", ".avi", ".raw", ".RAW", "mp3", ".mp3 ", ""})
        QTest::newRow(*ext ? ext : "empty") << QString::fromLatin1(ext) << false;
}

// Runs the check twice, from hidden and from shown, since a single start couldn't tell "hides"
// from "leaves alone".
void TestOpening::resetvideoSoundOnlyList()
{
    QFETCH(QString, ext);
    QFETCH(bool, soundonly);
    // Nothing is ever shown by the check...
    Form1->videomode->setVisible_(false);
    apptest::opening().resetvideo(ext);
    QVERIFY(!Form2->isVisible());
    QVERIFY(!Form1->videomode->Visible());
    // ...and a sound-only extension hides both.
    Form2->Show();
    Form1->videomode->setVisible_(true);
    apptest::opening().resetvideo(ext);
    // For ".wav" both must be gone; for ".Mp3" or ".avi" both must still be showing.
    QCOMPARE(Form2->isVisible(), !soundonly);
    QCOMPARE(Form1->videomode->Visible(), !soundonly);
}

QTEST_MAIN(TestOpening)
#include "tst_opening.moc"
