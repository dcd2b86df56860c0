/*
 * Runs the OnTimer handler periodically by registering a callback with the application's shared
 * grid. A change of interval or enabled state drops the old registration and makes a new one, so
 * the phase starts afresh. The held flag is kept here as well as on the grid, which lets restart()
 * pass it on to the new entry.
 */
#include "TTimer.h"

#include "Guard.h"
#include "TApplication.h"

#include <QScopedValueRollback>

#include <algorithm>

TTimer::TTimer(QObject* owner) : TComponent(owner)
{
    restart();
}

TTimer::~TTimer()
{
    // The grid's callback captures this object, so it has to go first.
    leaveGrid();
}

void TTimer::setInterval(int ms)
{
    m_interval = ms;
    restart();
}

void TTimer::setEnabled(bool on)
{
    m_enabled = on;
    restart();
}

int TTimer::effectiveInterval() const
{
    // An interval of 5 gives 16; so does 0, though restart() starts nothing for it.
    return std::max(m_interval, kMinimumInterval);
}

bool TTimer::isRunning() const
{
    return m_grid && m_grid->isRunning(m_handle);
}

qint64 TTimer::remainingMs() const
{
    return m_grid ? m_grid->remainingMs(m_handle) : -1;
}

void TTimer::tick()
{
    // A handler that runs a nested loop (a modal window) is not entered again from inside it.
    if (m_inTick)
        return;
    const QScopedValueRollback<bool> inTick(m_inTick, true);
    tk::fire(OnTimer, this);
}

void TTimer::setHeld(bool held)
{
    if (held == m_held)
        return;
    if (!held) {
        release({this});
        return;
    }
    m_held = true;
    if (m_grid)
        m_grid->hold(m_handle, true);
}

void TTimer::release(const QList<TTimer*>& timers)
{
    // Comes before the flags are cleared, because the grid's batch takes in held entries only.
    if (Application)
        Application->timerGrid().serveHeld();
    for (TTimer* timer : timers) {
        timer->m_held = false;
        if (timer->m_grid)
            timer->m_grid->hold(timer->m_handle, false);
    }
}

void TTimer::sleep(qint64 ms)
{
    if (!m_grid)
        return;
    // At 100 ms, sleep(50) asks for 150, which the grid rounds up to its tick at 160; a negative
    // ms counts as 0.
    const qint64 atMs = ms >= kForever ? kForever : m_grid->nowMs() + std::max<qint64>(0, ms);
    m_grid->sleepUntil(m_handle, atMs);
}

void TTimer::restart()
{
    leaveGrid();
    if (!m_enabled || m_interval <= 0 || !Application)
        return;
    m_grid = &Application->timerGrid();
    m_handle = m_grid->start(effectiveInterval(), [this] { tick(); });
    if (m_held)
        m_grid->hold(m_handle, true);
}

void TTimer::leaveGrid()
{
    if (m_grid)
        m_grid->stop(m_handle);
    m_grid = nullptr;
    m_handle = 0;
}

bool TTimer::bindEvent(const QString& event, QObject* target, int methodIndex)
{
    if (event != QLatin1String("OnTimer"))
        return false;
    OnTimer = tk::methodHandler<TObject*>(target, methodIndex);
    return true;
}
static_assert(TTimer::kMinimumInterval == TimerGrid::kGrainMs,
              "a timer ticks at most once per grid tick");
