// Timers: the 16 ms grid that all of them tick on, layout timers that run from their window's
// creation, and ticks that go on while another window is shown modally.
#include "toolkit/TApplication.h"
#include "toolkit/TForm.h"
#include "toolkit/TTimer.h"

#include <QApplication>
#include <QPointer>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <algorithm>

class TTimerForm : public TForm {
    Q_OBJECT
    Q_PROPERTY(TTimer* Fast MEMBER Fast)
    Q_PROPERTY(TTimer* Slow MEMBER Slow)
    Q_PROPERTY(TTimer* Off MEMBER Off)

public:
    // Counts the ticks; at the stopAfter-th it ends the modal showing of stopTarget.
    Q_INVOKABLE void fastTick(TObject* Sender)
    {
        if (Sender != Fast || ++ticks != stopAfter || !stopTarget)
            return;
        sawModalTarget = QApplication::activeModalWidget() == stopTarget;
        stopTarget->setModalResult(mrOk);
    }

    TTimer* Fast = nullptr;
    TTimer* Slow = nullptr;
    TTimer* Off = nullptr;
    int ticks = 0;
    int stopAfter = 0;
    TForm* stopTarget = nullptr;
    bool sawModalTarget = false;
};

// Writes down, for every tick, which timer it was and on which wake of the grid it came.
class TickLog : public QObject {
    Q_OBJECT

public:
    struct Tick {
        QString timer;
        int wake;
    };

    void follow(TTimer* timer)
    {
        timer->OnTimer = [this](TObject* sender) {
            log.append({sender->objectName(), Application->timerGrid().wakes()});
        };
    }

    QList<Tick> log;
};

