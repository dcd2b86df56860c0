// The player bar: where its buttons lie, which presses and keys make clicks, the order of a
// click, and what the buttons look like (read back from the painted widget).
#include "MediaFixtures.h"
#include "media/TMediaPlayer.h"
#include "media/bar/PlayerBarGeometry.h"
#include "toolkit/Types.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>

namespace {

// Stands both for "no button at this x" and, in the click tables, for "no click expected".
constexpr int kNone = -1;

// Buttons are 29 pixels wide but start 28 apart, because neighbours share a border column. Index 4
// gives x = 28 * 4 + 14 = 126. The index is the place among the visible buttons, not the button's
// own value.
QPoint centreOf(int index)
{
    return QPoint(28 * index + 14, 9);
}

// Moves the mouse while the left button is held, as the window system reports it.
void dragTo(QWidget& widget, QPoint pos)
{
    // A move is caused by no button, so the held one appears only in the set of pressed buttons;
    // without it the widget would see a plain hover.
    QMouseEvent move(QEvent::MouseMove, pos, widget.mapToGlobal(pos), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    // sendEvent delivers before it returns, so the event may live on the stack and the widget has
    // reacted by the next line.
    QApplication::sendEvent(&widget, &move);
}

bool isFace(QRgb pixel)
{
    // An exact match, unlike the colour tests below: a pixel blended with a glyph's edge does not
    // count as face.
    return QColor(pixel) == tk::toQColor(tk::clBtnFace);
}

// Limits instead of one exact shade let slightly blended pixels pass. The three colour tests
// exclude each other, so a pixel can satisfy only one.
bool isGreen(QRgb p)
{
    return qGreen(p) > 100 && qRed(p) < 60 && qBlue(p) < 60;
}
bool isBlue(QRgb p)
{
    return qBlue(p) > 100 && qRed(p) < 60 && qGreen(p) < 60;
}
bool isBlack(QRgb p)
{
    return qRed(p) < 40 && qGreen(p) < 40 && qBlue(p) < 40;
}

} // namespace

// The tests send mouse and key events to a real TMediaPlayer and check its state, its painted
// pixels or the clicks that its handler recorded.
class TestPlayerBar : public QObject {
    Q_OBJECT

private:
    MciOptions m_options;
    QTemporaryDir m_dir;
    // Button values in the order they were clicked, kept as int so that they compare with the
    // table columns.
    QList<int> m_clicks;

    // A bar as the program lays it out, whose handler records clicks and declines defaults.
    void recordClicks(TMediaPlayer& player)
    {
        player.AutoEnable = false;
        // The handler captures the test object and not the player, so it stays valid for as long
        // as any player local to a test.
        player.OnClick = [this](TObject*, TMPBtnType button, bool& doDefault) {
            m_clicks.append(button);
            // Declining the default keeps a click from working the device, so these tests need no
            // open file.
            doDefault = false;
        };
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(fixtures::writeWav(m_dir.filePath(QStringLiteral("tone.wav")), 1000));
    }
    // Runs before every table row as well as every plain test. The handler only appends, so clicks
    // left from the row before would spoil the exact list comparisons.
    void init()
    {
        m_clicks.clear();
        m_options = fixtures::silentSinks();
    }

