#include "TimerGrid.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimerEvent>

#include <algorithm>
#include <memory>

namespace {

TimerGrid::Clock steadyClock()
{
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    return [clock] { return clock->elapsed(); };
}

qint64 floorToGrain(qint64 ms)
{
    return ms / TimerGrid::kGrainMs * TimerGrid::kGrainMs;
}

qint64 ceilToGrain(qint64 ms)
{
    return floorToGrain(ms + TimerGrid::kGrainMs - 1);
}

} // namespace

TimerGrid::TimerGrid(Clock clock, QObject* parent)
    : QObject(parent), m_clock(clock ? std::move(clock) : steadyClock())
{
    m_originMs = m_clock();
}

TimerGrid::~TimerGrid() = default;

qint64 TimerGrid::nowMs() const
{
    return m_clock() - m_originMs;
}

TimerGrid::Entry* TimerGrid::find(Handle handle)
{
    const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                 [handle](const Entry& e) { return e.handle == handle; });
    return it == m_entries.end() ? nullptr : &*it;
}

const TimerGrid::Entry* TimerGrid::find(Handle handle) const
{
    return const_cast<TimerGrid*>(this)->find(handle);
}

TimerGrid::Handle TimerGrid::start(qint64 intervalMs, Callback onDue)
{
    const qint64 interval = std::max<qint64>(1, intervalMs);
    const qint64 now = nowMs();
    m_entries.push_back({++m_lastHandle, interval, now, now + interval, std::move(onDue)});
    rearm();
    return m_lastHandle;
}

void TimerGrid::stop(Handle handle)
{
    const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                 [handle](const Entry& e) { return e.handle == handle; });
    if (it == m_entries.end())
        return;
    m_entries.erase(it);
    rearm();
}

bool TimerGrid::isRunning(Handle handle) const
{
    return find(handle) != nullptr;
}

qint64 TimerGrid::remainingMs(Handle handle) const
{
    const Entry* entry = find(handle);
    return entry ? std::max<qint64>(0, entry->dueMs - nowMs()) : -1;
}

void TimerGrid::hold(Handle handle, bool held)
{
    Entry* entry = find(handle);
    if (!entry || entry->held == held)
        return;
    entry->held = held;
    rearm();
}

bool TimerGrid::isHeld(Handle handle) const
{
    const Entry* entry = find(handle);
    return entry && entry->held;
}

void TimerGrid::serveHeld()
{
    serveHeldUntil(floorToGrain(nowMs()));
}

void TimerGrid::sleepUntil(Handle handle, qint64 atMs)
{
    Entry* e = find(handle);
    if (!e)
        return;
    if (atMs >= kNeverMs) {
        e->dueMs = kNeverMs;
    } else {
        // The first due time in the timer's phase whose grid tick is the target or later, that
        // is, one that lies less than a grain before it.
        const qint64 target = std::max(ceilToGrain(atMs), m_lastTickMs + kGrainMs);
        const qint64 from = target - kGrainMs + 1 - e->originMs;
        const qint64 n = from <= 0 ? 1 : (from + e->intervalMs - 1) / e->intervalMs;
        e->dueMs = e->originMs + n * e->intervalMs;
    }
    rearm();
}

void TimerGrid::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_wakeId)
        wake();
    else
        QObject::timerEvent(event);
}

void TimerGrid::wake()
{
    if (m_wakeAtMs < 0)
        return;
    const qint64 now = nowMs();
    const qint64 tick = tickServed(now);
    // A Qt timer repeats, on the phase it was started with. One that was started on a grid
    // tick with a grain's delay, and that woke on time, is kept while the next wake is one
    // grain on; any other wake is armed anew for the tick it is for.
    const bool onTime = m_everyGrain && now >= m_wakeAtMs && now < m_wakeAtMs + kOnTimeMs;
    ++m_wakes;
    m_lastTickMs = std::max(m_lastTickMs, tick);
    const qint64 batchAt = batchTick();
    const bool batch = batchAt >= 0 && tick >= batchAt;
    if (batch)
        m_lastBatchMs = tick; // the next batch is planned from this one
    const std::vector<Entry> due = takeDue(tick, Kind::Awake);
    // Armed before the handlers run, so that the next wake also comes inside a nested loop
    // that one of them starts.
    if (onTime && nextWakeAt() == tick + kGrainMs) {
        m_wakeAtMs = tick + kGrainMs;
    } else {
        disarm();
        rearm();
    }
    const QPointer<TimerGrid> alive(this);
    if (batch)
        serveHeldUntil(tick);
    if (alive)
        fire(due);
}

