// The timer grid on a clock that the test drives: every wake comes a random few milliseconds
// after the grid tick it was armed for, as on a loaded machine, and the test calls the wake
// itself. Each tick of each timer must come at the grid tick that its due time falls on.
#include "toolkit/TimerGrid.h"

#include <QTest>

#include <algorithm>
#include <memory>
#include <random>

namespace {

constexpr qint64 kGrain = TimerGrid::kGrainMs;

qint64 ceilToGrain(qint64 ms)
{
    return (ms + kGrain - 1) / kGrain * kGrain;
}

// One tick as a timer saw it: which timer, on which wake, at what time of the clock.
struct Tick {
    int timer;
    int wake;
    qint64 atMs;
};

struct TimerSpec {
    qint64 startMs; // when the timer is started, on the driven clock
    qint64 intervalMs;
};

// A grid on a clock that only moves when the test moves it.
class DrivenGrid {
public:
    DrivenGrid(int minLateMs, int maxLateMs, unsigned seed)
        : m_grid([this] { return m_now; }), m_late(minLateMs, maxLateMs), m_random(seed)
    {
    }

    TimerGrid& grid() { return m_grid; }
    qint64 now() const { return m_now; }
    const QList<Tick>& ticks() const { return m_ticks; }

    TimerGrid::Handle start(int timer, qint64 intervalMs)
    {
        const auto tick = [this, timer] { m_ticks.append({timer, m_grid.wakes(), m_now}); };
        return m_grid.start(intervalMs, tick);
    }

    // Moves the clock to the next armed grid tick plus a random lateness and wakes the grid.
    // Returns false when nothing is armed before endMs.
    bool wakeOnce(qint64 endMs)
    {
        const qint64 next = m_grid.nextWakeMs();
        if (next < 0 || next > endMs)
            return false;
        m_now = std::max(m_now, next + m_late(m_random));
        m_grid.wake();
        return true;
    }

    void runUntil(qint64 endMs)
    {
        while (wakeOnce(endMs)) {
        }
    }

    // Starts the timers at their start times, serving wakes in between; returns each handle.
    QList<TimerGrid::Handle> startAll(const QList<TimerSpec>& specs)
    {
        QList<TimerGrid::Handle> handles;
        for (int i = 0; i < specs.size(); ++i) {
            runUntil(specs[i].startMs - 1);
            m_now = std::max(m_now, specs[i].startMs);
            handles.append(start(i, specs[i].intervalMs));
        }
        return handles;
    }

    void setNow(qint64 ms) { m_now = ms; }

private:
    qint64 m_now = 0;
    TimerGrid m_grid;
    std::uniform_int_distribution<int> m_late;
    std::mt19937 m_random;
    QList<Tick> m_ticks;
};

// The ticks that timers started at exact times must give up to endMs: the n-th is due at
// start + n * interval and comes at the grid tick at or after that. Timers due at one grid tick
// come in the order of their due times, and those due at once in the order they were started.
QList<std::pair<qint64, Tick>> expectedTicks(const QList<TimerSpec>& specs, qint64 endMs)
{
    QList<std::pair<qint64, Tick>> dueAndTick;
    for (int i = 0; i < specs.size(); ++i) {
        for (qint64 due = specs[i].startMs + specs[i].intervalMs; ceilToGrain(due) <= endMs;
             due += specs[i].intervalMs)
            dueAndTick.append({due, {i, 0, ceilToGrain(due)}});
    }
    std::stable_sort(dueAndTick.begin(), dueAndTick.end(), [](const auto& a, const auto& b) {
        return a.second.atMs != b.second.atMs ? a.second.atMs < b.second.atMs : a.first < b.first;
    });
    return dueAndTick;
}

} // namespace

Q_DECLARE_METATYPE(TimerSpec)

