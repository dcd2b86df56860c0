// The About box as a window: its layout, its creation, its timers and the montage's pause.
#include "ReferenceRenderer.h"

#include "about/RainRandom.h"
#include "about/RainRenderer.h"
#include "about/TForm6.h"
#include "toolkit/TApplication.h"

#include <QApplication>
#include <QPaintEvent>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {
std::unique_ptr<TForm6> createBox()
{
    auto form = std::make_unique<TForm6>();
    form->create();
    return form;
}

// A box whose timers tick only when the test says so: the real ones would move the field
// between a tick and the check that follows it.
std::unique_ptr<TForm6> createHandDrivenBox()
{
    auto form = createBox();
    for (TTimer* timer : {form->updateabout, form->OncePerSecond, form->eightinterval,
                          form->rainrefresh, form->gorblimer})
        timer->setEnabled(false);
    return form;
}

bool showsTheCurrentState(TForm6& form)
{
    const QImage shown = form.raincode->image();
    const QImage expected = ReferenceRenderer::render(form.field(), form.rows());
    if (shown.size() != expected.size())
        return false;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            if (std::abs(qGreen(shown.pixel(x, y)) - qGreen(expected.pixel(x, y))) > 2)
                return false;
        }
    }
    return true;
}

// What the window really shows of the picture (the offscreen platform's backing store), after
// the pending repaints ran.
QImage onScreen(TForm6& form)
{
    QCoreApplication::processEvents();
    const QImage window = form.screen()->grabWindow(form.winId()).toImage();
    const QRect at(form.raincode->mapTo(&form, QPoint(0, 0)), form.raincode->size());
    return window.copy(at).convertToFormat(QImage::Format_RGB32);
}

// Counts the paints of one widget and the area they covered.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;
    QRegion painted;
    int mostRects = 0; // of one paint's region

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            const QRegion& region = static_cast<QPaintEvent*>(event)->region();
            painted += region;
            mostRects = std::max(mostRects, int(region.rectCount()));
        }
        return false;
    }
};
} // namespace