    // A set and the int the layout writes for it: built from buttons, changed one button at a
    // time, read from an int (bits beyond the nine buttons dropped), and asked for a button.
    void buttonSetsAsTheLayoutWritesThem_data()
    {
        QTest::addColumn<ButtonSet>("set");
        QTest::addColumn<int>("bits");
        QTest::newRow("empty") << ButtonSet() << 0;
        // Each button is the bit at its own value: record is 128 and eject 256, together 384.
        QTest::newRow("record, eject") << ButtonSet{btRecord, btEject} << 384;
        QTest::newRow("twice the same") << ButtonSet{btPlay, btPlay} << 1;
        QTest::newRow("with play") << ButtonSet{btRecord, btEject}.with(btPlay) << 385;
        QTest::newRow("with one it has") << ButtonSet{btPlay}.with(btPlay) << 1;
        // 1 + 64 + 128 + 256 is 449, and taking out back's 64 leaves 385.
        QTest::newRow("without back")
            << ButtonSet{btPlay, btBack, btRecord, btEject}.without(btBack) << 385;
        QTest::newRow("without one it lacks") << ButtonSet{btStop}.without(btBack) << 4;
        QTest::newRow("all") << ButtonSet::all() << 511;
        QTest::newRow("from an int") << ButtonSet::fromInt(449) << 449;
        // 512 is the first bit past the nine buttons; it is dropped and 388 remains.
        QTest::newRow("from an int too wide") << ButtonSet::fromInt(512 | 388) << 388;
        QTest::newRow("from -1") << ButtonSet::fromInt(-1) << 511;
    }
    void buttonSetsAsTheLayoutWritesThem()
    {
        QFETCH(ButtonSet, set);
        QFETCH(int, bits);
        QCOMPARE(set.toInt(), bits);
        QCOMPARE(set, ButtonSet::fromInt(bits));
        // Runs one step past both ends, where has() must answer false.
        for (int value = -1; value <= ButtonSet::kButtonKinds; ++value) {
            // The range is checked before the shift, since shifting by a negative count is
            // undefined.
            const bool member = value >= 0 && value < ButtonSet::kButtonKinds &&
                                ((bits >> value) & 1);
            QCOMPARE(set.has(value), member);
        }
    }

    // The player takes a set as the layout writes it and as code names it, alike.
    void playerTakesEitherSpelling()
    {
        TMediaPlayer player;
        QCOMPARE(player.enabledSet(), ButtonSet::all());
        // The outer parentheses keep the commas inside the braces from being read as extra macro
        // arguments.
        QCOMPARE(player.visibleSet(), (ButtonSet{btPlay, btStop, btBack, btRecord, btEject}));
        // 511 - 128: every button but record is coloured, which is why record is painted black
        // further down.
        QCOMPARE(player.ColoredButtons(), 383);
        player.setEnabledButtons(ButtonSet{btStop, btRecord, btEject});
        QCOMPARE(player.EnabledButtons(), 388);
        // 1024 lies outside the nine buttons and vanishes; 449 is play, back, record and eject.
        player.setEnabledButtons(449 | 1024);
        QCOMPARE(player.enabledSet(), (ButtonSet{btPlay, btBack, btRecord, btEject}));
    }

    void buttonsShareTheirBorders_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("index");
        QTest::newRow("left edge") << 0 << 0;
        QTest::newRow("inside play") << 27 << 0;
        // Column 28 belongs to the first two buttons alike, and the right one gets it.
        QTest::newRow("shared border") << 28 << 1;
        QTest::newRow("inside back") << 70 << 2;
        // 140 / 28 is 5, one past the last button, so the final border column has to be given to
        // index 4.
        QTest::newRow("right edge") << 140 << 4;
        QTest::newRow("past the bar") << 141 << kNone;
        QTest::newRow("before the bar") << -1 << kNone;
    }

    void buttonsShareTheirBorders()
    {
        QFETCH(int, x);
        QFETCH(int, index);
        QCOMPARE(playerbar::buttonAt(x, 5, 141), index);
        // 3 * 28 = 84, and a width of 29 reaches column 112, where the next button begins.
        QCOMPARE(playerbar::buttonRect(3, 5, QSize(141, 20)), QRect(84, 0, 29, 20));
        // 453 is 1 + 4 + 64 + 128 + 256; the places follow the bit order, so back, whose bit is 6,
        // stands at index 2.
        QCOMPARE(playerbar::visibleButtons(ButtonSet::fromInt(453)),
                 (QList<int>{btPlay, btStop, btBack, btRecord, btEject}));
    }

    void enabledSetGatesTheMouse_data()
    {
        QTest::addColumn<int>("enabled");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("clicked");
        QTest::newRow("all, play") << 511 << 0 << int(btPlay);
        QTest::newRow("all, back") << 511 << 2 << int(btBack);
        // 384 holds only record and eject, so a press on any of the first three places must leave
        // no click.
        QTest::newRow("start-up, play") << 384 << 0 << kNone;
        QTest::newRow("start-up, stop") << 384 << 1 << kNone;
        QTest::newRow("start-up, record") << 384 << 3 << int(btRecord);
        QTest::newRow("start-up, eject") << 384 << 4 << int(btEject);
        QTest::newRow("playing, stop") << 388 << 1 << int(btStop);
    }

