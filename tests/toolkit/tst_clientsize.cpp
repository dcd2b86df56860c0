// Window sizes: client-size setters keep the top-left corner; the first showing centres the
// window at the size it has then, and later showings leave it where it is; a window that snaps
// to the screen's edges sits on an edge it comes near, and its first showing stays centred.
#include "toolkit/TApplication.h"
#include "toolkit/TForm.h"

#include <QRegularExpression>
#include <QScreen>
#include <QTest>

// Checks the size and position rules of a form on a window made anew for every test row. init
// creates the application and then the form, which measures 435 by 147 inside its frame until a
// setter changes it. The tests resize it, show it through showAndWait where a visible window
// matters, and compare its corner, client size and outer size. Outer sizes include the frame and
// client sizes do not, so a test that needs the frame's height measures it as the difference.
class TSizeForm : public TForm {
    Q_OBJECT
};

namespace {
// Twice the distance between the window's outer centre and the screen's centre, per axis, so
// that odd sizes need no rounding.
QPoint doubledOffCentre(const QWidget* window)
{
    const QRect outer = window->frameGeometry();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Twice a centre is 2 * x + width, a whole number for odd widths too. On a screen 800 wide
    // starting at 0, a window 435 wide at x 182 gives 364 + 435 - 800 = -1: half a pixel left of
    // the centre.
    return QPoint(2 * outer.x() + outer.width() - 2 * screen.x() - screen.width(),
                  2 * outer.y() + outer.height() - 2 * screen.y() - screen.height());
}

void showAndWait(TForm* form)
{
    form->Show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
}

// How long a window manager takes at most to answer a showing and the moves asked of it.
constexpr int kWindowManagerAnswersMs = 300;
// Windows shown one after another to meet the window manager at different moments.
constexpr int kShowingRounds = 10;
} // namespace