class TestTimerGrid : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void timersComeAtTheGridTickTheyWereDueFor_data()
    {
        QTest::addColumn<QList<TimerSpec>>("timers");
        QTest::addColumn<int>("minLate");
        QTest::addColumn<int>("maxLate");
        QTest::addColumn<qint64>("endMs");
        QTest::newRow("16 ms, on time") << QList<TimerSpec>{{0, 16}} << 0 << 0 << qint64(848);
        QTest::newRow("16 ms, wakes 0-3 ms late")
            << QList<TimerSpec>{{0, 16}} << 0 << 3 << qint64(848);
        QTest::newRow("16 ms, every wake 1 ms late")
            << QList<TimerSpec>{{0, 16}} << 1 << 1 << qint64(848);
        QTest::newRow("16 ms, 1 ms after a grid tick, wakes 0-3 ms late")
            << QList<TimerSpec>{{1, 16}} << 0 << 3 << qint64(848);
        QTest::newRow("16 ms, 1 ms after a grid tick, every wake 1 ms late")
            << QList<TimerSpec>{{1, 16}} << 1 << 1 << qint64(848);
        QTest::newRow("16 ms, wakes up to a grain late")
            << QList<TimerSpec>{{0, 16}} << 0 << 15 << qint64(848);
        QTest::newRow("60 ms from off the grid, 0-3 ms late")
            << QList<TimerSpec>{{5, 60}} << 0 << 3 << qint64(6000);
        QTest::newRow("intervals off the grain keep their averages")
            << QList<TimerSpec>{{0, 17}, {3, 100}, {7, 120}, {11, 2500}} << 0 << 3 << qint64(10000);
        QTest::newRow("the About box's timers")
            << QList<TimerSpec>{{0, 16}, {0, 100}, {0, 400}, {0, 60}, {0, 16}} << 0 << 3
            << qint64(5000);
        QTest::newRow("the main window while playing, progress started later")
            << QList<TimerSpec>{{0, 20}, {0, 120}, {37, 16}} << 0 << 3 << qint64(5000);
        QTest::newRow("due earlier fires first, whatever the start order")
            << QList<TimerSpec>{{0, 30}, {0, 20}, {2, 16}} << 0 << 3 << qint64(2000);
    }
    void timersComeAtTheGridTickTheyWereDueFor()
    {
        QFETCH(QList<TimerSpec>, timers);
        QFETCH(int, minLate);
        QFETCH(int, maxLate);
        QFETCH(qint64, endMs);
        for (unsigned seed : {1u, 2u, 3u}) {
            DrivenGrid driven(minLate, maxLate, seed);
            driven.startAll(timers);
            driven.runUntil(endMs);

            const auto expected = expectedTicks(timers, endMs);
            const QList<Tick>& ticks = driven.ticks();
            QCOMPARE(ticks.size(), expected.size());
            for (int i = 0; i < ticks.size(); ++i) {
                const Tick& want = expected[i].second;
                QCOMPARE(ticks[i].timer, want.timer);
                // Served at the grid tick it was due for, however late the wake came.
                QVERIFY2(ticks[i].atMs >= want.atMs && ticks[i].atMs <= want.atMs + maxLate,
                         qPrintable(QStringLiteral("tick %1 of timer %2 at %3 ms, due at the %4 ms "
                                                   "grid tick")
                                        .arg(i)
                                        .arg(want.timer)
                                        .arg(ticks[i].atMs)
                                        .arg(want.atMs)));
            }
        }
    }

    // A 16 ms timer, the About box's title glow: 53 ticks in 848 ms, one wake each, whatever
    // its phase against the grid.
    void aSixteenMsTimerWakesOncePerGridTick_data()
    {
        QTest::addColumn<qint64>("startMs");
        for (const qint64 start : {0, 1, 5, 15, 16})
            QTest::addRow("started at %lld ms", static_cast<long long>(start)) << start;
    }
    void aSixteenMsTimerWakesOncePerGridTick()
    {
        QFETCH(qint64, startMs);
        for (unsigned seed : {7u, 8u, 9u}) {
            DrivenGrid driven(0, 3, seed);
            driven.startAll({{startMs, 16}});
            driven.runUntil(ceilToGrain(startMs + 848));
            QCOMPARE(driven.ticks().size(), 53);
            QCOMPARE(driven.grid().wakes(), 53);
            QCOMPARE(driven.ticks().last().wake, 53);
        }
    }

    // Timers that share a grid tick share its wake: a 16 ms timer wakes the program every tick,
    // and timers of 20, 60 and 120 ms add no wake of their own.
    void dueTimersShareOneWake()
    {
        DrivenGrid driven(0, 3, 11);
        for (int i = 0; const qint64 interval : {16, 20, 60, 120})
            driven.start(i++, interval);
        driven.runUntil(1600);
        QCOMPARE(driven.grid().wakes(), 100);
        QList<int> onWake(driven.grid().wakes() + 1);
        for (const Tick& t : driven.ticks())
            ++onWake[t.wake];
        QVERIFY(std::all_of(onWake.begin() + 1, onWake.end(), [](int n) { return n >= 1; }));
    }

    // A wake a whole grain late or more serves the latest tick that has passed: each timer
    // fires once for what it missed, with no burst, and then keeps its phase.
    void aVeryLateWakeFiresOnceAndKeepsThePhase_data()
    {
        QTest::addColumn<qint64>("interval");
        QTest::addColumn<qint64>("wokenAt");
        QTest::addColumn<QList<qint64>>("tickTimes");
        QTest::newRow("16 ms, 34 ms late")
            << qint64(16) << qint64(50) << QList<qint64>{50, 64, 80, 96};
        QTest::newRow("60 ms, 136 ms late")
            << qint64(60) << qint64(200) << QList<qint64>{200, 240, 304, 368};
        QTest::newRow("100 ms, woken 20 ms late, before its next due time")
            << qint64(100) << qint64(132) << QList<qint64>{132, 208, 304, 400};
    }
    void aVeryLateWakeFiresOnceAndKeepsThePhase()
    {
        QFETCH(qint64, interval);
        QFETCH(qint64, wokenAt);
        QFETCH(QList<qint64>, tickTimes);
        DrivenGrid driven(0, 0, 1);
        driven.start(0, interval);
        driven.setNow(wokenAt);
        driven.grid().wake();
        driven.runUntil(tickTimes.last());
        QList<qint64> times;
        for (const Tick& t : driven.ticks())
            times.append(t.atMs);
        QCOMPARE(times, tickTimes);
    }

    // A handler that stops a timer due later in the same wake keeps it from firing; one that
    // starts a timer anew gives it a fresh handle, due one interval on.
    void handlersChangeTheTimersOfTheirOwnWake()
    {
        DrivenGrid driven(0, 0, 1);
        TimerGrid& grid = driven.grid();
        TimerGrid::Handle second = 0;
        TimerGrid::Handle restarted = 0;
        int secondTicks = 0;
        int restartedTicks = 0;
        grid.start(16, [&] {
            grid.stop(second);
            if (!restarted)
                restarted = grid.start(16, [&] { ++restartedTicks; });
        });
        second = grid.start(16, [&] { ++secondTicks; });
        QVERIFY(driven.wakeOnce(16));
        QCOMPARE(secondTicks, 0);
        QVERIFY(!grid.isRunning(second));
        QCOMPARE(restartedTicks, 0);
        QCOMPARE(grid.remainingMs(restarted), 16);
        QVERIFY(driven.wakeOnce(32));
        QCOMPARE(restartedTicks, 1);
    }

    void stoppingTheLastTimerDisarmsTheWake()
    {
        DrivenGrid driven(0, 0, 1);
        const TimerGrid::Handle handle = driven.start(0, 100);
        QCOMPARE(driven.grid().nextWakeMs(), 112);
        QCOMPARE(driven.grid().remainingMs(handle), 100);
        driven.grid().stop(handle);
        QCOMPARE(driven.grid().nextWakeMs(), -1);
        QCOMPARE(driven.grid().remainingMs(handle), -1);
        driven.grid().wake();
        QCOMPARE(driven.grid().wakes(), 0);
    }
};

QTEST_MAIN(TestTimerGrid)
#include "tst_timergrid.moc"