    void enabledSetGatesTheMouse()
    {
        QFETCH(int, enabled);
        QFETCH(int, index);
        QFETCH(int, clicked);
        TMediaPlayer player;
        player.setDeviceOptions(m_options);
        recordClicks(player);
        player.setEnabledButtons(enabled);
        QTest::mouseClick(&player, Qt::LeftButton, {}, centreOf(index));
        // A refused press must leave the list empty, hence no entry at all instead of one holding
        // kNone.
        QCOMPARE(m_clicks, clicked == kNone ? QList<int>{} : QList<int>{clicked});
    }

    void heldButtonFollowsThePointer()
    {
        TMediaPlayer player;
        player.setDeviceOptions(m_options);
        recordClicks(player);
        // The press alone moves the focus; the click comes with the release, if the pointer is
        // then over the button that was pressed.
        QTest::mousePress(&player, Qt::LeftButton, {}, centreOf(4));
        QCOMPARE(player.FocusedButton(), btEject);
        dragTo(player, centreOf(2));
        dragTo(player, centreOf(4)); // back over it: down again
        QTest::mouseRelease(&player, Qt::LeftButton, {}, centreOf(4));
        QCOMPARE(m_clicks, QList<int>{btEject});

        // Pressed on record and let go over stop: neither of them may click.
        QTest::mousePress(&player, Qt::LeftButton, {}, centreOf(3));
        dragTo(player, centreOf(1));
        QTest::mouseRelease(&player, Qt::LeftButton, {}, centreOf(1));
        QCOMPARE(m_clicks, QList<int>{btEject}); // released elsewhere: no click
    }

    void doubleClickIsOneMorePress()
    {
        TMediaPlayer player;
        player.setDeviceOptions(m_options);
        recordClicks(player);
        // The window system's sequence: press, release, double click, release.
        QTest::mouseClick(&player, Qt::LeftButton, {}, centreOf(3));
        // The double click event takes the place of the second press, so it has to arm the button
        // for the release that follows; otherwise the list would hold one entry.
        QTest::mouseDClick(&player, Qt::LeftButton, {}, centreOf(3));
        QTest::mouseRelease(&player, Qt::LeftButton, {}, centreOf(3));
        QCOMPARE(m_clicks, (QList<int>{btRecord, btRecord}));
    }

    void keyboardMovesFocusAndSpaceClicks()
    {
        TMediaPlayer player;
        player.setDeviceOptions(m_options);
        recordClicks(player);
        player.setEnabledButtons(384);
        QCOMPARE(player.FocusedButton(), btPlay);
        // Already at the first button, so the focus stays and does not wrap round to eject.
        QTest::keyClick(&player, Qt::Key_Left);
        QCOMPARE(player.FocusedButton(), btPlay);
        QTest::keyClick(&player, Qt::Key_Space); // play is disabled
        QVERIFY(m_clicks.isEmpty());
        // Stop and back are disabled under 384 but still take the focus in passing. The second
        // eject shows that the right end does not wrap either.
        const QList<TMPBtnType> order{btStop, btBack, btRecord, btEject, btEject};
        for (TMPBtnType expected : order) {
            QTest::keyClick(&player, Qt::Key_Right);
            QCOMPARE(player.FocusedButton(), expected);
        }
        QTest::keyClick(&player, Qt::Key_Space);
        QTest::keyClick(&player, Qt::Key_Left);
        QTest::keyClick(&player, Qt::Key_Space);
        QCOMPARE(m_clicks, (QList<int>{btEject, btRecord}));
    }

    void handlerRunsBeforeTheDefaultAction_data()
    {
        QTest::addColumn<bool>("doDefault");
        QTest::addColumn<int>("modeAfter");
        QTest::newRow("default kept") << true << int(mpPlaying);
        QTest::newRow("default declined") << false << int(mpStopped);
    }

