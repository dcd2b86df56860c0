#include "TTimer.h"

#include "Guard.h"

#include <algorithm>

TTimer::TTimer(QObject* owner) : TComponent(owner)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &TTimer::tick);
    restart();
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

void TTimer::tick()
{
    tk::fire(OnTimer, this);
}

void TTimer::restart()
{
    m_timer.stop();
    if (m_enabled && m_interval > 0)
        m_timer.start(effectiveInterval());
}

bool TTimer::bindEvent(const QString& event, QObject* target, int methodIndex)
{
    if (event != QLatin1String("OnTimer"))
        return false;
    OnTimer = tk::methodHandler<TObject*>(target, methodIndex);
    return true;
}
