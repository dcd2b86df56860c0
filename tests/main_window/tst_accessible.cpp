// What a screen reader finds in the program: the player buttons as named push buttons that it
// can press, the three links as named links, the windows as named windows and dialogs.
#include "AppSession.h"
#include "ModalRecorder.h"

#include <QAccessible>
#include <QAccessibleActionInterface>

#include "about/TForm6.h"
#include "errors/TForm5.h"
#include "errors/TForm7.h"
#include "main_window/TForm1.h"
#include "main_window/TForm3.h"

#include <QTest>

#include <memory>

using namespace apptest;

namespace {
QAccessibleInterface* a11y(QObject* object)
{
    return QAccessible::queryAccessibleInterface(object);
}

bool press(QAccessibleInterface* iface)
{
    QAccessibleActionInterface* actions = iface->actionInterface();
    if (!actions || !actions->actionNames().contains(QAccessibleActionInterface::pressAction()))
        return false;
    actions->doAction(QAccessibleActionInterface::pressAction());
    return true;
}
} // namespace

class TestAccessible : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_session = std::make_unique<AppSession>();
        m_session->startup();
    }
    void cleanup() { m_session.reset(); }

    void playerButtonsAreNamedButtons();
    void enabledPlayerButtonsPressLikeAClick();
    void linksAreNamedLinksThatPress();
    void windowsAreNamed();
    void linksOutOfReachDoNotPress();
    void nothingPressesBehindAModalWindow();

private:
    std::unique_ptr<AppSession> m_session;
};

void TestAccessible::playerButtonsAreNamedButtons()
{
    QAccessibleInterface* bar = a11y(Form1->MediaPlayer1);
    QVERIFY(bar);
    QCOMPARE(bar->role(), QAccessible::ToolBar);
    QCOMPARE(bar->childCount(), 5);
    QStringList names;
    for (int i = 0; i < bar->childCount(); ++i) {
        QAccessibleInterface* button = bar->child(i);
        QCOMPARE(button->role(), QAccessible::Button);
        QCOMPARE(button->parent(), bar);
        QCOMPARE(bar->indexOfChild(button), i);
        names << button->text(QAccessible::Name);
        // Each sits where it is drawn, 29 pixels wide, sharing a border with its neighbour.
        const QRect r = button->rect();
        QCOMPARE(r.width(), 29);
        QCOMPARE(bar->childAt(r.center().x(), r.center().y()), button);
    }
    QCOMPARE(names, QStringList({"Play", "Stop", "Back", "Record", "Eject"}));
}

void TestAccessible::enabledPlayerButtonsPressLikeAClick()
{
    QAccessibleInterface* bar = a11y(Form1->MediaPlayer1);
    // After start-up only record and eject respond; play neither offers nor takes a press.
    QVERIFY(bar->child(0)->state().disabled);
    QVERIFY(!press(bar->child(0)));
    QVERIFY(!bar->child(3)->state().disabled);
    QCOMPARE(Form1->Tag, 0);
    QVERIFY(press(bar->child(3))); // record: the panel toggle
    QCOMPARE(Form1->Tag, 1);
    QCOMPARE(Form1->ClientHeight(), 79);
}

void TestAccessible::linksAreNamedLinksThatPress()
{
    const QList<QPair<TShape*, QString>> links = {
        {Form1->Shape4, "recent"}, {Form1->Shape3, "about"}, {Form1->Shape5, "gorble >>"}};
    for (const auto& [shape, name] : links) {
        QAccessibleInterface* link = a11y(shape);
        QCOMPARE(link->role(), QAccessible::Link);
        QCOMPARE(link->text(QAccessible::Name), name);
    }
    // The mascot link widens the expanded window, as a mouse press does.
    Form1->paneltoggle();
    QVERIFY(press(a11y(Form1->Shape5)));
    QCOMPARE(Form1->Tag, 2);
    QCOMPARE(Form1->ClientWidth(), 350);
    // A shape that is only a background is no link.
    QVERIFY(a11y(Form1->Shape6)->role() != QAccessible::Link);
}

void TestAccessible::windowsAreNamed()
{
    QCOMPARE(a11y(Form1)->role(), QAccessible::Window);
    QCOMPARE(a11y(Form1)->text(QAccessible::Name), QStringLiteral("Bazzo Gorble's Media Player"));
    // The splash has no caption: it goes by the application's title.
    QCOMPARE(a11y(Form3)->text(QAccessible::Name), kTitle);
    QCOMPARE(a11y(Form5)->role(), QAccessible::Dialog);
    QCOMPARE(a11y(Form5)->text(QAccessible::Name), QStringLiteral("Error!"));
    QCOMPARE(a11y(Form7)->text(QAccessible::Name), QStringLiteral("Critical Error"));
    QCOMPARE(a11y(Form6)->role(), QAccessible::Dialog);
}

// The mascot link lies below the folded window's edge, where no mouse reaches it.
void TestAccessible::linksOutOfReachDoNotPress()
{
    QCOMPARE(Form1->Tag, 0);
    press(a11y(Form1->Shape5));
    QCOMPARE(Form1->Tag, 0);
    QCOMPARE(Form1->ClientWidth(), 271);
    QCOMPARE(Form1->ClientHeight(), 51);
}

// While the About box is up, its own link and the player bar behind it take no press: the box
// is not entered twice and the panel does not fold.
void TestAccessible::nothingPressesBehindAModalWindow()
{
    ModalRecorder recorder;
    Form1->paneltoggle(); // the links in view
    bool asked = false;
    recorder.peekAt(QStringLiteral("TForm6"), [&](QWidget*) {
        if (std::exchange(asked, true))
            return;
        press(a11y(Form1->Shape3));
        press(a11y(Form1->Shape5));
        press(a11y(Form1->MediaPlayer1)->child(3)); // record
    });
    QVERIFY(press(a11y(Form1->Shape3)));
    QVERIFY(asked);
    QCOMPARE(recorder.count(QStringLiteral("TForm6")), 1);
    QCOMPARE(Form1->Tag, 1);
    QCOMPARE(Form1->ClientWidth(), 271);
    // With the box gone, the bar takes presses again.
    QVERIFY(press(a11y(Form1->MediaPlayer1)->child(3)));
    QCOMPARE(Form1->Tag, 0);
}

QTEST_MAIN(TestAccessible)
#include "tst_accessible.moc"
