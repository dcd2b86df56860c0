// Painting, read back from the window's pixels: bevel edges, the line bevels one pixel thick,
// the gauge's fill, transparent labels and invisible shapes that still catch the mouse.
#include "toolkit/TApplication.h"
#include "toolkit/TBevel.h"
#include "toolkit/TForm.h"
#include "toolkit/TGauge.h"
#include "toolkit/TLabel.h"
#include "toolkit/TShape.h"

#include <QImage>
#include <QScreen>
#include <QTest>

#include <algorithm>

class TPaintForm : public TForm {
    Q_OBJECT
    Q_PROPERTY(TShape* Catcher MEMBER Catcher)
    Q_PROPERTY(TLabel* Label1 MEMBER Label1)

public:
    Q_INVOKABLE void caught(TObject* Sender, TMouseButton, TShiftState, int X, int Y)
    {
        presses << Sender;
        lastPoint = QPoint(X, Y);
    }

    TShape* Catcher = nullptr;
    TLabel* Label1 = nullptr;
    QList<TObject*> presses;
    QPoint lastPoint;
};

namespace {
const QColor kLight = tk::toQColor(tk::clBtnHighlight);
const QColor kDark = tk::toQColor(tk::clBtnShadow);
const QColor kForm(183, 188, 255);      // 16759991
const QColor kGaugeFore(32, 111, 255);  // 16740128
const QColor kGaugeBack(167, 200, 254); // 16697511
const QColor kGround(211, 225, 250);    // 16441811
const QColor kUnderneath(255, 0, 0);    // 255

QColor at(const QImage& image, int x, int y)
{
    return image.pixelColor(x, y);
}
} // namespace

