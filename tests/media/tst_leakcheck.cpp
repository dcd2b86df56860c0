// The sanitizer build's leak check itself: what GLib, GStreamer, libdbus and Qt keep until the
// process ends passes the rules of tests/lsan.supp, and a leak of ours is still reported, even
// one whose memory GStreamer's and GLib's allocators hand out, where a rule naming a whole
// library would hide it. Built only with the sanitizers.
#include "MediaFixtures.h"
#include "media/TMediaPlayer.h"

#include <QTest>

#include <gst/gst.h>
#include <sanitizer/lsan_interface.h>

namespace {
// Out of line, and its stack overwritten after, so that no stale copy of the pointer in a
// register or a dead stack slot keeps the element reachable.
[[gnu::noinline]] bool dropAnElement()
{
    return gst_element_factory_make("fakesink", nullptr) != nullptr;
}

[[gnu::noinline]] void overwriteTheStack()
{
    volatile char scratch[16384];
    for (auto& c : scratch)
        c = 0;
}
} // namespace

class TestLeakCheck : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The whole road of a file: open, play to the end, close; then nothing is left behind.
    void aPlayedFileLeavesNothing()
    {
        QTemporaryDir dir;
        const QString tone = dir.filePath(QStringLiteral("tone.wav"));
        QVERIFY(fixtures::writeWav(tone, 300));
        {
            TMediaPlayer player;
            player.setDeviceOptions(fixtures::silentSinks());
            player.FileName = tone;
            player.Open();
            player.Play();
            QTRY_COMPARE_WITH_TIMEOUT(player.Mode(), mpStopped, 5000);
            player.Close();
        }
        QCOMPARE(__lsan_do_recoverable_leak_check(), 0);
    }

    // Runs last: once a block has leaked, every later check reports it again.
    void anElementWeDropIsReported()
    {
        QVERIFY(dropAnElement());
        overwriteTheStack();
        QVERIFY(__lsan_do_recoverable_leak_check() != 0);
    }
};

QTEST_MAIN(TestLeakCheck)
#include "tst_leakcheck.moc"
