// The names that screen readers find for the toolkit's windows: the caption, whether or not the
// window has been shown yet, whatever its border; the application's title for a window with no
// caption; the taskbar text for a minimized main window; an accessible name set on purpose
// above all of these.
#include "toolkit/TApplication.h"
#include "toolkit/TForm.h"

#include <QAccessible>
#include <QTest>

#include <memory>

// Each test gets a new application and two bare forms from init(), then asks Qt's accessibility
// interface for a form's role and name. The table test sets border, caption and accessible name,
// brings the form to one of four showing states and compares; the other test holds on to one
// interface while the form is retitled under it. The two CreateForm calls must keep their order,
// because the expectations take the first form created for the main window.
class TNameForm : public TForm {
    Q_OBJECT
};

namespace {
enum class Seen { Never, Shown, ShownThenHidden, Minimized };
} // namespace
// QTest stores data columns through QMetaType, which this makes Seen known to. The macro
// specialises a template of the global namespace, so it stands outside the unnamed one.
Q_DECLARE_METATYPE(Seen)

class TestAccessible : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QTest runs this before every data row too, so no caption or window state carries over from
    // one row to the next.
    void init()
    {
        m_app = std::make_unique<TApplication>();
        m_app->setTitle(QStringLiteral("Gorble Title"));
        m_app->CreateForm(m_main);
        m_app->CreateForm(m_other);
    }
    void cleanup() { m_app.reset(); }

    void windowsAreNamed_data();
    void windowsAreNamed();
    void aNewCaptionRenamesTheWindow();

private:
    std::unique_ptr<TApplication> m_app;
    TNameForm* m_main = nullptr;
    TNameForm* m_other = nullptr;
};

void TestAccessible::windowsAreNamed_data()
{
    QTest::addColumn<bool>("main");
    QTest::addColumn<int>("border");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("accessibleName");
    QTest::addColumn<Seen>("seen");
    QTest::addColumn<QString>("name");

    // A null string serves both as "no caption" and as "no accessible name".
    const QString none;
    QTest::newRow("tool window never shown")
        << false << int(TForm::bsToolWindow) << "Error!" << none << Seen::Never << "Error!";
    QTest::newRow("dialog never shown") << false << int(TForm::bsDialog) << "Critical Error" << none
                                        << Seen::Never << "Critical Error";
    QTest::newRow("main window never shown")
        << true << int(TForm::bsSingle) << "Player" << none << Seen::Never << "Player";
    QTest::newRow("tool window shown")
        << false << int(TForm::bsToolWindow) << "Error!" << none << Seen::Shown << "Error!";
    QTest::newRow("tool window shown then hidden") << false << int(TForm::bsToolWindow) << "Error!"
                                                   << none << Seen::ShownThenHidden << "Error!";
    QTest::newRow("borderless, no caption, never shown")
        << false << int(TForm::bsNone) << none << none << Seen::Never << "Gorble Title";
    QTest::newRow("borderless, no caption, shown")
        << false << int(TForm::bsNone) << none << none << Seen::Shown << "Gorble Title";
    // This row and the next differ in which form is minimized: the main one goes by the
    // application's title in spite of its caption "Player", the other keeps its caption "Error!".
    QTest::newRow("minimized main window: its taskbar text")
        << true << int(TForm::bsSingle) << "Player" << none << Seen::Minimized << "Gorble Title";
    QTest::newRow("minimized other window: no taskbar text, its caption")
        << false << int(TForm::bsSingle) << "Error!" << none << Seen::Minimized << "Error!";
    QTest::newRow("accessible name set on purpose") << false << int(TForm::bsToolWindow) << "Error!"
                                                    << "Spoken" << Seen::Never << "Spoken";
}

void TestAccessible::windowsAreNamed()
{
    QFETCH(bool, main);
    QFETCH(int, border);
    QFETCH(QString, caption);
    QFETCH(QString, accessibleName);
    QFETCH(Seen, seen);
    QFETCH(QString, name);

    TNameForm* form = main ? m_main : m_other;
    form->setBorderStyle(TForm::TFormBorderStyle(border));
    form->setCaption(caption);
    form->setAccessibleName(accessibleName);
    switch (seen) {
    case Seen::Never: break;
    case Seen::Shown:
    case Seen::ShownThenHidden:
        // Both states go through a real exposure, so the hidden case tests a window that has been
        // up.
        form->Show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        if (seen == Seen::ShownThenHidden)
            form->Hide();
        break;
    case Seen::Minimized:
        // Set before Show(), so the form comes up minimized; exposure is not waited for, as a
        // minimized window need not get any.
        form->setWindowState(Qt::WindowMinimized);
        form->Show();
        QVERIFY(form->isMinimized());
        break;
    }
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(form);
    QVERIFY(iface);
    QCOMPARE(iface->role(), main ? QAccessible::Window : QAccessible::Dialog);
    QCOMPARE(iface->text(QAccessible::Name), name);
}

// A window retitled while it is up, and again while it is hidden, goes by the newest caption.
void TestAccessible::aNewCaptionRenamesTheWindow()
{
    // Fetched once, before any caption is set: a name worked out only when the interface is made
    // would fail the comparisons below.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(m_other);
    m_other->setCaption(QStringLiteral("First"));
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("First"));
    m_other->Show();
    QVERIFY(QTest::qWaitForWindowExposed(m_other));
    m_other->setCaption(QStringLiteral("Second"));
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Second"));
    m_other->Hide();
    // With the caption emptied while the form is hidden, the name falls back to the title from
    // init().
    m_other->setCaption(QString());
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Gorble Title"));
}

QTEST_MAIN(TestAccessible)
#include "tst_accessible.moc"
