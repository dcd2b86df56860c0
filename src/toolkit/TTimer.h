// A timer component. An enabled timer runs from the moment it is created (or enabled), whether
// its window is shown or not. All timers tick on the application's 16 ms grid (TimerGrid), so
// shorter intervals tick every 16 ms; without an application object no timer runs.
#pragma once

#include "TComponent.h"
#include "TimerGrid.h"
#include "Types.h"

#include <QList>
#include <QPointer>

class TTimer : public TComponent {
    Q_OBJECT
    Q_PROPERTY(int Interval READ Interval WRITE setInterval)
    Q_PROPERTY(bool Enabled READ Enabled WRITE setEnabled)

public:
    explicit TTimer(QObject* owner = nullptr);
    ~TTimer() override;

    int Interval() const { return m_interval; }
    void setInterval(int ms);
    bool Enabled() const { return m_enabled; }
    void setEnabled(bool on);
    // The period the timer really ticks at, on average.
    int effectiveInterval() const;
    // Enabled with an interval, and so waiting for its next tick.
    bool isRunning() const;
    // Milliseconds until the next tick is due (0 when overdue), -1 when not running.
    qint64 remainingMs() const;
    // One tick, as the event loop delivers it: the OnTimer handler through the guard.
    void tick();

    // Held, the timer wakes nothing: its ticks are served later in batches, in the order they
    // came due (TimerGrid::hold). A window holds its timers while nobody can see it. The hold
    // stays across a change of interval or an enabling.
    void setHeld(bool held);
    bool Held() const { return m_held; }
    // Lets the timers go together: what every held timer owes up to now is served first, in
    // order, then each ticks on its own.
    static void release(const QList<TTimer*>& timers);
    // Leaves out the ticks of the next ms milliseconds (kForever: until woken), for an owner
    // that knows they would change nothing; wake() gives it back its next grid tick. A new
    // start (an enabling, a new interval) ends the sleep.
    void sleep(qint64 ms);
    void wake() { sleep(0); }
    static constexpr qint64 kForever = TimerGrid::kNeverMs;

    TNotifyEvent OnTimer;

    bool bindEvent(const QString& event, QObject* target, int methodIndex) override;

    static constexpr int kMinimumInterval = 16;

private:
    void restart();
    void leaveGrid();

    // The grid this timer runs on, and its place there.
    QPointer<TimerGrid> m_grid;
    TimerGrid::Handle m_handle = 0;

    int m_interval = 1000;
    bool m_enabled = true;
    bool m_inTick = false;
    bool m_held = false;
};