qint64 TimerGrid::tickServed(qint64 nowMs) const
{
    // A wake that comes before its tick (a coarse system timer) still serves that tick.
    return std::max(m_wakeAtMs, floorToGrain(nowMs));
}

std::vector<TimerGrid::Entry> TimerGrid::takeDue(qint64 tick, Kind kind)
{
    std::vector<Entry> due;
    for (Entry& e : m_entries) {
        if (e.dueMs > tick || e.held != (kind == Kind::Held))
            continue;
        due.push_back(e);
        // The next due time follows from this one, so the phase holds; ticks that a very
        // late wake passed over are dropped rather than fired in a burst.
        const qint64 missed = (tick - e.dueMs) / e.intervalMs;
        e.dueMs += (missed + 1) * e.intervalMs;
    }
    // Timers due earlier fire first; those due at once, in the order they were started.
    std::sort(due.begin(), due.end(), [](const Entry& a, const Entry& b) {
        return a.dueMs != b.dueMs ? a.dueMs < b.dueMs : a.handle < b.handle;
    });
    return due;
}

void TimerGrid::fire(const std::vector<Entry>& due)
{
    const QPointer<TimerGrid> alive(this);
    for (const Entry& e : due) {
        // A handler may have taken the grid with it, or stopped, restarted or deleted a timer
        // that comes later in this wake: each one is looked up again before it fires.
        if (!alive)
            return;
        if (find(e.handle))
            e.onDue();
    }
}

// One grid tick after another, as a grid that woke for every one of them would have served
// them: the earliest due first. Each tick's timers are due less than a grain before it, so none
// has missed one.
void TimerGrid::serveHeldUntil(qint64 tick)
{
    if (m_inBatch) // a handler of the batch let a timer go: the batch goes on in order
        return;
    const QPointer<TimerGrid> alive(this);
    m_inBatch = true;
    for (qint64 next = earliestTick(Kind::Held); next >= 0 && next <= tick;
         next = earliestTick(Kind::Held)) {
        fire(takeDue(next, Kind::Held));
        if (!alive)
            return;
    }
    m_inBatch = false;
    m_lastBatchMs = std::max(m_lastBatchMs, tick);
    rearm();
}

qint64 TimerGrid::earliestTick(Kind kind) const
{
    qint64 earliest = kNeverMs;
    for (const Entry& e : m_entries) {
        if (e.held == (kind == Kind::Held))
            earliest = std::min(earliest, e.dueMs);
    }
    return earliest >= kNeverMs ? -1 : ceilToGrain(earliest);
}

qint64 TimerGrid::batchTick() const
{
    const qint64 held = earliestTick(Kind::Held);
    return held < 0 ? -1 : std::max(held, ceilToGrain(m_lastBatchMs + kBatchMs));
}

void TimerGrid::rearm()
{
    const qint64 wakeAt = nextWakeAt();
    if (wakeAt < 0) {
        disarm();
        return;
    }
    if (m_wakeId && wakeAt == m_wakeAtMs)
        return;
    disarm();
    m_wakeAtMs = wakeAt;
    const qint64 delay = std::max<qint64>(0, wakeAt - nowMs());
    m_wakeId = startTimer(std::chrono::milliseconds(delay), Qt::PreciseTimer);
    m_everyGrain = delay == kGrainMs;
}

qint64 TimerGrid::nextWakeAt() const
{
    const qint64 awake = earliestTick(Kind::Awake);
    const qint64 batch = batchTick();
    if (awake < 0 || batch < 0)
        return std::max(awake, batch);
    return std::min(awake, batch);
}

void TimerGrid::disarm()
{
    if (m_wakeId)
        killTimer(m_wakeId);
    m_wakeId = 0;
    m_wakeAtMs = -1;
    m_everyGrain = false;
}
