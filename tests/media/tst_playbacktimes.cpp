// The device's length and position rules on their own: what it reports from what the probe
// found and what GStreamer reads, through a failure and the end of the stream.
#include "media/device/PlaybackTimes.h"

#include <QTest>

namespace {

// -1 in a table: GStreamer does not know (no reading).
std::optional<qint64> reading(qint64 ms)
{
    // Only negative values become "not known"; 0 stays a real reading, so a row can tell a
    // duration of 0 from no duration.
    return ms < 0 ? std::nullopt : std::optional<qint64>(ms);
}

} // namespace

// Each table row drives a fresh PlaybackTimes through a length, a first position, optional events
// and a second position, then checks the three answers. The object keeps state between calls, so
// the order of calls in rules() is part of what is tested.
class TestPlaybackTimes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Two position readings in a row, with an event between them; then what the device says.
    void rules_data()
    {
        // Handed to the constructor as it stands, not through reading(): -1 means the probe found
        // no length, while 0 is a length it did find.
        QTest::addColumn<qint64>("probed");
        QTest::addColumn<qint64>("estimate");
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<qint64>("first");
        // Step names separated by commas, run from left to right between the two position
        // readings.
        QTest::addColumn<QString>("event");
        QTest::addColumn<qint64>("second");
        QTest::addColumn<qint64>("length");
        QTest::addColumn<qint64>("position");
        QTest::addColumn<bool>("atEnd");
        const QString none;
        QTest::newRow("the probe's length wins over GStreamer's")
            << 3000LL << 0LL << 3100LL << 500LL << none << 1000LL << 3000LL << 1000LL << false;
        // 3050 is cut to 3000, and a position equal to the length counts as the end even without
        // an end event.
        QTest::newRow("never past the probe's length")
            << 3000LL << 0LL << 3100LL << 500LL << none << 3050LL << 3000LL << 3000LL << true;
        // Position and length are both 0 here, so a plain "position >= length" test would wrongly
        // report the end.
        QTest::newRow("a file shorter than 1 ms stays at 0, never at its end")
            << 0LL << 0LL << -1LL << 0LL << none << 1LL << 0LL << 0LL << false;
        QTest::newRow("GStreamer's duration without a probe")
            << -1LL << 4000LL << 5000LL << 100LL << none << 200LL << 5000LL << 200LL << false;
        QTest::newRow("the estimate until GStreamer knows")
            << -1LL << 4000LL << -1LL << 100LL << none << 4100LL << 4000LL << 4000LL << true;
        QTest::newRow("no length at all: the position runs free, never at its end")
            << -1LL << 0LL << -1LL << 100LL << none << 700LL << 0LL << 700LL << false;
        QTest::newRow("no reading: the last one stands")
            << 3000LL << 0LL << -1LL << 1200LL << none << -1LL << 3000LL << 1200LL << false;
        // 1352 is 8 ms behind 1360 with no seek between them, so the position must not step back.
        QTest::newRow("a reading a little back (a sink that resumed) stands at the last one")
            << 4000LL << 0LL << 4000LL << 1360LL << none << 1352LL << 4000LL << 1360LL << false;
        QTest::newRow("after a move the readings go back with it")
            << 4000LL << 0LL << 4000LL << 1360LL << "seek" << 300LL << 4000LL << 300LL << false;
        // The second pair of readings is 7000 and 2500; both are ignored, and 6000 and 1500 from
        // before the failure remain.
        QTest::newRow("after a failure the readings are not taken")
            << -1LL << 0LL << 6000LL << 1500LL << "failed" << 2500LL << 6000LL << 1500LL << false;
        QTest::newRow("the end of the stream stands at the length")
            << 3000LL << 0LL << 3000LL << 2900LL << "end" << 2950LL << 3000LL << 3000LL << true;
        // The readings match no length at all, so the end flag can only come from the event.
        QTest::newRow("no length at all: the end stands where the position ran to")
            << -1LL << 0LL << -1LL << 700LL << "end" << -1LL << 0LL << 700LL << true;
        // With no second reading, the 0 can only come from the seek itself.
        QTest::newRow("a seek leaves the end")
            << 3000LL << 0LL << 3000LL << 2900LL << "end,seek" << -1LL << 3000LL << 0LL << false;
        QTest::newRow("play from the end without a rewind leaves the end flag")
            << -1LL << 0LL << 0LL << 0LL << "end,play" << 0LL << 0LL << 0LL << false;
    }
    void rules()
    {
        QFETCH(qint64, probed);
        QFETCH(qint64, estimate);
        QFETCH(qint64, duration);
        QFETCH(qint64, first);
        QFETCH(QString, event);
        QFETCH(qint64, second);
        QFETCH(qint64, length);
        QFETCH(qint64, position);
        QFETCH(bool, atEnd);
        // Once handing every reading over, once as the device asks: GStreamer's duration only
        // while it can change an answer. Both must say the same.
        for (const bool onlyWhenNeeded : {false, true}) {
            PlaybackTimes times(probed, estimate);
            // Captures times by reference, so needsDuration() is asked anew at each call and
            // follows the state the events have left.
            const auto asked = [&](std::optional<qint64> value) {
                return onlyWhenNeeded && !times.needsDuration() ? std::nullopt : value;
            };
            times.noteLength(asked(reading(duration)));
            // The result is dropped; the call is there to leave a last position for the second
            // reading to be held against.
            times.position(asked(reading(duration)), reading(first));
            // A new event name in the table needs its own branch here, since a name that matches
            // none is passed over.
            for (const QString& step : event.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                if (step == QLatin1String("failed"))
                    times.failed();
                else if (step == QLatin1String("end"))
                    times.reachedEnd(asked(reading(duration)));
                else if (step == QLatin1String("seek"))
                    times.movedTo(0);
                else if (step == QLatin1String("play"))
                    times.playing();
            }
            // After a failure the duration is raised by 1000, so a length that still took readings
            // would show. Such a row needs a known duration: -1 would turn into 999 and count as a
            // reading.
            const std::optional<qint64> later = asked(event.contains(QLatin1String("failed"))
                                                          ? reading(duration + 1000)
                                                          : reading(duration));
            // The same pair of readings goes to position() and atItsEnd(), so the answers describe
            // one moment.
            QCOMPARE(times.position(later, reading(second)), position);
            QCOMPARE(times.length(later), length);
            QCOMPARE(times.atItsEnd(later, reading(second)), atEnd);
        }
    }
};

QTEST_MAIN(TestPlaybackTimes)
#include "tst_playbacktimes.moc"
