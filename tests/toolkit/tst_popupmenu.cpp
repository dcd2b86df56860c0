// The popup menu: items in layout order, disabled items, clicks reaching their handlers, a
// press on a link that opens the menu dragged onto an item and let go there, captions shown as
// written, and the menu's corner where Popup puts it.
#include "toolkit/TApplication.h"
#include "toolkit/TForm.h"
#include "toolkit/TMenuItem.h"
#include "toolkit/TPopupMenu.h"
#include "toolkit/TShape.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QProcess>
#include <QTest>

class TMenuForm : public TForm {
    Q_OBJECT
    Q_PROPERTY(TShape* Link1 MEMBER Link1)
    Q_PROPERTY(TPopupMenu* PopupMenu1 MEMBER PopupMenu1)
    Q_PROPERTY(TMenuItem* Song1 MEMBER Song1)
    Q_PROPERTY(TMenuItem* Song2 MEMBER Song2)
    Q_PROPERTY(TMenuItem* Song3 MEMBER Song3)

public:
    Q_INVOKABLE void songClick(TObject* Sender) { clicks << Sender; }
    // As the main window's recent link does: the menu opens at the press, its corner below
    // and left of the pointer.
    Q_INVOKABLE void linkDown(TObject*, TMouseButton, TShiftState, int, int)
    {
        PopupMenu1->Popup(QCursor::pos().x() - 20, QCursor::pos().y() + 20);
    }

    TShape* Link1 = nullptr;
    TPopupMenu* PopupMenu1 = nullptr;
    TMenuItem* Song1 = nullptr;
    TMenuItem* Song2 = nullptr;
    TMenuItem* Song3 = nullptr;
    QList<TObject*> clicks;
};

