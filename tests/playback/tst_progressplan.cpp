// The progress timer sleeps until the display can next change. On a clock that the test
// drives, a medium plays, stops, goes back, seeks and plays to its end, and two grids follow it:
// one whose progress timer ticks every grain, as the display was made, and one whose timer
// sleeps as planned and is woken by every command and by the end of the medium. At every grid
// tick both must show the same bar and the same percentage, on media from a second to an hour.
#include "AppSession.h"

#include "main_window/TForm1.h"
#include "playback/Progress.h"
#include "toolkit/TimerGrid.h"

#include <QElapsedTimer>
#include <QTest>

#include <algorithm>

namespace {

constexpr qint64 kGrain = TimerGrid::kGrainMs;
constexpr int kBarMax = 255; // the main window's progress bar
// The end-of-stream message arrives after the end itself: more than a grain, so that a grid
// tick sees the full bar before the medium stops.
constexpr qint64 kEndLatencyMs = 20;

// Where a medium is at each moment of the clock: it moves at the clock's pace while it plays,
// up to its length, where it stops once the end has been told.
struct Medium {
    qint64 length = 0;
    bool playing = false;
    qint64 at = 0;     // the position at the anchor
    qint64 anchor = 0; // when it was last set

    qint64 position(qint64 now) const { return playing ? std::min(length, at + now - anchor) : at; }
    qint64 endToldAt() const { return playing ? anchor + length - at + kEndLatencyMs : -1; }
    void play(qint64 now)
    {
        if (playing)
            return;
        if (at >= length) // play rewinds at the end
            at = 0;
        anchor = now;
        playing = true;
    }
    void stop(qint64 now)
    {
        at = position(now);
        playing = false;
    }
    void seek(qint64 now, qint64 to)
    {
        at = to;
        anchor = now;
    }
};

struct Figures {
    int bar = 0;
    qint64 percent = 0;
    bool operator==(const Figures& other) const = default;
};

enum class Command { Play, Stop, Back, Seek };
struct Step {
    qint64 afterMs; // after the step before
    Command command;
    qint64 to = 0; // a seek's target, in thousandths of the length
};

// One progress timer on its own grid; both grids read the one driven clock.
struct Follower {
    explicit Follower(const qint64& now) : grid([&now] { return now; }) {}
    TimerGrid grid;
    TimerGrid::Handle timer = 0;
    Figures shown;
};

} // namespace

Q_DECLARE_METATYPE(QList<Step>)

class TestProgressPlan : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void stepsAhead_data();
    void stepsAhead();
    void sleepingShowsWhatEveryGrainShows_data();
    void sleepingShowsWhatEveryGrainShows();
    void theWindowsTimerSleepsWhilePlaying();
};

void TestProgressPlan::stepsAhead_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("length");
    QTest::addColumn<qint64>("ahead");
    // 3 minutes: the bar steps every 705.9 ms, the percentage every 1.8 s.
    QTest::newRow("3 min, start: the bar's first step") << 0 << 180000 << qint64(706);
    QTest::newRow("3 min, a step of the bar at once") << 705 << 180000 << qint64(1);
    QTest::newRow("3 min, on a step") << 706 << 180000 << qint64(706);
    QTest::newRow("1 h, the percentage first") << 35999 << 3600000 << qint64(1);
    QTest::newRow("1 s, every 4 ms") << 0 << 1000 << qint64(4);
    QTest::newRow("the end before the next step") << 179999 << 180000 << qint64(1);
    QTest::newRow("past the end, the next step of an estimated length")
        << 181000 << 180000 << qint64(412);
    QTest::newRow("empty medium") << 0 << 0 << qint64(-1);
    QTest::newRow("longest medium") << 2147483000 << 2147483647 << qint64(647);
}

void TestProgressPlan::stepsAhead()
{
    QFETCH(int, position);
    QFETCH(int, length);
    QFETCH(qint64, ahead);
    QCOMPARE(gaugestepahead(position, length, kBarMax), ahead);
    if (ahead <= 0)
        return;
    // Nothing changes before the step, and something does at it (or it is the end).
    const auto shows = [&](qint64 p) {
        return Figures{gaugeprogress(int(p), length, kBarMax), gaugepercent(int(p), length)};
    };
    for (qint64 p = position; p < position + ahead; p += std::max<qint64>(1, ahead / 97))
        QVERIFY(shows(p) == shows(position));
    QVERIFY(!(shows(position + ahead) == shows(position)) || position + ahead == length);
}

void TestProgressPlan::sleepingShowsWhatEveryGrainShows_data()
{
    QTest::addColumn<qint64>("length");
    QTest::addColumn<QList<Step>>("steps");
    QTest::addColumn<double>("wakeShare"); // at most this share of the grains wakes it
    // Play, stop a third in, play on, seek to the middle while playing, go back to the start
    // (which stops), seek near the end while stopped, and play to the end.
    const auto script = [](qint64 length) {
        return QList<Step>{{305, Command::Play},  {length / 3 + 7, Command::Stop},
                           {1003, Command::Play}, {length / 5 + 3, Command::Seek, 500},
                           {2001, Command::Back}, {997, Command::Seek, 900},
                           {509, Command::Play}};
    };
    QTest::newRow("1 s") << qint64(1000) << script(1000) << 0.5;
    QTest::newRow("20 s") << qint64(20000) << script(20000) << 0.6;
    QTest::newRow("3 min") << qint64(180000) << script(180000) << 0.1;
    QTest::newRow("1 h") << qint64(3600000) << script(3600000) << 0.01;
}

