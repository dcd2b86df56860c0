// Modal showing: the modal result that a button or Close gives, and Terminate ending nested
// loops together with the application's own loop.
#include "ModalDriver.h"
#include "toolkit/TApplication.h"
#include "toolkit/TButton.h"
#include "toolkit/TForm.h"
#include "toolkit/TTimer.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

class TModalForm : public TForm {
    Q_OBJECT
    Q_PROPERTY(TButton* OkButton MEMBER OkButton)
    Q_PROPERTY(TButton* PlainButton MEMBER PlainButton)
    Q_PROPERTY(TTimer* Timer1 MEMBER Timer1)

public:
    Q_INVOKABLE void Timer1Timer(TObject*)
    {
        if (onTick)
            onTick();
    }
    Q_INVOKABLE void plainClick(TObject*) { ++plainClicks; }

    TButton* OkButton = nullptr;
    TButton* PlainButton = nullptr;
    TTimer* Timer1 = nullptr;
    std::function<void()> onTick;
    int plainClicks = 0;
};

namespace {
// Should a showing never end, this ends it after a long while so that the test fails cleanly
// instead of hanging.
void endShowingEventually(TForm* form)
{
    QPointer<TForm> guard = form;
    QTimer::singleShot(60000, [guard] {
        if (guard && guard->Modal())
            guard->setModalResult(mrNone + 99);
    });
}

void clickFor(TButton* button)
{
    QTest::mouseClick(button->button(), Qt::LeftButton);
}
} // namespace

class TestModality : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_app = std::make_unique<TApplication>();
        m_app->CreateForm(m_main);
        m_app->CreateForm(m_dialog);
    }
    void cleanup() { m_app.reset(); }

    void buttonWithModalResultEndsTheShowing()
    {
        bool wasModal = false;
        ModalDriver::onNextModal([&](QWidget* modal) {
            wasModal = modal == m_dialog && m_dialog->Modal();
            clickFor(m_dialog->PlainButton); // no modal result: the showing goes on
            if (m_dialog->Modal())
                clickFor(m_dialog->OkButton);
        });
        endShowingEventually(m_dialog);
        QCOMPARE(m_dialog->ShowModal(), mrOk);
        QVERIFY(wasModal);
        QCOMPARE(m_dialog->plainClicks, 1);
        QCOMPARE(m_dialog->ModalResult(), mrOk);
        QVERIFY(!m_dialog->isVisible());
        QVERIFY(!m_dialog->Modal());
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }

    void otherWindowsTakeNoInputDuringAShowing()
    {
        m_main->Show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main));
        bool mainStillUp = false;
        ModalDriver::onNextModal([&](QWidget*) {
            // A press on the main window's button, as the window system delivers it.
            const QPoint centre = m_main->PlainButton->geometry().center();
            QTest::mouseClick(m_main->windowHandle(), Qt::LeftButton, {}, centre);
            // The main window's close box: closing it would end the program.
            m_main->close();
            mainStillUp = m_main->isVisible() && !m_app->Terminated() && m_dialog->Modal();
            QTest::keyClick(m_dialog->PlainButton->button(), Qt::Key_Return);
        });
        endShowingEventually(m_dialog);
        QCOMPARE(m_dialog->ShowModal(), mrOk); // Enter pressed the default button
        QCOMPARE(m_main->plainClicks, 0);
        QVERIFY(mainStillUp);
        QCOMPARE(m_dialog->plainClicks, 0);
        // After the showing the same press reaches the main window.
        const QPoint centre = m_main->PlainButton->geometry().center();
        QTest::mouseClick(m_main->windowHandle(), Qt::LeftButton, {}, centre);
        QCOMPARE(m_main->plainClicks, 1);
    }

    void closeDuringAShowingGivesCancel_data()
    {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("Close()") << false;
        QTest::newRow("the window's close box") << true;
    }
    void closeDuringAShowingGivesCancel()
    {
        QFETCH(bool, closeBox);
        // The window's earlier result must not leak into the next showing.
        ModalDriver::onNextModal([&](QWidget*) { clickFor(m_dialog->OkButton); });
        QCOMPARE(m_dialog->ShowModal(), mrOk);

        ModalDriver::onNextModal([&](QWidget* modal) {
            if (closeBox)
                modal->close();
            else
                m_dialog->Close();
        });
        endShowingEventually(m_dialog);
        QCOMPARE(m_dialog->ShowModal(), mrCancel);
        QVERIFY(!m_dialog->isVisible());
        QVERIFY(m_app->forms().contains(m_dialog));
    }

    void terminateInsideAModalShowingEndsEveryLoop()
    {
        TModalResult nestedResult = mrNone;
        bool nestedReturned = false;
        bool mainShown = false;
        m_main->onTick = [&] {
            m_main->Timer1->setEnabled(false);
            mainShown = m_main->isVisible();
            m_dialog->Timer1->setEnabled(true);
            nestedResult = m_dialog->ShowModal();
            nestedReturned = true;
        };
        m_dialog->onTick = [&] {
            m_dialog->Timer1->setEnabled(false);
            Application->Terminate();
        };
        m_main->Timer1->setEnabled(true);
        QTimer::singleShot(60000, m_app.get(), [this] { m_app->Terminate(); });

        m_app->Run();
        QVERIFY(mainShown);
        QVERIFY(nestedReturned);
        QCOMPARE(nestedResult, mrCancel);
        QVERIFY(m_app->Terminated());
        QVERIFY(!m_dialog->isVisible());

        // A showing that starts after Terminate ends at once, with cancel.
        endShowingEventually(m_dialog);
        QCOMPARE(m_dialog->ShowModal(), mrCancel);
        QVERIFY(!m_dialog->isVisible());
    }

    void closingTheMainWindowEndsTheRun()
    {
        m_main->onTick = [&] {
            m_main->Timer1->setEnabled(false);
            m_main->Close();
        };
        m_main->Timer1->setEnabled(true);
        QTimer::singleShot(60000, m_app.get(), [this] { m_app->Terminate(); });
        m_app->Run();
        QVERIFY(m_app->Terminated());
    }

private:
    std::unique_ptr<TApplication> m_app;
    TModalForm* m_main = nullptr;
    TModalForm* m_dialog = nullptr;
};

QTEST_MAIN(TestModality)
#include "tst_modality.moc"