    void handlerRunsBeforeTheDefaultAction()
    {
        QFETCH(bool, doDefault);
        QFETCH(int, modeAfter);
        TMediaPlayer player;
        player.setDeviceOptions(m_options);
        player.AutoEnable = false;
        player.FileName = m_dir.filePath(QStringLiteral("tone.wav"));
        player.Open();
        player.setEnabledButtons(385);
        // Starts at a mode the handler is not expected to see, so a handler that never runs fails
        // the check after the click.
        TMPModes modeInHandler = mpNotReady;
        // DoDefault is the player's flag, passed by reference, and doDefault is the row's choice.
        // A failed check in here leaves only the handler, not the test.
        player.OnClick = [&](TObject* sender, TMPBtnType, bool& DoDefault) {
            QCOMPARE(sender, &player);
            QVERIFY(DoDefault);
            // Read before the handler returns: still stopped, so the default action has not yet
            // run.
            modeInHandler = player.Mode();
            // 388 takes play out of the set while play's own click is being handled; the row that
            // keeps the default must start playing all the same.
            player.setEnabledButtons(388);
            DoDefault = doDefault;
        };
        QTest::mouseClick(&player, Qt::LeftButton, {}, centreOf(0));
        QCOMPARE(modeInHandler, mpStopped);
        QCOMPARE(int(player.Mode()), modeAfter);
        QCOMPARE(player.EnabledButtons(), 388); // the component left the handler's set alone
        player.Close();
    }

    void glyphsShowEnabledColouredAndDisabledLooks()
    {
        TMediaPlayer player;
        player.setDeviceOptions(m_options);
        player.setEnabledButtons(385); // play, record, eject
        // grab() paints the widget without showing it. The pixel positions below equal widget
        // positions only at a scale of 1.
        const QImage bar = player.grab().toImage();
        QVERIFY(isGreen(bar.pixel(14, 9))); // play: filled green triangle
        // The second button spans columns 28 to 56: 38 meets the glyph's edge and 42 is its
        // middle.
        QCOMPARE(QColor(bar.pixel(38, 9)), tk::toQColor(tk::clBtnShadow)); // stop: grey edge
        QVERIFY(isFace(bar.pixel(42, 9)));                                 // ... and hollow inside
        QVERIFY(isFace(bar.pixel(69, 9)));                                 // back: hollow too
        QVERIFY(isBlack(bar.pixel(98, 9)));  // record: plain black circle
        QVERIFY(isBlue(bar.pixel(126, 7)));  // eject: blue triangle ...
        QVERIFY(isBlue(bar.pixel(126, 11))); // ... over a blue bar
        // Play is still enabled, so losing its colour turns it black, not into the hollow disabled
        // look.
        player.setColoredButtons(0);
        QVERIFY(isBlack(player.grab().toImage().pixel(14, 9)));
    }

    void heldGlyphMovesOnePixelAndFocusIsDotted()
    {
        TMediaPlayer player;
        player.setDeviceOptions(m_options);
        recordClicks(player);
        // A new player has all buttons enabled and play coloured, so no set is needed here.
        QVERIFY(isGreen(player.grab().toImage().pixel(12, 5))); // the triangle's top corner
        QTest::mousePress(&player, Qt::LeftButton, {}, centreOf(0));
        const QImage held = player.grab().toImage();
        // The corner moves from (12, 5) to (13, 6); checking both tells a moved glyph from one
        // merely painted larger.
        QVERIFY(!isGreen(held.pixel(12, 5)));
        QVERIFY(isGreen(held.pixel(13, 6)));
        QTest::mouseRelease(&player, Qt::LeftButton, {}, centreOf(0));

        player.show();
        player.activateWindow();
        // A widget gets keyboard focus only in an active window, and activation is a request that
        // the window system answers later.
        QVERIFY(QTest::qWaitForWindowActive(&player));
        player.setFocus();
        QTRY_VERIFY(player.hasFocus());
        const QImage focused = player.grab().toImage();
        // Black at (3, 3) and face at (4, 3) show dots and not a solid line; (25, 15) checks the
        // opposite corner.
        QVERIFY(isBlack(focused.pixel(3, 3)));
        QVERIFY(isFace(focused.pixel(4, 3)));
        QVERIFY(isBlack(focused.pixel(25, 15)));
        // Column 31 is 28 + 3, the matching spot on the stop button.
        QVERIFY(isFace(player.grab().toImage().pixel(31, 3))); // only on the focused button
    }
};

// The Q_OBJECT class is defined in this source file, so its moc output has to be included here,
// after the class.
QTEST_MAIN(TestPlayerBar)
#include "tst_playerbar.moc"