class TestTForm6 : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { RainRandom::resetForTests(); }

    void layoutLoads()
    {
        const auto form = createBox();
        QCOMPARE(form->ClientWidth(), 329);
        QCOMPARE(form->ClientHeight(), 204);
        QCOMPARE(form->Caption(), QStringLiteral("About Mad Bazzo Gorble's Media Player"));
        QCOMPARE(form->BorderStyle(), TForm::bsToolWindow);
        QCOMPARE(form->Panel1->geometry(), QRect(1, 1, 327, 176));
        QCOMPARE(form->Panel1->Color(), tk::clFuchsia);
        QCOMPARE(form->raincode->parentWidget(), form->Panel1);
        QCOMPARE(form->raincode->geometry(), QRect(1, 0, 325, 175));
        QCOMPARE(form->raincode->image().size(), QSize(325, 175));
        // The picture that the box composes is the image's size.
        QCOMPARE(QSize(RainRenderer::kWidth, RainRenderer::kHeight), QSize(325, 175));
        QCOMPARE(form->Button1->geometry(), QRect(1, 178, 327, 25));
        QCOMPARE(form->Button1->Caption(),
                 QStringLiteral("Back to Mad Bazzo Gorble's Media Player"));
        QCOMPARE(form->Button1->ModalResult, TModalResult(1));
        const auto labels = {form->Label1, form->Label2, form->Label3, form->Label4, form->Label5};
        for (TLabel* label : labels) {
            QCOMPARE(label->parentWidget(), form->Panel1);
            QVERIFY(label->Caption().isEmpty());
        }
    }

    void timersRunFromCreation_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("interval");
        QTest::newRow("updateabout") << "updateabout" << 15;
        QTest::newRow("gorblimer") << "gorblimer" << 16;
        QTest::newRow("rainrefresh") << "rainrefresh" << 60;
        QTest::newRow("OncePerSecond") << "OncePerSecond" << 100;
        QTest::newRow("eightinterval") << "eightinterval" << 400;
    }

    void timersRunFromCreation()
    {
        QFETCH(QString, name);
        const auto form = createBox();
        auto* timer = form->property(name.toLatin1()).value<TTimer*>();
        QVERIFY(timer);
        QTEST(timer->Interval(), "interval");
        QVERIFY(timer->Enabled());
        QCOMPARE(form->findChildren<TTimer*>().size(), 5);
    }

    void creationSeedsTheField()
    {
        const auto form = createBox();
        RainRandom::resetForTests();
        RainField expected;
        expected.seed();
        for (int r = 1; r <= RainField::kRows; ++r) {
            for (int c = 1; c <= RainField::kColumns; ++c) {
                QCOMPARE(form->field().rainletter[c][r], expected.rainletter[c][r]);
                QCOMPARE(form->field().rainbright[c][r], expected.rainbright[c][r]);
            }
        }
        QCOMPARE(form->rows().rowtext[7], QByteArray(55, ' '));
    }

    void fieldTimersCallTheirHandlers()
    {
        const auto form = createBox();
        const quint32 seeded = RainRandom::state();
        form->rainrefresh->tick();
        QCOMPARE(form->field().fadephase, quint8(1));
        QCOMPARE(RainRandom::state(), seeded); // advancing and fading draw nothing
        form->OncePerSecond->tick();
        const quint32 afterDrops = RainRandom::state();
        RainRandom::resetForTests(seeded);
        for (int c = 1; c <= RainField::kColumns; ++c) // one draw per column without a drop
            RainRandom::draw(90);
        QCOMPARE(afterDrops, RainRandom::state());
        const qint32 before = form->field().rainletter[10][10];
        for (int i = 0; i < 40 && form->field().rainletter[10][10] == before; ++i)
            form->eightinterval->tick();
        QVERIFY(form->field().rainletter[10][10] != before);
    }

    void shownBoxShowsEveryTick()
    {
        const auto form = createHandDrivenBox();
        for (int i = 0; i < 30; ++i) // the rain moves while nobody looks
            form->rainrefresh->tick();
        form->Show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QVERIFY(showsTheCurrentState(*form)); // the first frame seen is the current one
        form->rainrefresh->tick();
        form->OncePerSecond->tick();
        QVERIFY(!showsTheCurrentState(*form));
        form->updateabout->tick();
        QVERIFY(showsTheCurrentState(*form));
        QCOMPARE(onScreen(*form), form->raincode->image());
    }

    void onlyChangesArePainted()
    {
        const auto form = createHandDrivenBox();
        form->Show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QCoreApplication::processEvents();
        PaintCounter counter(form->raincode);
        // New drops mark columns only: the picture stays, nothing is painted.
        for (int i = 0; i < 5; ++i) {
            form->OncePerSecond->tick();
            form->updateabout->tick();
        }
        QCoreApplication::processEvents();
        QCOMPARE(counter.paints, 0);
        // Each drop, fade and letter change reaches the screen, tick after tick.
        for (int i = 0; i < 40; ++i) {
            form->OncePerSecond->tick();
            form->rainrefresh->tick();
            if (i % 7 == 0)
                form->eightinterval->tick();
            form->updateabout->tick();
            QVERIFY(showsTheCurrentState(*form));
            QCOMPARE(onScreen(*form), form->raincode->image());
        }
        QVERIFY(counter.paints > 0);
        QVERIFY(counter.painted.boundingRect().isValid());
        // Each frame repaints one rectangle, which Qt copies without splitting it into spans.
        QCOMPARE(counter.mostRects, 1);
    }

    void montageCountsOnlyWhileActive()
    {
        const auto form = createBox();
        for (int i = 0; i < 100; ++i)
            form->gorblimer->tick();
        QCOMPARE(form->montage().montagetick, 0);
        form->Show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QVERIFY(form->Active());
        for (int i = 0; i < 40; ++i)
            form->gorblimer->tick();
        QCOMPARE(form->montage().montagetick, 40);
        form->Hide();
        for (int i = 0; i < 100; ++i)
            form->gorblimer->tick();
        QCOMPARE(form->montage().montagetick, 40);
        form->Show();
        // The offscreen platform does not activate a window again after hiding it; a desktop
        // does, as this does (Qt 6.8 deprecates the call; here it stands in for the desktop).
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        QApplication::setActiveWindow(form.get());
        QT_WARNING_POP
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QVERIFY(form->Active());
        for (int i = 0; i < 13; ++i)
            form->gorblimer->tick();
        QCOMPARE(form->montage().montagetick, 53);
        QVERIFY(form->rows().rowtext[7].startsWith("MAD BAZZO"));
    }
};

QTEST_MAIN(TestTForm6)
#include "tst_tform6.moc"
