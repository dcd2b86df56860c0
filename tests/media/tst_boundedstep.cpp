// A bounded step that the UI thread walked away from ends on its worker, later: its late end
// runs on the UI thread while the application object is there, and is dropped unrun once the
// object has begun to go; whatever the step held is freed either way, once. The application
// objects are made and destroyed here, one after the other, while abandoned workers finish
// around their end (run in the sanitizer build, a worker that reached a destroyed application
// or event dispatcher fails it).
#include "media/base/BoundedStep.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// A step that blocks until it is let go.
class Gate {
public:
    void wait()
    {
        std::unique_lock lock(m_mutex);
        m_opened.wait(lock, [this] { return m_open; });
    }
    void open()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_opened.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_opened;
    bool m_open = false;
};

// What the step holds; counts its own end.
struct Held {
    explicit Held(std::atomic<int>& freed) : m_freed(freed) {}
    ~Held() { ++m_freed; }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    std::atomic<int>& m_freed;
};

struct Counts {
    std::atomic<int> freed{0};
    std::atomic<int> lateOnUiThread{0};
    std::atomic<int> lateElsewhere{0};
};

// Starts a step that blocks on the gate and walks away from it at once.
void abandonStep(const std::shared_ptr<Gate>& gate, Counts& counts, QThread* uiThread)
{
    auto held = std::make_shared<Held>(counts.freed);
    const std::optional<bool> result = BoundedStep::run<bool>(
        [gate, held] {
            gate->wait();
            return true;
        },
        QDeadlineTimer(1),
        [&counts, uiThread] {
            ++(QThread::currentThread() == uiThread ? counts.lateOnUiThread : counts.lateElsewhere);
        });
    QVERIFY(!result);
}

// Without an application nothing pumps events: wait for the workers by polling.
bool workersEnded(int withinMs)
{
    QElapsedTimer clock;
    clock.start();
    while (BoundedStep::pending() > 0 && clock.elapsed() < withinMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return BoundedStep::pending() == 0;
}

char g_name[] = "TestBoundedStep";
char* g_argv[] = {g_name, nullptr};

// When, around the application object's end, the abandoned worker is let go.
enum class Moment { BeforeEnd, AsEndBegins, AfterEnd };

// Set by the case that runs, for the post routine (which takes no argument).
std::shared_ptr<Gate> g_gateAtEnd;
std::atomic<int> g_spinAtEndUs{0};

// Runs when the application object begins to go, before the device's own routine does (they
// run newest first): lets the worker go and gives it a moment to be on its way.
void openGateAsEndBegins()
{
    if (!g_gateAtEnd)
        return;
    g_gateAtEnd->open();
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::microseconds(g_spinAtEndUs.load());
    while (std::chrono::steady_clock::now() < until) {
    }
    g_gateAtEnd.reset();
}

} // namespace

class TestBoundedStep : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The application stays: the late end runs on its thread, and what the step held goes.
    void lateEndRunsOnUiThread()
    {
        int argc = 1;
        QCoreApplication app(argc, g_argv);
        Counts counts;
        auto gate = std::make_shared<Gate>();
        abandonStep(gate, counts, app.thread());
        QCOMPARE(counts.freed.load(), 0);
        gate->open();
        QTRY_COMPARE(counts.lateOnUiThread.load(), 1);
        QCOMPARE(counts.lateElsewhere.load(), 0);
        QCOMPARE(counts.freed.load(), 1);
        QTRY_COMPARE(BoundedStep::pending(), 0);
    }

    // Called on the UI thread the call runs at once; from a worker it waits for the UI thread.
    void callsReachTheUiThread()
    {
        int argc = 1;
        QCoreApplication app(argc, g_argv);
        QThread* ranOn = nullptr;
        BoundedStep::onUiThread([&ranOn] { ranOn = QThread::currentThread(); });
        QCOMPARE(ranOn, app.thread());
        ranOn = nullptr;
        std::thread([&ranOn] {
            BoundedStep::onUiThread([&ranOn] { ranOn = QThread::currentThread(); });
        }).join();
        QCOMPARE(ranOn, nullptr);
        QTRY_COMPARE(ranOn, app.thread());
    }

    // A step abandoned just before the application object goes, let go before, as, and after
    // it goes: never a late end off the UI thread, the held data freed once, no worker left.
    void stepAbandonedAsApplicationGoes_data()
    {
        QTest::addColumn<Moment>("moment");
        QTest::newRow("before") << Moment::BeforeEnd;
        QTest::newRow("as it begins to go") << Moment::AsEndBegins;
        QTest::newRow("after") << Moment::AfterEnd;
    }
    void stepAbandonedAsApplicationGoes()
    {
        QFETCH(Moment, moment);
        constexpr int kRounds = 60;
        Counts counts;
        for (int round = 0; round < kRounds; ++round) {
            int argc = 1;
            auto app = std::make_unique<QCoreApplication>(argc, g_argv);
            auto gate = std::make_shared<Gate>();
            abandonStep(gate, counts, app->thread());
            if (moment == Moment::BeforeEnd) {
                gate->open();
                std::this_thread::sleep_for(std::chrono::microseconds(round * 10));
            } else if (moment == Moment::AsEndBegins) {
                g_gateAtEnd = gate;
                g_spinAtEndUs = round * 5;
                qAddPostRoutine(openGateAsEndBegins);
            }
            app.reset();
            if (moment == Moment::AfterEnd)
                gate->open();
            QVERIFY(workersEnded(5000));
        }
        QCOMPARE(counts.freed.load(), kRounds);
        QCOMPARE(counts.lateElsewhere.load(), 0);
        // Nothing pumped the events before the application went: no late end ran.
        QCOMPARE(counts.lateOnUiThread.load(), 0);
    }
};

QTEST_APPLESS_MAIN(TestBoundedStep)
#include "tst_boundedstep.moc"
