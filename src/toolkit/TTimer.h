// A timer component. An enabled timer runs from the moment it is created (or enabled), whether
// its window is shown or not. The platform cannot tick faster than every 10 ms, so shorter
// intervals tick every 10 ms.
#pragma once

#include "TComponent.h"
#include "Types.h"

#include <QTimer>

class TTimer : public TComponent {
    Q_OBJECT
    Q_PROPERTY(int Interval READ Interval WRITE setInterval)
    Q_PROPERTY(bool Enabled READ Enabled WRITE setEnabled)

public:
    explicit TTimer(QObject* owner = nullptr);

    int Interval() const { return m_interval; }
    void setInterval(int ms);
    bool Enabled() const { return m_enabled; }
    void setEnabled(bool on);
    // The period the timer really ticks at.
    int effectiveInterval() const;
    // One tick, as the event loop delivers it: the OnTimer handler through the guard.
    void tick();

    TNotifyEvent OnTimer;

    bool bindEvent(const QString& event, QObject* target, int methodIndex) override;

    static constexpr int kMinimumInterval = 10;

private:
    void restart();

    // A child, so that it is found with the timer and goes with it.
    QTimer m_timer{this};
    int m_interval = 1000;
    bool m_enabled = true;
};
