// One clock for all timer components of the UI thread. The desktop's own timers fire on the
// ticks of a system clock; here every timer that is due fires on the next tick of a 16 ms grid,
// so that the program wakes once for all of them instead of once for each. A timer's ticks keep
// their average spacing (a 100 ms timer fires after 96 or 112 ms, 100 on average); intervals
// shorter than the grid tick every 16 ms.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include <vector>

class TTimer;

class TimerGrid : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 kGrainMs = 16;

    // The grid of the running application, made on first use and gone with the application.
    static TimerGrid* instance();
    // The grid if it exists: a timer that goes after the application has nothing to leave.
    static TimerGrid* existing();

    // Starts or restarts the timer: its first tick is due one interval from now.
    void start(TTimer* timer, qint64 intervalMs);
    void stop(TTimer* timer);
    bool isRunning(const TTimer* timer) const;
    // How many times the grid has woken the program so far.
    int wakes() const { return m_wakes; }
    // Milliseconds until the timer is due (0 when overdue), -1 when it is not running.
    qint64 remainingMs(const TTimer* timer) const;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    explicit TimerGrid(QObject* parent);

    struct Entry {
        TTimer* timer;
        qint64 intervalMs;
        qint64 dueMs;
        quint64 order; // ties among timers due at once go in the order they were started
    };

    std::vector<Entry>::iterator find(const TTimer* timer);
    std::vector<Entry>::const_iterator find(const TTimer* timer) const;
    void fireDue(qint64 tick);
    // Arms the wake for the grid tick at or after the earliest due time.
    void rearm();

    QElapsedTimer m_clock;
    std::vector<Entry> m_entries;
    quint64 m_nextOrder = 0;
    int m_wakeId = 0;
    int m_wakes = 0;
    qint64 m_wakeAtMs = -1;
};