class TestPainting : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_app = std::make_unique<TApplication>();
        m_app->CreateForm(m_form);
        m_form->Show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form));
        m_image = m_form->grab().toImage();
    }
    void cleanup() { m_app.reset(); }

    void bevelEdges_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<QColor>("colour");
        // Raised line bevels one pixel thick: light along the top and left, dark along the
        // bottom and right.
        QTest::newRow("top line, raised") << QPoint(100, 0) << kLight;
        QTest::newRow("bottom line, raised") << QPoint(100, 50) << kDark;
        QTest::newRow("left line, raised") << QPoint(0, 25) << kLight;
        QTest::newRow("right line, raised") << QPoint(270, 25) << kDark;
        // A lowered box: dark top and left, light bottom and right.
        QTest::newRow("lowered box, top") << QPoint(100, 6) << kDark;
        QTest::newRow("lowered box, left") << QPoint(4, 12) << kDark;
        QTest::newRow("lowered box, bottom") << QPoint(100, 17) << kLight;
        QTest::newRow("lowered box, right") << QPoint(265, 12) << kLight;
        // A raised box: light top and left, dark bottom and right, nothing inside.
        QTest::newRow("raised box, top") << QPoint(100, 51) << kLight;
        QTest::newRow("raised box, left") << QPoint(0, 65) << kLight;
        QTest::newRow("raised box, bottom") << QPoint(100, 78) << kDark;
        QTest::newRow("raised box, right") << QPoint(270, 65) << kDark;
        QTest::newRow("raised box, inside") << QPoint(100, 65) << kForm;
        QTest::newRow("between the strips") << QPoint(100, 30) << kForm;
    }
    void bevelEdges()
    {
        QFETCH(QPoint, point);
        QFETCH(QColor, colour);
        QCOMPARE(at(m_image, point.x(), point.y()), colour);
    }

    void gaugeFillWidth_data()
    {
        QTest::addColumn<int>("progress");
        QTest::addColumn<int>("maxValue");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("fill");
        QTest::newRow("empty") << 0 << 255 << 260 << 0;
        QTest::newRow("127 of 255: 49 percent") << 127 << 255 << 260 << 127;
        QTest::newRow("128 of 255: 50 percent") << 128 << 255 << 260 << 130;
        QTest::newRow("254 of 255: 99 percent") << 254 << 255 << 260 << 257;
        QTest::newRow("full") << 255 << 255 << 260 << 260;
        QTest::newRow("above the maximum") << 300 << 255 << 260 << 260;
        QTest::newRow("below the minimum") << -5 << 255 << 260 << 0;
        QTest::newRow("empty range") << 10 << 0 << 260 << 0;
        QTest::newRow("one percent of 99 px") << 1 << 100 << 99 << 0;
        QTest::newRow("large values") << 2000000000 << 2000000000 << 260 << 260;
    }
    void gaugeFillWidth()
    {
        QFETCH(int, progress);
        QFETCH(int, maxValue);
        QFETCH(int, width);
        QFETCH(int, fill);
        QCOMPARE(TGauge::fillWidth(progress, 0, maxValue, width), fill);
    }

    void gaugePaintsItsFill()
    {
        // Gauge1 at x 5, 260 wide, 127 of 255: 127 pixels filled.
        QCOMPARE(at(m_image, 5, 12), kGaugeFore);
        QCOMPARE(at(m_image, 5 + 126, 12), kGaugeFore);
        QCOMPARE(at(m_image, 5 + 127, 12), kGaugeBack);
        QCOMPARE(at(m_image, 264, 12), kGaugeBack);
    }

    void gaugeOnScreenFollowsEveryValue_data()
    {
        QTest::addColumn<bool>("withText");
        QTest::newRow("fill only, as Gauge1") << false;
        QTest::newRow("fill, border and text") << true;
    }
    void gaugeOnScreenFollowsEveryValue()
    {
        // The gauge repaints only what a new value changes; what the window shows after each
        // value must still be the gauge painted afresh at that value, up and down.
        QFETCH(bool, withText);
        QWidget window;
        window.resize(270, 24);
        auto* gauge = new TGauge(&window);
        TGauge fresh;
        for (TGauge* g : {gauge, &fresh}) {
            g->setGeometry(5, 5, 260, 14);
            g->setProperty("MaxValue", 255);
            g->setProperty("ShowText", withText);
            g->setProperty("Border", withText);
        }
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QList<int> values;
        for (int v = 0; v <= 260; v += 1)
            values << v;
        for (int v = 255; v >= -3; v -= 7)
            values << v;
        values << 128 << 127 << 200 << 0;
        for (const int v : values) {
            gauge->setProgress(v);
            fresh.setProgress(v);
            QCoreApplication::processEvents();
            const QImage shown = window.screen()
                                     ->grabWindow(window.winId())
                                     .toImage()
                                     .copy(gauge->geometry())
                                     .convertToFormat(QImage::Format_RGB32);
            const QImage expected = fresh.grab().toImage().convertToFormat(QImage::Format_RGB32);
            QVERIFY2(shown == expected, qPrintable(QStringLiteral("value %1").arg(v)));
        }
    }

    void labelOnScreenFollowsEveryCaption_data()
    {
        QTest::addColumn<int>("alignment");
        QTest::addColumn<bool>("transparent");
        QTest::newRow("transparent and centred over a gauge, as Label2")
            << int(TLabel::taCenter) << true;
        QTest::newRow("opaque, left") << int(TLabel::taLeftJustify) << false;
        QTest::newRow("transparent, right") << int(TLabel::taRightJustify) << true;
    }
    void labelOnScreenFollowsEveryCaption()
    {
        // A new caption repaints only where the old and the new text lie, and a transparent
        // label draws nothing where what repaints beneath it misses its text; what the window
        // shows after each caption must still be the label painted afresh over the gauge.
        QFETCH(int, alignment);
        QFETCH(bool, transparent);
        QWidget window;
        QWidget fresh;
        TLabel* label = nullptr;
        TLabel* freshLabel = nullptr;
        for (QWidget* w : {&window, &fresh}) {
            w->resize(270, 24);
            // As on the main window: a shape beneath the gauge, a box bevel around it.
            auto* ground = new TShape(w);
            ground->setGeometry(5, 7, 260, 10);
            ground->setProperty("BrushColor", 0x0000FF);
            auto* gauge = new TGauge(w);
            gauge->setGeometry(5, 7, 260, 10);
            gauge->setProperty("ShowText", false); // as Gauge1: a new value repaints its edge
            gauge->setProgress(40);
            auto* frame = new TBevel(w);
            frame->setGeometry(4, 6, 262, 12);
            frame->setProperty("Shape", int(TBevel::bsBox));
            frame->setProperty("Style", int(TBevel::bsLowered));
            auto* l = new TLabel(w);
            l->setGeometry(3, 6, 262, 12);
            l->setProperty("Alignment", alignment);
            l->setProperty("Transparent", transparent);
            // Slanted, so that glyphs reach past their advance.
            l->setFontSpec(QStringLiteral("MS Serif"), -9, true, true, tk::clBlack);
            (w == &window ? label : freshLabel) = l;
        }
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QStringList captions;
        for (int p = 0; p <= 100; p += 1)
            captions << QString::number(p) + QLatin1Char('%');
        captions << QStringLiteral("100%") << QStringLiteral("9%") << QString()
                 << QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW")
                 << QStringLiteral("f") << QStringLiteral("WWWWWWWWWW");
        // The gauge beneath moves on with each caption and twice more under it, in steps of
        // 1 % (under 3 pixels), as the bar under the percentage does. Then the same with a
        // larger font, the captions backwards: the last caption stays as the font changes, and
        // where its text lies is measured again, not taken from the old font, or the short one
        // after it would leave the wider text's ends on screen.
        int progress = 0;
        for (const int size : {-9, -14}) {
            for (TLabel* l : {label, freshLabel})
                l->setFontSpec(QStringLiteral("MS Serif"), size, true, size == -9, tk::clBlack);
            for (const QString& caption : captions) {
                label->setCaption(caption);
                freshLabel->setCaption(caption);
                for (int step = 0; step < 3; ++step) {
                    progress = (progress + 1) % 101;
                    for (QWidget* w : {&window, &fresh})
                        w->findChild<TGauge*>()->setProgress(progress);
                    QCoreApplication::processEvents();
                    const QImage shown = window.screen()
                                             ->grabWindow(window.winId())
                                             .toImage()
                                             .copy(window.rect())
                                             .convertToFormat(QImage::Format_RGB32);
                    const QImage expected = fresh.grab().toImage().convertToFormat(
                        QImage::Format_RGB32);
                    QVERIFY2(shown == expected, qPrintable(QStringLiteral("\"%1\" at %2, size %3")
                                                               .arg(caption)
                                                               .arg(progress)
                                                               .arg(size)));
                }
            }
            std::reverse(captions.begin(), captions.end());
        }
    }

    void bevelRedrawsItsEdgesOverWhatRepaintsBeneath_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<QRect>("area"); // in the bevel's own coordinates, 40 x 20
        const QList<std::pair<const char*, QRect>> areas = {
            {"inside", QRect(1, 1, 38, 18)},
            {"top edge", QRect(10, 0, 5, 3)},
            {"bottom edge", QRect(10, 17, 5, 3)},
            {"left edge", QRect(0, 5, 2, 5)},
            {"right edge", QRect(39, 5, 1, 5)},
            {"a corner pixel", QRect(39, 19, 1, 1)},
            {"across the whole box", QRect(0, 0, 40, 20)}};
        for (const auto& [name, area] : areas) {
            QTest::newRow(qPrintable(QStringLiteral("box, %1").arg(name)))
                << int(TBevel::bsBox) << area;
            QTest::newRow(qPrintable(QStringLiteral("top line, %1").arg(name)))
                << int(TBevel::bsTopLine) << area;
        }
    }
    void bevelRedrawsItsEdgesOverWhatRepaintsBeneath()
    {
        // What repaints beneath a bevel paints over its lines; the bevel must draw them again.
        QFETCH(int, shape);
        QFETCH(QRect, area);
        QWidget window;
        QWidget fresh;
        TShape* ground = nullptr;
        for (QWidget* w : {&window, &fresh}) {
            w->resize(60, 40);
            auto* s = new TShape(w);
            s->setGeometry(5, 5, 50, 30);
            s->setProperty("BrushColor", 0x0000FF);
            auto* bevel = new TBevel(w);
            bevel->setGeometry(10, 10, 40, 20);
            bevel->setProperty("Shape", shape);
            if (w == &window)
                ground = s;
        }
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ground->update(area.translated(5, 5));
        QCoreApplication::processEvents();
        const QImage shown = window.screen()
                                 ->grabWindow(window.winId())
                                 .toImage()
                                 .copy(window.rect())
                                 .convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown, fresh.grab().toImage().convertToFormat(QImage::Format_RGB32));
    }

    void transparentLabelShowsWhatLiesBeneath()
    {
        // Label1 covers the ground shape (10, 90, 100 x 40); its text takes the top rows.
        QCOMPARE(at(m_image, 12, 125), kGround);
        QCOMPARE(at(m_image, 105, 92), kGround);
        int dark = 0;
        for (int y = 90; y < 105; ++y) {
            for (int x = 10; x < 60; ++x)
                dark += at(m_image, x, y).lightness() < 100 ? 1 : 0;
        }
        QVERIFY2(dark > 10, "the label's text is drawn");
        // An opaque label fills its box with its colour.
        QCOMPARE(at(m_image, 125, 100), kGaugeBack);
    }

    void invisibleShapeDrawsNothingButCatchesPresses()
    {
        for (const QPoint p : {QPoint(180, 90), QPoint(229, 119), QPoint(200, 100)})
            QCOMPARE(at(m_image, p.x(), p.y()), kUnderneath);
        QTest::mouseClick(m_form->windowHandle(), Qt::LeftButton, {}, QPoint(190, 95));
        QCOMPARE(m_form->presses, (QList<TObject*>{m_form->Catcher}));
        QCOMPARE(m_form->lastPoint, QPoint(10, 5));
    }

private:
    std::unique_ptr<TApplication> m_app;
    TPaintForm* m_form = nullptr;
    QImage m_image;
};

QTEST_MAIN(TestPainting)
#include "tst_painting.moc"