void TestProgressPlan::sleepingShowsWhatEveryGrainShows()
{
    QFETCH(qint64, length);
    QFETCH(QList<Step>, steps);
    QFETCH(double, wakeShare);

    qint64 now = 105; // the file opens here, off the grain
    Medium medium{length};
    Follower every(now), planned(now);
    const auto show = [&](Figures& shown) {
        if (medium.playing) // as the tick handler does: nothing while the device does not play
            shown = {gaugeprogress(int(medium.position(now)), int(length), kBarMax),
                     gaugepercent(int(medium.position(now)), int(length))};
    };
    every.timer = every.grid.start(16, [&] { show(every.shown); });
    planned.timer = planned.grid.start(16, [&] {
        show(planned.shown);
        const qint64 ms = gaugesleep(medium.playing, int(medium.position(now)), int(length),
                                     kBarMax);
        planned.grid.sleepUntil(planned.timer, ms < 0 ? TimerGrid::kNeverMs : now + ms);
    });
    // What a command or the end of the medium does to the sleeping timer: the next grid tick.
    const auto told = [&] { planned.grid.sleepUntil(planned.timer, now); };

    QList<std::pair<qint64, Step>> at;
    qint64 t = now;
    for (const Step& step : steps)
        at.append({t += step.afterMs, step});
    int next = 0;
    int grains = 0;
    for (qint64 grain = (now / kGrain + 1) * kGrain;; grain += kGrain) {
        // Commands and the end's message between the grid ticks, in their order.
        for (;;) {
            const qint64 end = medium.endToldAt();
            const qint64 command = next < at.size() ? at[next].first : TimerGrid::kNeverMs;
            const qint64 first = std::min(end < 0 ? TimerGrid::kNeverMs : end, command);
            if (first >= grain)
                break;
            now = first;
            if (first == end) {
                medium.stop(now);
            } else {
                const Step& step = at[next++].second;
                switch (step.command) {
                case Command::Play: medium.play(now); break;
                case Command::Stop: medium.stop(now); break;
                case Command::Back: medium.stop(now), medium.seek(now, 0); break;
                case Command::Seek: medium.seek(now, length * step.to / 1000); break;
                }
            }
            told();
        }
        now = grain;
        ++grains;
        for (Follower* follower : {&every, &planned}) {
            if (follower->grid.nextWakeMs() >= 0 && follower->grid.nextWakeMs() <= grain)
                follower->grid.wake();
        }
        if (!(planned.shown == every.shown)) {
            QFAIL(qPrintable(QStringLiteral("at %1 ms, position %2: shown %3 and %4%, every "
                                            "grain shows %5 and %6%")
                                 .arg(now)
                                 .arg(medium.position(now))
                                 .arg(planned.shown.bar)
                                 .arg(planned.shown.percent)
                                 .arg(every.shown.bar)
                                 .arg(every.shown.percent)));
        }
        if (next == at.size() && !medium.playing && now > at.last().first + 2000)
            break;
    }
    QCOMPARE(medium.position(now), length);
    QCOMPARE(every.shown, (Figures{kBarMax, 100}));
    QVERIFY2(
        planned.grid.wakes() <= wakeShare * grains,
        qPrintable(QStringLiteral("%1 wakes in %2 grains").arg(planned.grid.wakes()).arg(grains)));
    // Stopped at the end, the timer sleeps until it is woken.
    QCOMPARE(planned.grid.nextWakeMs(), -1);
}

// The real window and device: a minute of sound played for a while. The display keeps up with
// the position (within a few grains, on a loaded machine), while the timer ticks for a small
// share of the grains; stopped, it sleeps until a command wakes it; a seek while playing shows
// at once.
void TestProgressPlan::theWindowsTimerSleepsWhilePlaying()
{
    apptest::AppSession session;
    session.startup();
    TMediaPlayer* player = Form1->MediaPlayer1;
    QVERIFY(apptest::opening().letsopen(session.wav(QStringLiteral("minute.wav"), 60000), player));
    int ticks = 0;
    const TNotifyEvent handler = Form1->Timer1->OnTimer;
    Form1->Timer1->OnTimer = [&](TObject* sender) {
        ++ticks;
        handler(sender);
    };
    const auto behind = [&] { // how many steps of the bar the display is behind 3 grains ago
        const int was = gaugeprogress(player->PeekPosition() - 3 * int(kGrain),
                                      player->PeekLength(), kBarMax);
        return std::max(0, was - Form1->Gauge1->Progress());
    };
    QElapsedTimer clock;
    player->Click(btPlay);
    clock.start();
    int worst = 0;
    QVERIFY(QTest::qWaitFor(
        [&] {
            worst = std::max(worst, behind());
            return player->PeekPosition() > 2500;
        },
        20000));
    const qint64 grains = clock.elapsed() / kGrain;
    QCOMPARE(worst, 0);
    QVERIFY2(ticks * 3 < grains,
             qPrintable(QStringLiteral("%1 ticks in %2 grains").arg(ticks).arg(grains)));

    // Each command wakes the timer for its next grid tick; stopped, it then sleeps for good.
    player->Click(btStop);
    QVERIFY(Form1->Timer1->remainingMs() <= kGrain);
    QVERIFY(QTest::qWaitFor([] { return Form1->Timer1->remainingMs() > 3600 * 1000; }, 5000));
    player->Click(btPlay);
    QTRY_VERIFY(Form1->Timer1->remainingMs() > kGrain); // asleep again, playing
    player->seek(45000);
    QVERIFY(Form1->Timer1->remainingMs() <= kGrain);
    QVERIFY(
        QTest::qWaitFor([&] { return Form1->Label2->Caption() == QStringLiteral("75%"); }, 5000));
    player->Click(btStop);
}

QTEST_MAIN(TestProgressPlan)
#include "tst_progressplan.moc"
