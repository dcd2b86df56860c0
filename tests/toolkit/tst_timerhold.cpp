// Held and sleeping timers on a clock that the test drives. A held timer (one of a hidden
// window) wakes nothing: its ticks are served in batches, and the order in which every tick is
// served must be the one of a grid that woke for every grain, so that handlers that share
// state (the About box's field and its random numbers) leave it exactly as they would have.
// A sleeping timer leaves out its ticks until a given time and keeps its phase.
#include "toolkit/TimerGrid.h"

#include <QTest>

#include <algorithm>

namespace {

constexpr qint64 kGrain = TimerGrid::kGrainMs;

qint64 floorToGrain(qint64 ms)
{
    return ms / kGrain * kGrain;
}

struct Served {
    int timer;
    qint64 atMs; // the clock when it was served
    bool operator==(const Served& other) const = default;
};

// A grid whose clock moves only to the wakes it arms: every wake comes on time.
class Driven {
public:
    Driven() : m_grid([this] { return m_now; }) {}

    TimerGrid& grid() { return m_grid; }
    qint64 now() const { return m_now; }
    void setNow(qint64 ms) { m_now = ms; }
    const QList<Served>& served() const { return m_served; }

    TimerGrid::Handle start(int timer, qint64 intervalMs)
    {
        return m_grid.start(intervalMs, [this, timer] { m_served.append({timer, m_now}); });
    }

    // Wakes at every armed wake up to endMs, then leaves the clock at endMs.
    void runUntil(qint64 endMs)
    {
        for (qint64 next = m_grid.nextWakeMs(); next >= 0 && next <= endMs;
             next = m_grid.nextWakeMs()) {
            m_now = std::max(m_now, next);
            m_grid.wake();
        }
        m_now = std::max(m_now, endMs);
    }

private:
    qint64 m_now = 0;
    TimerGrid m_grid;
    QList<Served> m_served;
};

QList<int> order(const QList<Served>& served, qint64 untilMs = TimerGrid::kNeverMs)
{
    QList<int> timers;
    for (const Served& s : served) {
        if (s.atMs <= untilMs)
            timers.append(s.timer);
    }
    return timers;
}

} // namespace

class TestTimerHold : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void heldTicksKeepTheOrderOfEveryGrain_data();
    void heldTicksKeepTheOrderOfEveryGrain();
    void aTimerHeldAgainAfterItsWindowWasShown();
    void sleepingLeavesOutTicksAndKeepsThePhase_data();
    void sleepingLeavesOutTicksAndKeepsThePhase();
    void sleepingUntilWokenAndWokenAtOnce();
};

// The About box's five timers (15, 100, 400, 60 and 16 ms), held from their start for a while,
// then let go at a moment off the grain (the box shown): up to that moment and afterwards the
// ticks come in the order of a grid that woke for every grain, while held the grid wakes at
// most once a batch period, and when let go what they owed has been served.
void TestTimerHold::heldTicksKeepTheOrderOfEveryGrain_data()
{
    QTest::addColumn<qint64>("heldMs");
    QTest::newRow("half a second, before the first batch") << qint64(501);
    QTest::newRow("3 s") << qint64(3007);
    QTest::newRow("a minute") << qint64(60013);
}

void TestTimerHold::heldTicksKeepTheOrderOfEveryGrain()
{
    QFETCH(qint64, heldMs);
    const QList<qint64> intervals{15, 100, 400, 60, 16};
    const qint64 endMs = heldMs + 2000;

    Driven every;
    for (int i = 0; i < intervals.size(); ++i)
        every.start(i, intervals[i]);
    every.runUntil(endMs);

    Driven batched;
    QList<TimerGrid::Handle> handles;
    for (int i = 0; i < intervals.size(); ++i) {
        handles.append(batched.start(i, intervals[i]));
        batched.grid().hold(handles.last(), true);
    }
    batched.runUntil(heldMs);
    QVERIFY2(batched.grid().wakes() <= heldMs / TimerGrid::kBatchMs,
             qPrintable(QStringLiteral("%1 wakes").arg(batched.grid().wakes())));
    QVERIFY(std::all_of(batched.served().begin(), batched.served().end(), [](const Served& s) {
        return s.atMs % TimerGrid::kBatchMs == 0; // only at batches
    }));

    batched.grid().serveHeld();
    for (const TimerGrid::Handle handle : handles)
        batched.grid().hold(handle, false);
    QCOMPARE(order(batched.served()), order(every.served(), floorToGrain(heldMs)));
    const int wakesWhileHeld = batched.grid().wakes();

    batched.runUntil(endMs);
    QCOMPARE(order(batched.served()), order(every.served()));
    // Let go, they tick on their own again: a 15 ms timer wakes the program every grain.
    QCOMPARE(batched.grid().wakes() - wakesWhileHeld, int((endMs - floorToGrain(heldMs)) / kGrain));
}

