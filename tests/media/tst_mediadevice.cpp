// The player's device on short WAV tones: open, play, stop, rewind, the end of a file, and
// which operations replace the result code.
#include "MediaFixtures.h"
#include "media/EMCIDeviceError.h"
#include "media/TMediaPlayer.h"

#include <QTest>

#include <functional>
#include <map>

namespace {
// The text that goes with result code 0; it is compared word for word.
const QString kSuccess = QStringLiteral("The specified command was carried out.");
const QString kNoDevice = QStringLiteral("No MCI device open");
// Long enough that a test can wait for position 200 and still stop the tone well before its end,
// and short enough to play right through in the tests that need the end.
constexpr int kToneMs = 1000;
} // namespace

// Each test makes its own player and gives it the sink options before it opens anything, so no
// device or result code passes from one test to the next. What they share is the tone file,
// written once, and the options, set afresh before each test.
class TestMediaDevice : public QObject {
    Q_OBJECT

private:
    // A test may change these for itself, since init() puts them back before the next test or data
    // row.
    MciOptions m_options;
    // Holds every file the tests write and removes them when the test object goes.
    QTemporaryDir m_dir;
    QString m_tone;

    // Also used on a player that already has a device open; the open then replaces that device.
    void openTone(TMediaPlayer& player)
    {
        player.FileName = m_tone;
        player.Open();
    }

private Q_SLOTS:
    // Qt Test runs this once before the tests and runs none of them if it fails, so they can rely
    // on the tone being there.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_tone = m_dir.filePath(QStringLiteral("tone.wav"));
        QVERIFY(fixtures::writeWav(m_tone, kToneMs));
    }

    void init() { m_options = fixtures::silentSinks(); }

    void openLeavesDeviceStoppedAtStart()
    {
        TMediaPlayer player;
        player.setDeviceOptions(m_options);
        QCOMPARE(player.DeviceID(), 0);
        openTone(player);
        QVERIFY(player.DeviceID() != 0);
        QCOMPARE(player.Mode(), mpStopped);
        QCOMPARE(player.Position(), 0);
        // The length may be off by 20 ms either way: 980 to 1020 passes.
        QVERIFY(qAbs(player.Length() - kToneMs) <= 20);
        QCOMPARE(player.Error(), 0);
        QCOMPARE(player.ErrorMessage(), kSuccess);
    }

    // A Play that began again at the start would report a position below the 200 or more at which
    // the tone was stopped.
    void stopKeepsPositionAndPlayResumesThere()
    {
        TMediaPlayer player;
        player.setDeviceOptions(m_options);
        openTone(player);
        player.Play();
        QCOMPARE(player.Mode(), mpPlaying);
        // The wait runs the event loop while it polls, and the position moves on in the meantime.
        QTRY_VERIFY_WITH_TIMEOUT(player.Position() >= 200, 3000);
        player.Stop();
        QCOMPARE(player.Mode(), mpStopped);
        const int stoppedAt = player.Position();
        // The upper bound shows that Stop came in mid-tone; at the end the position would be the
        // length, and the resuming below would prove nothing.
        QVERIFY(stoppedAt >= 200 && stoppedAt < kToneMs);
        player.Play();
        QVERIFY(player.Position() >= stoppedAt);
        player.Stop();
    }

    void rewindGoesToStartWhilePlaying()
    {
        TMediaPlayer player;
        player.setDeviceOptions(m_options);
        openTone(player);
        player.Play();
        QTRY_VERIFY_WITH_TIMEOUT(player.Position() >= 200, 3000);
        player.Rewind();
        QCOMPARE(player.Mode(), mpStopped);
        QCOMPARE(player.Position(), 0);
    }

    // The device goes to mpStopped by itself at the end, with no Stop call, and its position is
    // then exactly the length. A Play from there starts over, with AutoRewind left as the player
    // sets it.
    void endLeavesDeviceStoppedAtItsEndAndPlayRewinds()
    {
        TMediaPlayer player;
        player.setDeviceOptions(m_options);
        openTone(player);
        player.Play();
        QTRY_COMPARE_WITH_TIMEOUT(player.Mode(), mpStopped, 5000);
        QCOMPARE(player.Position(), player.Length());
        player.Play();
        QCOMPARE(player.Mode(), mpPlaying);
        // Tells a rewound tone from one still at its end: the first reads near 0, the second near
        // 1000, and the limit is 500.
        QVERIFY(player.Position() < kToneMs / 2);
        player.Stop();
    }

    void playAtEndWithoutAutoRewindStaysAtEnd()
    {
        // Sinks that do not keep time run through the tone without waiting for the clock.
        m_options = fixtures::silentSinks(false);
        TMediaPlayer player;
        player.setDeviceOptions(m_options);
        player.AutoRewind = false;
        openTone(player);
        player.Play();
        QTRY_COMPARE_WITH_TIMEOUT(player.Mode(), mpStopped, 5000);
        player.Play();
        // The mode is not checked, because a Play with nothing left to play may have ended
        // already.
        QVERIFY(player.Position() >= player.Length() - 50);
    }

    // Each operation name is a key of the map in the test below; a name missing there would make
    // at() throw.
    void commandsReplaceTheResultCode_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("replaces");
        QTest::newRow("mode query") << "mode" << true;
        QTest::newRow("position query") << "position" << true;
        QTest::newRow("length query") << "length" << true;
        QTest::newRow("stop") << "stop" << true;
        QTest::newRow("play") << "play" << true;
        QTest::newRow("open") << "open" << true;
        QTest::newRow("rewind") << "rewind" << false;
        QTest::newRow("file name") << "filename" << false;
        QTest::newRow("wait flag") << "wait" << false;
        QTest::newRow("enabled set") << "enabled" << false;
        QTest::newRow("error text") << "text" << false;
    }

    // Leaves code 4242 behind, runs one operation that succeeds, and looks at the code again: 0
    // means that the operation wrote its own result, 4242 that it left the code alone.
    void commandsReplaceTheResultCode()
    {
        QFETCH(QString, operation);
        QFETCH(bool, replaces);
        const std::map<QString, std::function<void(TMediaPlayer&)>> operations{
            {"mode", [](TMediaPlayer& p) { p.Mode(); }},
            {"position", [](TMediaPlayer& p) { p.Position(); }},
            {"length", [](TMediaPlayer& p) { p.Length(); }},
            {"stop", [](TMediaPlayer& p) { p.Stop(); }},
            {"play", [](TMediaPlayer& p) { p.Play(); }},
            {"open", [](TMediaPlayer& p) { p.Open(); }},
            {"rewind", [](TMediaPlayer& p) { p.Rewind(); }},
            {"filename", [](TMediaPlayer& p) { p.FileName = QStringLiteral("/nowhere.wav"); }},
            {"wait", [](TMediaPlayer& p) { p.Wait = true; }},
            {"enabled", [](TMediaPlayer& p) { p.setEnabledButtons(384); }},
            {"text", [](TMediaPlayer& p) { p.ErrorMessage(); }},
        };
        TMediaPlayer player;
        player.setDeviceOptions(m_options);
        openTone(player);
        // A scripted failure of a query leaves a code that has no text.
        fixtures::failNextCommand(player, 4242);
        // This query uses up the scripted failure. It raises nothing and only stores the code, so
        // the operation below runs unhindered.
        player.Mode();
        QCOMPARE(player.Error(), 4242);
        QCOMPARE(player.ErrorMessage(), QStringLiteral("Unknown error code"));
        operations.at(operation)(player);
        QCOMPARE(player.Error(), replaces ? 0 : 4242);
    }

    // The failed open also costs the player the device it had: the tone was open before, and
    // DeviceID is 0 after.
    void scriptedFailureOfOpenRaisesItsText()
    {
        TMediaPlayer player;
        player.setDeviceOptions(m_options);
        openTone(player);
        fixtures::failNextCommand(player, 300, QStringLiteral("The device is out of sorts."));
        try {
            player.Open();
            QFAIL("the open should have failed");
        } catch (const EMCIDeviceError& e) {
            QCOMPARE(e.Message, QStringLiteral("The device is out of sorts."));
        }
        QCOMPARE(player.Error(), 300);
        QCOMPARE(player.DeviceID(), 0);
    }

    void operationsNeedingADeviceRaiseWithoutOne_data()
    {
        QTest::addColumn<QString>("operation");
        for (const char* name : {"stop", "play", "rewind", "length", "pause", "back", "seek"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    // The scripted failure is a probe: if an operation sent its command without a device, 4242 or
    // its text would show up instead of the "no device" message.
    void operationsNeedingADeviceRaiseWithoutOne()
    {
        QFETCH(QString, operation);
        const std::map<QString, std::function<void(TMediaPlayer&)>> operations{
            {"stop", [](TMediaPlayer& p) { p.Stop(); }},
            {"play", [](TMediaPlayer& p) { p.Play(); }},
            {"rewind", [](TMediaPlayer& p) { p.Rewind(); }},
            {"length", [](TMediaPlayer& p) { p.Length(); }},
            {"pause", [](TMediaPlayer& p) { p.Pause(); }},
            {"back", [](TMediaPlayer& p) { p.Back(); }},
            {"seek", [](TMediaPlayer& p) { p.seek(100); }},
        };
        TMediaPlayer player;
        player.setDeviceOptions(m_options);
        openTone(player);
        player.Close();
        QCOMPARE(player.DeviceID(), 0);
        fixtures::failNextCommand(player, 4242);
        player.Mode(); // no device: nothing is sent, so the script stays armed
        player.Position();
        // Still 0, so neither query reached the scripted failure.
        QCOMPARE(player.Error(), 0);
        try {
            operations.at(operation)(player);
            QFAIL("the operation should have raised");
        } catch (const EMCIDeviceError& e) {
            QCOMPARE(e.Message, kNoDevice);
        }
        QCOMPARE(player.Mode(), mpNotReady);
        QCOMPARE(player.Position(), 0);
        // Raising for want of a device leaves the result code as it was.
        QCOMPARE(player.Error(), 0);
    }

    // Every chain moves: playbin (WAV, MP3, a movie, MIDI) and the headerless samples of a
    // RAW file. The mode stays; beyond the length is the length; nothing open, nothing seeks.
    void positionSetterMovesEveryChain_data()
    {
        QTest::addColumn<QString>("name");
        for (const char* name : {"tone.wav", "tone.raw", "tone.mp3", "card.avi", "note.mid"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void positionSetterMovesEveryChain()
    {
        QFETCH(QString, name);
        const QString path = m_dir.filePath(name);
        // The name's ending picks the maker, and any other ending gets the MIDI song. A file that
        // cannot be made fails the row instead of skipping it.
        const bool made = name.endsWith(".wav")   ? fixtures::writeWav(path, 2000)
                          : name.endsWith(".raw") ? fixtures::writeRaw(path, 2000)
                          : name.endsWith(".mp3") ? fixtures::makeMp3(path, 2000)
                          : name.endsWith(".avi") ? fixtures::makeAvi(path, 2000)
                                                  : fixtures::writeMidi(path);
        QVERIFY(made);
        TMediaPlayer player;
        player.setDeviceOptions(m_options);
        QCOMPARE(fixtures::openFailure(player, path), QString());
        // A song moves too, but GStreamer answers that it cannot seek: the desktop is told so.
        QCOMPARE(player.Seekable(), !name.endsWith(".mid"));
        // A seek on a stopped device moves it without starting it; 570 to 630 passes.
        player.seek(600);
        QCOMPARE(player.Error(), 0);
        QCOMPARE(player.Mode(), mpStopped);
        QVERIFY2(qAbs(player.Position() - 600) <= 30,
                 qPrintable(QString::number(player.Position())));
        player.Play();
        // Backwards this time, and while playing. The tolerance is wider because the position
        // keeps moving between the seek and the check.
        player.seek(200);
        QCOMPARE(player.Mode(), mpPlaying);
        QVERIFY2(qAbs(player.Position() - 200) <= 60,
                 qPrintable(QString::number(player.Position())));
        player.Stop();
        // For a length of 2000 this asks for 7000 and must end at 2000, without an error.
        player.seek(player.Length() + 5000);
        QCOMPARE(player.Position(), player.Length());
        player.Close();
        QVERIFY(!player.Seekable());
    }

    // Wait is good for one command: Play clears it, while a query leaves it set for the command to
    // come. The mode after Play also shows that the call returned before the tone had ended.
    void waitAppliesToOneCommand()
    {
        TMediaPlayer player;
        player.setDeviceOptions(m_options);
        openTone(player);
        player.Wait = true;
        player.Mode(); // a query is not the command that waits
        QVERIFY(player.Wait);
        player.Play();
        QVERIFY(!player.Wait);
        QCOMPARE(player.Mode(), mpPlaying);
        player.Stop();
    }

    // The same tone serves as the other file, so even the same name gets a new device with a new
    // ID. The first one is still playing when it is replaced, and the new one must start stopped
    // at 0.
    void openingAnotherFileClosesTheFirst()
    {
        TMediaPlayer player;
        player.setDeviceOptions(m_options);
        openTone(player);
        const int first = player.DeviceID();
        player.Play();
        openTone(player);
        QVERIFY(player.DeviceID() != first);
        QCOMPARE(player.Mode(), mpStopped);
        QCOMPARE(player.Position(), 0);
    }
};

QTEST_MAIN(TestMediaDevice)
#include "tst_mediadevice.moc"