class TestPopupMenu : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_app = std::make_unique<TApplication>();
        m_app->CreateForm(m_form);
    }
    void cleanup() { m_app.reset(); }

    void itemsComeInLayoutOrder()
    {
        TPopupMenu* menu = m_form->PopupMenu1;
        QCOMPARE(menu->Count(), 3);
        const QList<TMenuItem*> items = {m_form->Song1, m_form->Song2, m_form->Song3};
        for (int i = 0; i < 3; ++i)
            QCOMPARE(menu->Items(i), items[i]);
        QCOMPARE(menu->Items(3), nullptr);
        QCOMPARE(menu->menu()->actions(),
                 (QList<QAction*>{m_form->Song1->action(), m_form->Song2->action(),
                                  m_form->Song3->action()}));
        QCOMPARE(m_form->Song1->Caption(), QStringLiteral("< recent media 1 >"));
    }

    void itemMadeInCodeJoinsAndLeavesItsMenu()
    {
        auto* item = new TMenuItem(m_form->PopupMenu1);
        QCOMPARE(m_form->PopupMenu1->Count(), 4);
        QCOMPARE(m_form->PopupMenu1->Items(3), item);
        QCOMPARE(m_form->PopupMenu1->menu()->actions().value(3), item->action());
        delete item;
        QCOMPARE(m_form->PopupMenu1->Count(), 3);
        QCOMPARE(m_form->PopupMenu1->menu()->actions().size(), 3);
    }

    void disabledItemCannotBeChosen()
    {
        QVERIFY(!m_form->Song2->Enabled());
        QVERIFY(!m_form->Song2->action()->isEnabled());
        QVERIFY(m_form->Song1->action()->isEnabled());
        m_form->Song2->action()->trigger();
        QVERIFY(m_form->clicks.isEmpty());
        m_form->Song2->setEnabled(true);
        m_form->Song2->action()->trigger();
        QCOMPARE(m_form->clicks, QList<TObject*>{m_form->Song2});
    }

    void popupPutsItsCornerAtThePointAndClicksReachHandlers()
    {
        QMenu* menu = m_form->PopupMenu1->menu();
        m_form->PopupMenu1->Popup(120, 90);
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        QCOMPARE(menu->geometry().topLeft(), QPoint(120, 90));

        // A press on the disabled item does nothing; the enabled one runs its handler.
        QTest::mouseClick(menu, Qt::LeftButton, {},
                          menu->actionGeometry(m_form->Song2->action()).center());
        QVERIFY(m_form->clicks.isEmpty());
        QTest::mouseClick(menu, Qt::LeftButton, {},
                          menu->actionGeometry(m_form->Song3->action()).center());
        QCOMPARE(m_form->clicks, QList<TObject*>{m_form->Song3});
        QTRY_VERIFY_WITH_TIMEOUT(!menu->isVisible(), 20000);
    }

    // Under X the clicks come from the X server (xdotool's XTEST), as a person's do: the
    // disabled item leaves the menu open, so that the enabled one can still be chosen.
    void serverClicksReachHandlers()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server");
        QMenu* menu = m_form->PopupMenu1->menu();
        m_form->PopupMenu1->Popup(120, 90);
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        const auto click = [menu](TMenuItem* item) {
            const QPoint at = menu->mapToGlobal(menu->actionGeometry(item->action()).center());
            return QProcess::execute(QStringLiteral("xdotool"),
                                     {QStringLiteral("mousemove"), QString::number(at.x()),
                                      QString::number(at.y()), QStringLiteral("click"),
                                      QStringLiteral("1")});
        };
        QCOMPARE(click(m_form->Song2), 0);
        QCOMPARE(click(m_form->Song3), 0);
        QTRY_COMPARE(m_form->clicks, QList<TObject*>{m_form->Song3});
        QTRY_VERIFY(!menu->isVisible());
    }

    // A press on the link opens the menu; the button held, the pointer goes onto an item and is
    // let go there: an enabled item is chosen and the menu closes, a disabled one leaves the
    // menu open.
    void serverDragOntoAnItemAndRelease_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("chosen");
        QTest::newRow("enabled item") << QStringLiteral("Song3") << true;
        QTest::newRow("disabled item") << QStringLiteral("Song2") << false;
    }
    void serverDragOntoAnItemAndRelease()
    {
        QFETCH(QString, item);
        QFETCH(bool, chosen);
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server");
        m_form->Show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form));
        const QPoint link = m_form->Link1->mapToGlobal(m_form->Link1->rect().center());
        QCOMPARE(
            xdotool({QStringLiteral("mousemove"), QString::number(link.x()),
                     QString::number(link.y()), QStringLiteral("mousedown"), QStringLiteral("1")}),
            0);
        QMenu* menu = m_form->PopupMenu1->menu();
        QTRY_VERIFY(menu->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        auto* target = m_form->findChild<TMenuItem*>(item);
        const QPoint at = menu->mapToGlobal(menu->actionGeometry(target->action()).center());
        QCOMPARE(xdotool({QStringLiteral("mousemove"), QString::number(at.x() - 10),
                          QString::number(at.y())}),
                 0);
        QCOMPARE(xdotool({QStringLiteral("mousemove"), QString::number(at.x()),
                          QString::number(at.y()), QStringLiteral("mouseup"), QStringLiteral("1")}),
                 0);
        const QList<TObject*> expected = chosen ? QList<TObject*>{target} : QList<TObject*>{};
        QTRY_COMPARE(m_form->clicks, expected);
        QTRY_COMPARE(menu->isVisible(), !chosen);
        QTest::qWait(200); // a late choice would show here
        QCOMPARE(m_form->clicks, expected);
        QCOMPARE(menu->isVisible(), !chosen);
    }

    void captionsAreShownAsWritten_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::newRow("ampersand") << "Tom & Jerry.mp3";
        QTest::newRow("ampersand before a letter") << "R&B.wav";
        QTest::newRow("double ampersand") << "a&&b.mid";
        QTest::newRow("plain") << "Bazzo Gorble.wav";
    }
    void captionsAreShownAsWritten()
    {
        QFETCH(QString, caption);
        m_form->Song1->setCaption(caption);
        QCOMPARE(m_form->Song1->Caption(), caption);
        // The text a menu shows: mnemonic markers taken out.
        QCOMPARE(m_form->Song1->action()->iconText(), caption);
    }

private:
    static int xdotool(const QStringList& arguments)
    {
        return QProcess::execute(QStringLiteral("xdotool"), arguments);
    }

    std::unique_ptr<TApplication> m_app;
    TMenuForm* m_form = nullptr;
};

QTEST_MAIN(TestPopupMenu)
#include "tst_popupmenu.moc"