class TestTimer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { m_app = std::make_unique<TApplication>(); }
    void cleanup() { m_app.reset(); }

    void shortIntervalsTickOnTheGrid_data()
    {
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("effective");
        QTest::newRow("1 ms") << 1 << 16;
        QTest::newRow("15 ms") << 15 << 16;
        QTest::newRow("16 ms") << 16 << 16;
        QTest::newRow("17 ms") << 17 << 17;
        QTest::newRow("120 ms") << 120 << 120;
        QTest::newRow("2500 ms") << 2500 << 2500;
    }
    void shortIntervalsTickOnTheGrid()
    {
        QFETCH(int, interval);
        QFETCH(int, effective);
        TTimer timer;
        timer.setInterval(interval);
        QCOMPARE(timer.Interval(), interval);
        QCOMPARE(timer.effectiveInterval(), effective);
        QVERIFY(timer.isRunning());
        const qint64 left = timer.remainingMs();
        QVERIFY2(left > 0 && left <= effective, qPrintable(QString::number(left)));
    }

    // Timers that are due together fire on one wake of the program, however late it comes:
    // the 1 ms timer is due at every grid tick, so every wake fires it, and the others (15, 16
    // and 60 ms) add no wakes of their own. No timer fires twice on one wake.
    void dueTimersShareOneWake()
    {
        TTimer fast, quarter, sixteen, slow;
        TickLog ticks;
        const std::pair<TTimer*, int> timers[] = {
            {&fast, 1}, {&quarter, 15}, {&sixteen, 16}, {&slow, 60}};
        for (const auto& [timer, interval] : timers) {
            timer->setObjectName(QStringLiteral("%1 ms").arg(interval));
            timer->setInterval(interval);
            ticks.follow(timer);
        }
        const auto count = [&](const char* name) {
            return int(std::count_if(ticks.log.begin(), ticks.log.end(),
                                     [&](const TickLog::Tick& t) { return t.timer == name; }));
        };
        QTRY_VERIFY_WITH_TIMEOUT(count("60 ms") >= 3, 10000);
        for (const auto& [timer, interval] : timers)
            timer->setEnabled(false);

        QMap<int, QStringList> byWake;
        for (const TickLog::Tick& t : ticks.log)
            byWake[t.wake].append(t.timer);
        for (const QStringList& fired : byWake) {
            QVERIFY(fired.contains(QStringLiteral("1 ms")));
            QCOMPARE(QSet<QString>(fired.begin(), fired.end()).size(), fired.size());
        }
        QCOMPARE(byWake.size(), count("1 ms"));
        // Late wakes may make a 15 or 16 ms timer skip one grid tick, never most of them.
        QVERIFY2(count("15 ms") * 3 >= byWake.size() && count("16 ms") * 3 >= byWake.size(),
                 qPrintable(QStringLiteral("%1 wakes, %2 and %3 ticks")
                                .arg(byWake.size())
                                .arg(count("15 ms"))
                                .arg(count("16 ms"))));
    }

    void aTimerStoppedEarlierInTheWakeDoesNotFire()
    {
        TTimer first, second;
        first.setInterval(16);
        second.setInterval(16);
        int secondTicks = 0;
        first.OnTimer = [&](TObject*) { second.setEnabled(false); };
        second.OnTimer = [&](TObject*) { ++secondTicks; };
        // The first handler stops the second timer on the wake that would fire both.
        QTRY_VERIFY(!second.isRunning());
        QCOMPARE(secondTicks, 0);
        first.setEnabled(false);
    }

    // A timer runs on the grid of the application that exists when it starts; one that
    // outlives its application stops with it and starts again on the next one.
    void aTimerOutlivesItsApplication()
    {
        auto timer = std::make_unique<TTimer>();
        QVERIFY(timer->isRunning());
        m_app.reset();
        QVERIFY(!timer->isRunning());
        QCOMPARE(timer->remainingMs(), -1);
        timer->setEnabled(true);
        QVERIFY(!timer->isRunning());

        m_app = std::make_unique<TApplication>();
        timer->setInterval(50);
        QVERIFY(timer->isRunning());
        QCOMPARE(Application->timerGrid().nextWakeMs() % TimerGrid::kGrainMs, 0);
        timer.reset();
        QCOMPARE(Application->timerGrid().nextWakeMs(), -1);
    }

    void layoutTimersRunFromCreationOfAHiddenWindow()
    {
        TTimerForm* form = nullptr;
        m_app->CreateForm(form);
        QVERIFY(!form->isVisible());
        QVERIFY(form->Fast->isRunning());
        QCOMPARE(form->Fast->effectiveInterval(), 16);
        QVERIFY(form->Slow->isRunning());
        QCOMPARE(form->Slow->effectiveInterval(), 20);
        QVERIFY(!form->Off->isRunning());
        QVERIFY(!form->Off->Enabled());

        form->Off->setEnabled(true);
        QVERIFY(form->Off->isRunning());
        QCOMPARE(form->Off->effectiveInterval(), 100);
        form->Slow->setEnabled(false);
        QVERIFY(!form->Slow->isRunning());
    }

    void hiddenWindowsTimerTicksDuringAModalShowing()
    {
        TTimerForm* ticking = nullptr;
        TTimerForm* modal = nullptr;
        m_app->CreateForm(ticking);
        m_app->CreateForm(modal);
        modal->Fast->setEnabled(false);
        ticking->stopAfter = 5;
        ticking->stopTarget = modal;
        // Should the ticks never come, this ends the showing so that the test fails cleanly.
        QPointer<TForm> guard = modal;
        QTimer::singleShot(60000, [guard] {
            if (guard && guard->Modal())
                guard->Close();
        });

        QCOMPARE(modal->ShowModal(), mrOk);
        QVERIFY(ticking->sawModalTarget);
        QCOMPARE(ticking->ticks, 5);
        QVERIFY(!ticking->isVisible());
        QVERIFY(!modal->isVisible());
    }

private:
    std::unique_ptr<TApplication> m_app;
};

QTEST_MAIN(TestTimer)
#include "tst_timer.moc"