// A window hidden once more holds its timers again, and a timer that is not held (the main
// window's) goes on ticking on its own between the batches.
void TestTimerHold::aTimerHeldAgainAfterItsWindowWasShown()
{
    Driven driven;
    const TimerGrid::Handle hidden = driven.start(0, 60);
    const TimerGrid::Handle own = driven.start(1, 120);
    driven.grid().hold(hidden, true);
    driven.runUntil(2500);
    driven.grid().serveHeld();
    driven.grid().hold(hidden, false);
    driven.runUntil(3000);
    driven.grid().hold(hidden, true);
    driven.runUntil(6000);
    driven.grid().serveHeld();
    QVERIFY(driven.grid().isRunning(own));

    QList<qint64> hiddenDue, ownAt;
    for (const Served& s : driven.served())
        (s.timer == 0 ? hiddenDue : ownAt).append(s.atMs);
    QCOMPARE(hiddenDue.size(), 6000 / 60);
    QCOMPARE(ownAt.size(), 6000 / 120);
    for (int i = 0; i < ownAt.size(); ++i) // 120 ms lies on the grain every other tick
        QCOMPARE(ownAt[i], ((i + 1) * 120 + kGrain - 1) / kGrain * kGrain);
    // From 2500 to 3000 the 60 ms timer came at its own grid ticks, not in a batch.
    QVERIFY(std::count_if(hiddenDue.begin(), hiddenDue.end(),
                          [](qint64 at) { return at > 2500 && at < 3000; }) >= 7);
}

void TestTimerHold::sleepingLeavesOutTicksAndKeepsThePhase_data()
{
    QTest::addColumn<qint64>("startMs");
    QTest::addColumn<qint64>("interval");
    QTest::addColumn<qint64>("sleepAtMs"); // when the sleep is asked for
    QTest::addColumn<qint64>("untilMs");
    QTest::addColumn<QList<qint64>>("servedAt");
    QTest::newRow("16 ms, until 100: the grid tick at 112")
        << qint64(0) << qint64(16) << qint64(40) << qint64(100) << QList<qint64>{16, 32, 112, 128};
    QTest::newRow("until a grid tick itself")
        << qint64(0) << qint64(16) << qint64(40) << qint64(96) << QList<qint64>{16, 32, 96, 112};
    QTest::newRow("16 ms off the grain, until 100")
        << qint64(5) << qint64(16) << qint64(40) << qint64(100) << QList<qint64>{32, 112, 128};
    QTest::newRow("120 ms, until 500: its next due time after it")
        << qint64(0) << qint64(120) << qint64(130) << qint64(500) << QList<qint64>{128, 608, 720};
    QTest::newRow("until the past: its next grid tick, none served again")
        << qint64(0) << qint64(16) << qint64(33) << qint64(0) << QList<qint64>{16, 32, 48, 64};
}

void TestTimerHold::sleepingLeavesOutTicksAndKeepsThePhase()
{
    QFETCH(qint64, startMs);
    QFETCH(qint64, interval);
    QFETCH(qint64, sleepAtMs);
    QFETCH(qint64, untilMs);
    QFETCH(QList<qint64>, servedAt);
    Driven driven;
    driven.setNow(startMs);
    const TimerGrid::Handle handle = driven.start(0, interval);
    driven.runUntil(sleepAtMs);
    driven.grid().sleepUntil(handle, untilMs);
    driven.runUntil(servedAt.last());
    QList<qint64> times;
    for (const Served& s : driven.served())
        times.append(s.atMs);
    QCOMPARE(times, servedAt);
}

// Asleep until woken, the timer arms no wake at all; woken, it comes at its next grid tick.
void TestTimerHold::sleepingUntilWokenAndWokenAtOnce()
{
    Driven driven;
    const TimerGrid::Handle handle = driven.start(0, 1);
    driven.runUntil(20);
    driven.grid().sleepUntil(handle, TimerGrid::kNeverMs);
    QCOMPARE(driven.grid().nextWakeMs(), -1);
    driven.runUntil(100000);
    QCOMPARE(driven.served().size(), 1);
    QCOMPARE(driven.grid().wakes(), 1);

    driven.setNow(100005);
    driven.grid().sleepUntil(handle, driven.now());
    QCOMPARE(driven.grid().nextWakeMs(), 100016);
    driven.runUntil(100032);
    QCOMPARE(driven.served().size(), 3);
    QCOMPARE(driven.served().last().atMs, 100032);
}

QTEST_MAIN(TestTimerHold)
#include "tst_timerhold.moc"
