// Timers: the 10 ms floor, layout timers that run from their window's creation, and ticks
// that go on while another window is shown modally.
#include "toolkit/TApplication.h"
#include "toolkit/TForm.h"
#include "toolkit/TTimer.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>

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

namespace {
QTimer* innerTimer(TTimer* timer)
{
    return timer->findChild<QTimer*>();
}
} // namespace

class TestTimer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { m_app = std::make_unique<TApplication>(); }
    void cleanup() { m_app.reset(); }

    void shortIntervalsTickEveryTenMs_data()
    {
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("effective");
        QTest::newRow("1 ms") << 1 << 10;
        QTest::newRow("9 ms") << 9 << 10;
        QTest::newRow("10 ms") << 10 << 10;
        QTest::newRow("11 ms") << 11 << 11;
        QTest::newRow("120 ms") << 120 << 120;
        QTest::newRow("2500 ms") << 2500 << 2500;
    }
    void shortIntervalsTickEveryTenMs()
    {
        QFETCH(int, interval);
        QFETCH(int, effective);
        TTimer timer;
        timer.setInterval(interval);
        QCOMPARE(timer.Interval(), interval);
        QCOMPARE(timer.effectiveInterval(), effective);
        QTimer* inner = innerTimer(&timer);
        QVERIFY(inner);
        QVERIFY(inner->isActive());
        QCOMPARE(inner->interval(), effective);
    }

    void layoutTimersRunFromCreationOfAHiddenWindow()
    {
        TTimerForm* form = nullptr;
        m_app->CreateForm(form);
        QVERIFY(!form->isVisible());
        QVERIFY(innerTimer(form->Fast)->isActive());
        QCOMPARE(innerTimer(form->Fast)->interval(), 10);
        QVERIFY(innerTimer(form->Slow)->isActive());
        QCOMPARE(innerTimer(form->Slow)->interval(), 20);
        QVERIFY(!innerTimer(form->Off)->isActive());
        QVERIFY(!form->Off->Enabled());

        form->Off->setEnabled(true);
        QVERIFY(innerTimer(form->Off)->isActive());
        QCOMPARE(innerTimer(form->Off)->interval(), 100);
        form->Slow->setEnabled(false);
        QVERIFY(!innerTimer(form->Slow)->isActive());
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
        QTimer::singleShot(60000, [guard] { if (guard && guard->Modal()) guard->Close(); });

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