class TestClientSize : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // The application has to exist first, since it creates the form and stores it in m_form.
        m_app = std::make_unique<TApplication>();
        m_app->CreateForm(m_form);
    }
    void cleanup() { m_app.reset(); }

    void settersKeepTheTopLeftCorner_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<int>("value");
        QTest::addColumn<QSize>("client");
        QTest::newRow("ClientWidth") << "ClientWidth" << 271 << QSize(271, 147);
        QTest::newRow("ClientHeight") << "ClientHeight" << 51 << QSize(435, 51);
        QTest::newRow("ClientHeight grows") << "ClientHeight" << 300 << QSize(435, 300);
    }
    void settersKeepTheTopLeftCorner()
    {
        QFETCH(QString, property);
        QFETCH(int, value);
        QFETCH(QSize, client);
        // The hidden pass comes first because the loop does not hide the form again; the setter
        // has to keep the corner both before and after the showing.
        for (const bool shown : {false, true}) {
            if (shown)
                showAndWait(m_form);
            // The first showing centres the window, so the corner is set after it. It is then read
            // back, so that the comparison holds wherever the move really puts the window.
            m_form->move(30, 40);
            const QPoint before = m_form->pos();
            // setProperty returns true only for a declared property, so a misspelt name fails here
            // instead of becoming a dynamic property.
            QVERIFY(m_form->setProperty(property.toLatin1().constData(), value));
            QCOMPARE(m_form->pos(), before);
            QCOMPARE(QSize(m_form->ClientWidth(), m_form->ClientHeight()), client);
            QCOMPARE(m_form->size(), client);
        }
    }

    void outerHeightKeepsTheCornerAndTheClientSizeDecides()
    {
        showAndWait(m_form);
        const QPoint corner = m_form->pos();
        m_form->setHeight(85);
        QCOMPARE(m_form->pos(), corner);
        QCOMPARE(m_form->Height(), 85);
        QCOMPARE(m_form->frameGeometry().height(), 85);
        // The outer height of 85 is replaced here: the client setters count without the frame.
        m_form->setClientHeight(51);
        m_form->setClientWidth(271);
        QCOMPARE(m_form->pos(), corner);
        QCOMPARE(m_form->size(), QSize(271, 51));
    }

    void clientExtentInsideAFrame_data()
    {
        QTest::addColumn<int>("outer");
        QTest::addColumn<int>("frame");
        QTest::addColumn<int>("client");
        QTest::newRow("a thin frame") << 85 << 22 << 63;
        QTest::newRow("weston's frame with its shadow, taller than the window") << 85 << 97 << 0;
        QTest::newRow("frame as tall as the window") << 97 << 97 << 0;
    }
    void clientExtentInsideAFrame()
    {
        QFETCH(int, outer);
        QFETCH(int, frame);
        QFETCH(int, client);
        // 85 - 22 leaves 63, while 85 - 97 would be -12 and is held at 0.
        QCOMPARE(TForm::clientExtent(outer, frame), client);
    }

    // The start-up tick sets the outer height before the client height; under a frame taller
    // than that outer height the window keeps its corner and has no client area, without a
    // negative size asked of Qt, and the client height set next decides.
    void outerHeightBelowTheFrame()
    {
        // Turns a matching Qt warning into a test failure; it has to be in place before the resize
        // that could raise one.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("Negative sizes")));
        showAndWait(m_form);
        const QPoint corner = m_form->pos();
        const int frame = m_form->Height() - m_form->ClientHeight();
        // Twelve pixels less than the measured frame, so plain subtraction would give a client
        // height of -12 under any frame.
        m_form->setHeight(frame - 12);
        QCOMPARE(m_form->ClientHeight(), 0);
        QCOMPARE(m_form->pos(), corner);
        m_form->setClientHeight(51);
        QCOMPARE(m_form->pos(), corner);
        QCOMPARE(m_form->Height(), 51 + frame);
        QVERIFY(m_form->isVisible());
    }

    void firstShowingCentresAtTheSizeOfThatMoment_data()
    {
        QTest::addColumn<QSize>("client");
        QTest::newRow("layout size") << QSize(435, 147);
        QTest::newRow("resized before the first showing") << QSize(568, 375);
    }
    void firstShowingCentresAtTheSizeOfThatMoment()
    {
        QFETCH(QSize, client);
        m_form->setClientWidth(client.width());
        m_form->setClientHeight(client.height());
        showAndWait(m_form);
        const QPoint off = doubledOffCentre(m_form);
        // In doubled units 1 is half a pixel, the closest a whole-pixel position can get when
        // window and screen differ in parity.
        QVERIFY2(qAbs(off.x()) <= 1 && qAbs(off.y()) <= 1,
                 qPrintable(QStringLiteral("off centre by (%1, %2)/2").arg(off.x()).arg(off.y())));
        QCOMPARE(m_form->size(), client);
    }

    void laterShowingsDoNotCentreAgain()
    {
        showAndWait(m_form);
        const QPoint corner = m_form->pos();
        // With the corner fixed, shrinking from 435 by 147 to 271 by 51 shifts the doubled
        // distance by -164 and -96. Centring again would therefore have to move the corner, which
        // the checks below would notice.
        m_form->setClientHeight(51);
        m_form->setClientWidth(271);
        m_form->Hide();
        showAndWait(m_form);
        QCOMPARE(m_form->pos(), corner);
        QVERIFY(doubledOffCentre(m_form) != QPoint(0, 0));
    }

    // Moved within SnapBuffer pixels of an edge of the work area (or past it), a window that
    // snaps sits on that edge; farther off it stays where it was put.
    void snapsToTheNearEdge_data()
    {
        QTest::addColumn<Qt::Edge>("edge");
        QTest::addColumn<int>("gap");
        QTest::addColumn<bool>("snaps");
        QTest::newRow("left, 5 off") << Qt::LeftEdge << 5 << true;
        QTest::newRow("left, 5 past") << Qt::LeftEdge << -5 << true;
        QTest::newRow("right, 10 off") << Qt::RightEdge << 10 << true;
        QTest::newRow("top, 3 off") << Qt::TopEdge << 3 << true;
        QTest::newRow("bottom, 7 off") << Qt::BottomEdge << 7 << true;
        QTest::newRow("left, 11 off stays") << Qt::LeftEdge << 11 << false;
        QTest::newRow("bottom, 40 off stays") << Qt::BottomEdge << 40 << false;
    }
    void snapsToTheNearEdge()
    {
        QFETCH(Qt::Edge, edge);
        QFETCH(int, gap);
        QFETCH(bool, snaps);
        m_form->setProperty("ScreenSnap", true);
        m_form->setProperty("SnapBuffer", 10);
        showAndWait(m_form);
        QTRY_VERIFY(m_form->Painted());
        const QRect area = m_form->screen()->availableGeometry();
        const QSize outer = m_form->frameGeometry().size();
        const auto placed = [&](int edgeGap) {
            QPoint corner(area.x() + (area.width() - outer.width()) / 2,
                          area.y() + (area.height() - outer.height()) / 2);
            if (edge == Qt::LeftEdge)
                corner.setX(area.left() + edgeGap);
            else if (edge == Qt::RightEdge)
                corner.setX(area.right() + 1 - outer.width() - edgeGap);
            else if (edge == Qt::TopEdge)
                corner.setY(area.top() + edgeGap);
            else
                corner.setY(area.bottom() + 1 - outer.height() - edgeGap);
            return corner;
        };
        m_form->move(placed(gap));
        QTRY_COMPARE(m_form->frameGeometry().topLeft(), placed(snaps ? 0 : gap));
    }

    // The first showing's centring stands for a window that snaps to the screen's edges: what
    // the window system tells of the window while the window manager takes it on is no move
    // to snap on. The window manager's moments vary from showing to showing, so several
    // windows are shown in turn.
    void snappingWindowStaysWhereItsFirstShowingCentredIt()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("the window manager of an X11 desktop takes the window on");
        for (int round = 0; round < kShowingRounds; ++round) {
            TSizeForm* form = nullptr;
            m_app->CreateForm(form);
            form->setProperty("ScreenSnap", true);
            showAndWait(form);
            QTRY_VERIFY(form->Painted());
            QTest::qWait(kWindowManagerAnswersMs);
            const QPoint off = doubledOffCentre(form);
            QVERIFY2(qAbs(off.x()) <= 1 && qAbs(off.y()) <= 1,
                     qPrintable(QStringLiteral("showing %1: frame at (%2, %3), off centre by "
                                               "(%4, %5)/2")
                                    .arg(round + 1)
                                    .arg(form->frameGeometry().x())
                                    .arg(form->frameGeometry().y())
                                    .arg(off.x())
                                    .arg(off.y())));
            form->Hide();
        }
    }

private:
    std::unique_ptr<TApplication> m_app;
    TSizeForm* m_form = nullptr;
};

QTEST_MAIN(TestClientSize)
#include "tst_clientsize.moc"
