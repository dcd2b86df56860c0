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
// A wake whose handlers would change nothing anyone can see may be left out, as long as what is
// shown and what the handlers keep come out as every grid tick would have left them. Two ways:
// a held timer (one of a hidden window) wakes nothing; its ticks are served in batches, each
// tick in due order among the other held ones, at a coarse wake at most once a batch period,
// and at once when it is let go. A sleeping timer leaves out its ticks until a given time: its
// owner knows that they would do nothing (the progress display, which can tell when its figures
// next change).
//
// The grid knows nothing of what it wakes: each timer is a callback under a handle.
#pragma once

#include <QObject>

#include <functional>
#include <limits>
#include <vector>

class TimerGrid : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 kGrainMs = 16;
    // Held timers are served at most this often (63 grains, just over a second).
    static constexpr qint64 kBatchMs = 63 * kGrainMs;
    // A time that never comes: a timer asleep until then sleeps until it is woken.
    static constexpr qint64 kNeverMs = std::numeric_limits<qint64>::max() / 4;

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

    // A held timer wakes nothing. Its ticks come due as before and are served in batches: at a
    // wake at most once a kBatchMs, every tick of every held timer up to that wake's grid tick,
    // in the order the grid would have served them. Letting one go does not serve what it
    // owes: serveHeld() first, once for all the timers let go together.
    void hold(Handle handle, bool held);
    bool isHeld(Handle handle) const;
    // Serves, in order, the held ticks up to the grid tick that has passed last.
    void serveHeld();
    // Leaves out the timer's ticks before the first of its grid ticks at or after atMs (the
    // grid's time; kNeverMs: until the next call). A tick already served never comes again;
    // atMs in the past wakes it at its next grid tick. Its phase stays.
    void sleepUntil(Handle handle, qint64 atMs);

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
        qint64 originMs; // due times are origin + n * interval
        qint64 dueMs;
        Callback onDue;
        bool held = false;
    };
    enum class Kind { Awake, Held };

    Entry* find(Handle handle);
    const Entry* find(Handle handle) const;
    // The grid tick that a wake at nowMs serves: the one it was armed for, or, when it comes
    // a whole grain late or more, the latest tick that has passed.
    qint64 tickServed(qint64 nowMs) const;
    // Takes the timers of a kind due at tick, in order, and moves each one's due time past it.
    std::vector<Entry> takeDue(qint64 tick, Kind kind);
    void fire(const std::vector<Entry>& due);
    // Serves the held ticks up to tick, one grid tick after another.
    void serveHeldUntil(qint64 tick);
    // The grid tick of the earliest due time of a kind, -1 when there is none.
    qint64 earliestTick(Kind kind) const;
    // The grid tick of the next batch of held ticks, -1 when no timer is held.
    qint64 batchTick() const;
    // Arms the wake for the grid tick that comes next: the earliest due time of a timer that
    // is not held, or the next batch of the held ones.
    void rearm();
    // That grid tick, -1 when nothing is to wake for.
    qint64 nextWakeAt() const;
    void disarm();

    Clock m_clock;
    qint64 m_originMs = 0;
    std::vector<Entry> m_entries;
    Handle m_lastHandle = 0;
    int m_wakeId = 0;
    int m_wakes = 0;
    qint64 m_wakeAtMs = -1;
    // The grid tick the latest wake served, and the one the latest batch of held ticks ran to.
    qint64 m_lastTickMs = -kGrainMs;
    qint64 m_lastBatchMs = 0;
    bool m_inBatch = false;
    // The Qt timer behind the wake repeats every grain, in step with the grid.
    bool m_everyGrain = false;
    // A wake this close after its tick came on time.
    static constexpr qint64 kOnTimeMs = 2;
};
