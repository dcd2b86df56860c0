#include "TTimer.h"

#include "Guard.h"
#include "TimerGrid.h"

#include <QScopedValueRollback>

#include <algorithm>

TTimer::TTimer(QObject* owner) : TComponent(owner)
{
    restart();
}

TTimer::~TTimer()
{
    if (TimerGrid* grid = TimerGrid::existing())
        grid->stop(this);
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
    return std::max(m_interval, kMinimumInterval);
}

bool TTimer::isRunning() const
{
    const TimerGrid* grid = TimerGrid::existing();
    return grid && grid->isRunning(this);
}

void TTimer::tick()
{
    // A handler that runs a nested loop (a modal window) is not entered again from inside it.
    if (m_inTick)
        return;
    const QScopedValueRollback<bool> inTick(m_inTick, true);
    tk::fire(OnTimer, this);
}

void TTimer::restart()
{
    if (m_enabled && m_interval > 0)
        TimerGrid::instance()->start(this, effectiveInterval());
    else if (TimerGrid* grid = TimerGrid::existing())
        grid->stop(this);
}

bool TTimer::bindEvent(const QString& event, QObject* target, int methodIndex)
{
    if (event != QLatin1String("OnTimer"))
        return false;
    OnTimer = tk::methodHandler<TObject*>(target, methodIndex);
    return true;
}
static_assert(TTimer::kMinimumInterval == TimerGrid::kGrainMs, "a timer ticks at most once per grid tick");
