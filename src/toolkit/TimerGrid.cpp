#include "TimerGrid.h"

#include "TTimer.h"

#include <QCoreApplication>
#include <QTimerEvent>

#include <algorithm>

namespace {

QPointer<TimerGrid>& current()
{
    static QPointer<TimerGrid> grid;
    return grid;
}

} // namespace

TimerGrid::TimerGrid(QObject* parent) : QObject(parent)
{
    m_clock.start();
}

TimerGrid* TimerGrid::instance()
{
    QPointer<TimerGrid>& grid = current();
    if (!grid)
        grid = new TimerGrid(QCoreApplication::instance());
    return grid;
}

TimerGrid* TimerGrid::existing() { return current(); }

std::vector<TimerGrid::Entry>::iterator TimerGrid::find(const TTimer* timer)
{
    return std::find_if(m_entries.begin(), m_entries.end(),
                        [timer](const Entry& e) { return e.timer == timer; });
}

std::vector<TimerGrid::Entry>::const_iterator TimerGrid::find(const TTimer* timer) const
{
    return std::find_if(m_entries.begin(), m_entries.end(),
                        [timer](const Entry& e) { return e.timer == timer; });
}

void TimerGrid::start(TTimer* timer, qint64 intervalMs)
{
    stop(timer);
    m_entries.push_back({timer, intervalMs, m_clock.elapsed() + intervalMs, m_nextOrder++});
    rearm();
}

void TimerGrid::stop(TTimer* timer)
{
    const auto it = find(timer);
    if (it == m_entries.end())
        return;
    m_entries.erase(it);
    rearm();
}

bool TimerGrid::isRunning(const TTimer* timer) const { return find(timer) != m_entries.end(); }

qint64 TimerGrid::remainingMs(const TTimer* timer) const
{
    const auto it = find(timer);
    if (it == m_entries.end())
        return -1;
    return std::max<qint64>(0, it->dueMs - m_clock.elapsed());
}

void TimerGrid::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_wakeId) {
        QObject::timerEvent(event);
        return;
    }
    // A Qt timer repeats: each wake is armed anew for the tick it is for.
    killTimer(m_wakeId);
    m_wakeId = 0;
    const qint64 tick = m_wakeAtMs;
    m_wakeAtMs = -1;
    ++m_wakes;
    fireDue(tick);
}

// A handler may start, stop or delete timers, or run a nested event loop (a modal window)
// in which the grid goes on waking the others; each timer is looked up again before it fires.
void TimerGrid::fireDue(qint64 tick)
{
    // A wake that comes a little before its tick still serves every timer due at that tick.
    const qint64 now = std::max(m_clock.elapsed(), tick);
    std::vector<Entry> due;
    for (const Entry& e : m_entries) {
        if (e.dueMs <= now)
            due.push_back(e);
    }
    std::sort(due.begin(), due.end(), [](const Entry& a, const Entry& b) {
        return a.dueMs != b.dueMs ? a.dueMs < b.dueMs : a.order < b.order;
    });
    std::vector<QPointer<TTimer>> timers;
    for (const Entry& e : due) {
        timers.emplace_back(e.timer);
        auto it = find(e.timer);
        // The next tick keeps the timer's phase; one that fell behind waits a whole interval.
        it->dueMs += it->intervalMs;
        if (it->dueMs <= now)
            it->dueMs = now + it->intervalMs;
    }
    // Armed before the handlers run, with a new timer id, so that it also fires inside a
    // nested loop that one of them starts.
    rearm();
    for (std::size_t i = 0; i < timers.size(); ++i) {
        TTimer* timer = timers[i];
        if (!timer)
            continue;
        const auto it = find(timer);
        // Stopped, or started anew, by an earlier handler of this tick.
        if (it == m_entries.end() || it->order != due[i].order)
            continue;
        timer->tick();
    }
}

void TimerGrid::rearm()
{
    if (m_entries.empty()) {
        if (m_wakeId)
            killTimer(m_wakeId);
        m_wakeId = 0;
        m_wakeAtMs = -1;
        return;
    }
    const qint64 earliest =
        std::min_element(m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) {
            return a.dueMs < b.dueMs;
        })->dueMs;
    const qint64 wakeAt = (earliest + kGrainMs - 1) / kGrainMs * kGrainMs;
    if (m_wakeId && wakeAt == m_wakeAtMs)
        return;
    if (m_wakeId)
        killTimer(m_wakeId);
    m_wakeAtMs = wakeAt;
    m_wakeId = startTimer(int(std::max<qint64>(0, wakeAt - m_clock.elapsed())), Qt::PreciseTimer);
}
