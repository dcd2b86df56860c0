// The default exception handler: what escapes a handler ends up in a real message box with the
// application's title, the error icon, one OK button and the message's "." rule.
#include "ModalDriver.h"
#include "toolkit/Exception.h"
#include "toolkit/TApplication.h"
#include "toolkit/TForm.h"
#include "toolkit/TShape.h"
#include "toolkit/TTimer.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>
#include <stdexcept>

// Makes event handlers throw and reads the message box that follows. The order matters:
// readAndConfirmNextBox queues a reader, then the test triggers the handler, and that call blocks
// in the box's own event loop. There the reader runs, copies what it sees into a BoxSeen and
// clicks OK, which lets the trigger return so that the test can check the copy. A reader queued
// after the trigger would come too late, as the trigger returns only once the box is closed.
class TExceptionForm : public TForm {
    Q_OBJECT
    Q_PROPERTY(TTimer* Timer1 MEMBER Timer1)
    Q_PROPERTY(TShape* Shape1 MEMBER Shape1)

public:
    Q_INVOKABLE void Timer1Timer(TObject*) { throw Exception(QStringLiteral("Tick went wrong")); }
    Q_INVOKABLE void Shape1MouseDown(TObject*, TMouseButton, TShiftState, int, int)
    {
        // Counted before the throw, so the press is on record although the handler never finishes.
        ++presses;
        throw std::runtime_error("press/");
    }

    TTimer* Timer1 = nullptr;
    TShape* Shape1 = nullptr;
    int presses = 0;
};

namespace {
// What the box showed, read while it was up.
struct BoxSeen {
    // These defaults differ from what checkBox expects, so a box that never came up cannot pass.
    bool shown = false;
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QList<QAbstractButton*>::size_type buttonCount = 0;
    bool okButton = false;
};

// Reads the next message box and presses its OK button.
void readAndConfirmNextBox(BoxSeen& seen)
{
    // The lambda holds a reference, so seen has to live until the box is closed; the tests keep it
    // on the stack across the blocking call.
    ModalDriver::onNextModal([&seen](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        // Any other modal widget leaves seen untouched, and shown stays false.
        if (!box)
            return;
        seen.shown = true;
        seen.caption = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        seen.buttonCount = box->buttons().size();
        QAbstractButton* ok = box->button(QMessageBox::Ok);
        seen.okButton = ok != nullptr;
        // The click ends the box's event loop, and the call that raised the box can return.
        if (ok)
            QTest::mouseClick(ok, Qt::LeftButton);
    });
}

void checkBox(const BoxSeen& seen, const QString& text)
{
    // The caption expected below is the title set in init, so the test that changes the title
    // compares the caption itself.
    QVERIFY(seen.shown);
    QCOMPARE(seen.caption, QStringLiteral("Gorble Test Title"));
    QCOMPARE(seen.text, text);
    QCOMPARE(seen.icon, QMessageBox::Critical);
    QCOMPARE(seen.buttonCount, 1);
    QVERIFY(seen.okButton);
}
} // namespace

class TestExceptionHandler : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_app = std::make_unique<TApplication>();
        m_app->setTitle(QStringLiteral("Gorble Test Title"));
        m_app->CreateForm(m_form);
    }
    void cleanup() { m_app.reset(); }

    void messageRule_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        // The last character decides: a full stop is added when its code lies above that of '.',
        // which is 46. 'c' is 99 and gets one, '!' is 33 and gets none.
        QTest::newRow("letter gets a full stop") << "abc"
                                                 << "abc.";
        QTest::newRow("full stop stays single") << "abc."
                                                << "abc.";
        QTest::newRow("'!' sorts before '.'") << "abc!"
                                              << "abc!";
        QTest::newRow("'%' sorts before '.'") << "50%"
                                              << "50%";
        QTest::newRow("'-' sorts before '.'") << "a-"
                                              << "a-";
        // There is no last character to compare, so no lone full stop appears.
        QTest::newRow("empty stays empty") << ""
                                           << "";
        // '/' is 47, the first code above '.', and '-' is 45, the last below it, so these rows pin
        // the rule on both sides of its boundary.
        QTest::newRow("'/' sorts after '.'") << "x/"
                                             << "x/.";
        QTest::newRow("digit sorts after '.'") << "code 3"
                                               << "code 3.";
        QTest::newRow("':' sorts after '.'") << "Done:"
                                             << "Done:.";
        QTest::newRow("device text") << "No MCI device open"
                                     << "No MCI device open.";
        // The accented letter has code 233, above 46 like the plain letters.
        QTest::newRow("non-ASCII letter")
            << QString::fromUtf8("caf\u00e9") << QString::fromUtf8("caf\u00e9.");
    }
    void messageRule()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(TApplication::exceptionText(message), shown);
    }

    void exceptionFromTimerTickReachesTheBox()
    {
        BoxSeen seen;
        readAndConfirmNextBox(seen);
        m_form->Timer1->tick(); // returns: the handler's exception went to the box
        checkBox(seen, QStringLiteral("Tick went wrong."));
    }

    void standardExceptionFromMousePressReachesTheBox()
    {
        m_form->Show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form));
        BoxSeen seen;
        readAndConfirmNextBox(seen);
        // The press is delivered within this call, so it returns only after the box has been
        // confirmed.
        QTest::mouseClick(m_form->Shape1, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(m_form->presses, 1);
        checkBox(seen, QStringLiteral("press/."));
        // The program goes on: the next press runs the handler again.
        BoxSeen again;
        readAndConfirmNextBox(again);
        QTest::mouseClick(m_form->Shape1, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(m_form->presses, 2);
        QVERIFY(again.shown);
    }

    void captionFollowsTheCurrentTitle()
    {
        // Set after the form was created: the caption has to come from the title at the time the
        // box opens.
        m_app->setTitle(QStringLiteral("Gorble's - song.wav"));
        BoxSeen seen;
        readAndConfirmNextBox(seen);
        m_form->Timer1->tick();
        QVERIFY(seen.shown);
        QCOMPARE(seen.caption, QStringLiteral("Gorble's - song.wav"));
    }

private:
    std::unique_ptr<TApplication> m_app;
    TExceptionForm* m_form = nullptr;
};

QTEST_MAIN(TestExceptionHandler)
#include "tst_exceptionhandler.moc"
