// The About box while nobody sees it: its timers are held and served in batches, about once a
// second, and at once when the box is shown. On a clock that the test drives, the rain field,
// the random numbers and the rows must come out exactly as a grid that woke for every grain of
// the same time leaves them.
#include "about/RainRandom.h"
#include "about/TForm6.h"
#include "main_window/TForm4.h"
#include "toolkit/TApplication.h"

#include <QTest>

#include <cstring>
#include <memory>

namespace {

bool sameField(const RainField& a, const RainField& b)
{
    return std::memcmp(a.rainletter, b.rainletter, sizeof a.rainletter) == 0 &&
           std::memcmp(a.rainbright, b.rainbright, sizeof a.rainbright) == 0 &&
           std::memcmp(a.raindrop, b.raindrop, sizeof a.raindrop) == 0 &&
           a.fadephase == b.fadephase;
}

// What the box's handlers keep.
struct AboutState {
    RainField field;
    MessageRows rows;
    quint32 random = 0;

    bool operator==(const AboutState& other) const
    {
        if (!sameField(field, other.field) || random != other.random)
            return false;
        for (int r = 0; r <= MessageRows::kRows; ++r) {
            if (rows.rowtext[r] != other.rows.rowtext[r] ||
                rows.rowpeak[r] != other.rows.rowpeak[r] ||
                rows.rowbase[r] != other.rows.rowbase[r] ||
                rows.rowradius[r] != other.rows.rowradius[r])
                return false;
        }
        return true;
    }
};

enum class Run {
    EveryGrain, // the box's timers let go from its creation: one wake per grain
    Hidden,     // hidden all along; what was held served at the end
    Shown,      // hidden, then shown at the end
};

struct Outcome {
    AboutState state;
    int wakes = 0;
};

// An application on a driven clock with the About box created hidden, run for ms: every wake
// the grid arms comes on time. No event loop runs, so only the test wakes the grid.
Outcome runBox(Run run, qint64 ms)
{
    qint64 now = 0;
    RainRandom::resetForTests();
    auto app = std::make_unique<TApplication>([&now] { return now; });
    TForm4* main = nullptr; // the main window's timers are never held: a window without any
    app->CreateForm(main);
    TForm6* box = nullptr;
    app->CreateForm(box);
    if (run == Run::EveryGrain)
        TTimer::release(box->findChildren<TTimer*>());
    TimerGrid& grid = app->timerGrid();
    for (qint64 next = grid.nextWakeMs(); next >= 0 && next <= ms; next = grid.nextWakeMs()) {
        now = next;
        grid.wake();
    }
    now = ms;
    Outcome outcome;
    outcome.wakes = grid.wakes();
    if (run == Run::Hidden)
        grid.serveHeld();
    if (run == Run::Shown)
        box->Show();
    outcome.state = {box->field(), box->rows(), RainRandom::state()};
    box->Hide();
    return outcome;
}

} // namespace

class TestAboutHidden : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void hiddenBoxEndsAsEveryGrainWould_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::newRow("0.7 s, before the first batch") << qint64(700);
        QTest::newRow("5 s, shown off a grain") << qint64(5003);
        QTest::newRow("2 minutes") << qint64(120011);
    }
    void hiddenBoxEndsAsEveryGrainWould()
    {
        QFETCH(qint64, ms);
        const Outcome every = runBox(Run::EveryGrain, ms);
        const Outcome hidden = runBox(Run::Hidden, ms);
        const Outcome shown = runBox(Run::Shown, ms);
        QVERIFY(every.state.random != 0);
        QVERIFY(hidden.state == every.state);
        QVERIFY(shown.state == every.state);
        QCOMPARE(every.wakes, int(ms / TimerGrid::kGrainMs));
        // Hidden, the grid woke once a batch period for the box (and for nothing else).
        QCOMPARE(hidden.wakes, int(ms / TimerGrid::kBatchMs));
    }

    // The state between batches is the one the last batch left: a hidden box that is asked
    // for nothing has served every tick up to its latest batch, and no tick after it.
    void betweenBatchesTheLastBatchHolds()
    {
        const qint64 batch = 3 * TimerGrid::kBatchMs;
        const Outcome every = runBox(Run::EveryGrain, batch);
        qint64 now = 0;
        RainRandom::resetForTests();
        auto app = std::make_unique<TApplication>([&now] { return now; });
        TForm4* main = nullptr;
        app->CreateForm(main);
        TForm6* box = nullptr;
        app->CreateForm(box);
        TimerGrid& grid = app->timerGrid();
        while (grid.nextWakeMs() >= 0 && grid.nextWakeMs() <= batch + 500) {
            now = grid.nextWakeMs();
            grid.wake();
        }
        QCOMPARE(grid.wakes(), 3);
        QCOMPARE(RainRandom::state(), every.state.random);
        QVERIFY(sameField(box->field(), every.state.field));
    }
};

QTEST_MAIN(TestAboutHidden)
#include "tst_abouthidden.moc"
