// One clock for the timers of the UI thread. The desktop's own timers fire on the ticks of a
// system clock; here every timer that is due fires on a tick of a 16 ms grid, so that the
// program wakes once for all of them instead of once for each.
//
// Each timer is served at the grid tick it was due for, whenever the wake for that tick comes:
// its next due time follows from the last one, never from the moment of the wake. So an
// interval that is a multiple of the grain never drifts, any other keeps its average (a 100 ms
// timer fires after 96 or 112 ms, 100 on average), and a wake that comes late by less than a
// grain costs no tick. A wake later than that serves the latest grid tick that has passed: a
// timer fires once for the ticks it missed, as a desktop's timers do, and keeps its phase.
//
// The grid knows nothing of what it wakes: each timer is a callback under a handle.
#pragma once

#include <QObject>

#include <functional>
#include <vector>

class TimerGrid : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 kGrainMs = 16;

    // Milliseconds of a monotonic clock.
    using Clock = std::function<qint64()>;
    // What a timer does when it is due. It may start, stop or delete timers, or run a nested
    // event loop (a modal window) in which the grid goes on serving the others.
    using Callback = std::function<void()>;
    // Names one start of one timer; 0 names none.
    using Handle = quint64;

    // The grid's time is the clock's time since the grid was made. Without a clock it reads
    // a steady clock of its own; a test hands it one that it drives.
    explicit TimerGrid(Clock clock = {}, QObject* parent = nullptr);
    ~TimerGrid() override;

    // Starts a timer: its first tick is due one interval from now (the interval at least
    // 1 ms). The handle stays valid until stop, or until a new start replaces it.
    Handle start(qint64 intervalMs, Callback onDue);
    void stop(Handle handle);
    bool isRunning(Handle handle) const;
    // Milliseconds until the timer is due (0 when overdue), -1 when it is not running.
    qint64 remainingMs(Handle handle) const;

    // The grid's time now.
    qint64 nowMs() const;
    // The grid tick that the next wake is for, -1 when no timer runs.
    qint64 nextWakeMs() const { return m_wakeAtMs; }
    // How many times the grid has woken the program so far.
    int wakes() const { return m_wakes; }

    // The wake for nextWakeMs(), whenever it comes: serves every timer that is due. The event
    // loop calls it; a test that drives the clock calls it itself.
    void wake();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    struct Entry {
        Handle handle;
        qint64 intervalMs;
        qint64 dueMs;
        Callback onDue;
    };

    Entry* find(Handle handle);
    const Entry* find(Handle handle) const;
    // The grid tick that a wake at nowMs serves: the one it was armed for, or, when it comes
    // a whole grain late or more, the latest tick that has passed.
    qint64 tickServed(qint64 nowMs) const;
    // Takes the timers due at tick, in order, and moves each one's due time past the tick.
    std::vector<Entry> takeDue(qint64 tick);
    void fire(const std::vector<Entry>& due);
    // Arms the wake for the grid tick at or after the earliest due time.
    void rearm();
    // That grid tick; some timer must be running.
    qint64 nextWakeAt() const;
    void disarm();

    Clock m_clock;
    qint64 m_originMs = 0;
    std::vector<Entry> m_entries;
    Handle m_lastHandle = 0;
    int m_wakeId = 0;
    int m_wakes = 0;
    qint64 m_wakeAtMs = -1;
    // The Qt timer behind the wake repeats every grain, in step with the grid.
    bool m_everyGrain = false;
    // A wake this close after its tick came on time.
    static constexpr qint64 kOnTimeMs = 2;
};
