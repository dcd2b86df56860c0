// The layout loader: members, properties (numbers, colour names, enumerations, fonts), event
// bindings with their arguments, creation order as stacking order, and layouts with typos.
#include "toolkit/FormLoader.h"
#include "toolkit/TApplication.h"
#include "toolkit/TBevel.h"
#include "toolkit/TBitBtn.h"
#include "toolkit/TForm.h"
#include "toolkit/TLabel.h"
#include "toolkit/TPanel.h"
#include "toolkit/TShape.h"
#include "toolkit/TTimer.h"

#include <QPushButton>
#include <QTest>
#include <stdexcept>

// Loads layouts from the resources into small forms and checks the components, properties and
// event bindings that come out. The form offers itself through Qt's meta-object system: a
// component lands in the MEMBER property of its own name, and an event calls the invokable method
// that the layout names. The handlers record their arguments, which the tests read back. Most
// tests use the form that init() makes and fills through create(); the typo tests load a faulty
// layout into a form of their own and search the exception's text.
class TLoaderForm : public TForm {
    Q_OBJECT
    Q_PROPERTY(TShape* Shape1 MEMBER Shape1)
    Q_PROPERTY(TShape* Shape2 MEMBER Shape2)
    Q_PROPERTY(TBevel* Bevel1 MEMBER Bevel1)
    Q_PROPERTY(TLabel* Label1 MEMBER Label1)
    Q_PROPERTY(TLabel* Label2 MEMBER Label2)
    Q_PROPERTY(TPanel* Panel1 MEMBER Panel1)
    Q_PROPERTY(TTimer* Timer1 MEMBER Timer1)

public:
    // One call of down(). The fields stand in the order of its parameters, which the brace
    // initialisation there relies on.
    struct Press {
        TObject* sender;
        TMouseButton button;
        TShiftState shift;
        int x;
        int y;
    };

    // Timer1 and Timer2 both call this, so the order of the senders in the list tells which fired
    // when.
    Q_INVOKABLE void tick(TObject* Sender) { ticks << Sender; }
    Q_INVOKABLE void down(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)
    {
        presses.append({Sender, Button, Shift, X, Y});
    }
    // Action comes by reference: it holds the form's default on entry, and what it holds on return
    // decides whether the window goes.
    Q_INVOKABLE void closing(TObject* Sender, TCloseAction& Action)
    {
        closeSender = Sender;
        // Copied before the assignment below can replace it, so the test sees the value that was
        // passed in.
        actionPassed = Action;
        if (keepOpen)
            Action = caNone;
    }

    TShape* Shape1 = nullptr;
    TShape* Shape2 = nullptr;
    TBevel* Bevel1 = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TPanel* Panel1 = nullptr;
    TTimer* Timer1 = nullptr; // Timer2 has no member: the window needs none for it

    QList<TObject*> ticks;
    QList<Press> presses;
    TObject* closeSender = nullptr;
    // Starts at a value other than the caHide the test expects, so a handler that was never called
    // cannot pass.
    TCloseAction actionPassed = caFree;
    bool keepOpen = false;
};

class TGlyphForm : public TForm {
    Q_OBJECT
    Q_PROPERTY(TBitBtn* OneGlyph MEMBER OneGlyph)
    Q_PROPERTY(TBitBtn* TwoGlyphs MEMBER TwoGlyphs)

public:
    TBitBtn* OneGlyph = nullptr;
    TBitBtn* TwoGlyphs = nullptr;
};

// An object that lends a window its handlers: one the window has too (the window's own answers)
// and one that only it has.
class TLender : public QObject {
    Q_OBJECT

public:
    Q_INVOKABLE void tick(TObject* Sender) { ticks << Sender; }
    Q_INVOKABLE void tock(TObject* Sender) { tocks << Sender; }

    QList<TObject*> ticks;
    QList<TObject*> tocks;
};

namespace {
// Gives the text of the exception that loading throws, or an empty string when nothing is thrown.
// Each row of the typo test expects a word in the text, so a faulty layout that loads quietly
// fails there.
QString loadError(const QString& resource)
{
    TLoaderForm form;
    try {
        FormLoader::load(&form, resource);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}
} // namespace

class TestFormLoader : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_app = std::make_unique<TApplication>();
        m_form = std::make_unique<TLoaderForm>();
        // Fills the form from its layout; the tests that read m_form's members depend on it.
        m_form->create();
    }
    // Undoes init() in reverse: the form goes while the application object still exists.
    void cleanup()
    {
        m_form.reset();
        m_app.reset();
    }

    void membersReceiveTheirComponents()
    {
        const QList<QPair<QObject*, QString>> members = {
            {m_form->Shape1, "Shape1"}, {m_form->Shape2, "Shape2"}, {m_form->Bevel1, "Bevel1"},
            {m_form->Label1, "Label1"}, {m_form->Label2, "Label2"}, {m_form->Panel1, "Panel1"},
            {m_form->Timer1, "Timer1"}};
        for (const auto& [member, name] : members) {
            // Checked before objectName() is called through the pointer; the message names the
            // component that is missing.
            QVERIFY2(member, qPrintable(name));
            QCOMPARE(member->objectName(), name);
        }
        QCOMPARE(m_form->Label1->parent(), m_form.get());
        // A component nested in the panel has the panel as its parent, not the form.
        QCOMPARE(m_form->Label2->parent(), m_form->Panel1);
        QCOMPARE(m_form->Timer1->parent(), m_form.get());
        QVERIFY(m_form->findChild<TTimer*>("Timer2"));
        QCOMPARE(m_form->objectName(), QStringLiteral("LoaderForm"));
    }

    void propertiesAreSet()
    {
        QCOMPARE(m_form->Caption(), QStringLiteral("Loader test"));
        QCOMPARE(m_form->BorderStyle(), TForm::bsToolWindow);
        QCOMPARE(m_form->Color(), 16759991);
        // The number holds blue in its high byte and red in its low one: 16759991 is 0xFFBCB7, so
        // blue 255, green 188 and red 183.
        QCOMPARE(tk::toQColor(m_form->Color()), QColor(183, 188, 255));
        QCOMPARE(m_form->size(), QSize(300, 120));
        QCOMPARE(m_form->Tag, 7);
        QCOMPARE(m_form->Label1->geometry(), QRect(168, 18, 89, 49));
        QCOMPARE(m_form->Label1->Caption(), QStringLiteral("bazzo gorble's media player"));
        QCOMPARE(m_form->Label1->property("Alignment").toInt(), int(TLabel::taCenter));
        QCOMPARE(m_form->Label1->property("WordWrap").toBool(), true);
        // Counted from the corner of Panel1, the label's parent, not from the window's.
        QCOMPARE(m_form->Label2->geometry(), QRect(5, 6, 80, 12));
        QCOMPARE(m_form->Shape1->BrushColor(), 16441811);
        QCOMPARE(m_form->Shape2->BrushColor(), tk::clBtnFace);
        QCOMPARE(m_form->Shape2->property("PenStyle").toInt(), int(TShape::psClear));
        QCOMPARE(m_form->Bevel1->property("Style").toInt(), int(TBevel::bsRaised));
        QCOMPARE(m_form->Timer1->Interval(), 120);
    }

    void fontsUseTheStandIns()
    {
        const QFont label = m_form->Label1->font();
        QCOMPARE(label.family(), QStringLiteral("Comic Neue"));
        // pixelSize() is -1 for a font set in points, so this checks the unit as well as the
        // number.
        QCOMPARE(label.pixelSize(), 11);
        QVERIFY(label.italic());
        QVERIFY(!label.bold());
        QCOMPARE(m_form->Label1->FontColor(), tk::clBlack);
        QCOMPARE(m_form->font().family(), QStringLiteral("DejaVu Sans"));
        // Without a font of its own a control shows its window's.
        QCOMPARE(m_form->Label2->font().family(), QStringLiteral("DejaVu Sans"));
    }

    void timerEventCallsItsHandler()
    {
        // Fired by hand, so that the test need not wait out the intervals and the order of the two
        // is certain.
        m_form->Timer1->tick();
        m_form->findChild<TTimer*>("Timer2")->tick();
        QCOMPARE(m_form->ticks,
                 (QList<TObject*>{m_form->Timer1, m_form->findChild<TTimer*>("Timer2")}));
    }

    // A handler the window lacks is taken from what lends it handlers; one the window has stays
    // the window's.
    void lentHandlersBindAfterTheWindowsOwn()
    {
        TLoaderForm form;
        TLender lender;
        // The lender has to be known before loading, since handlers are bound then: without it
        // this same layout makes load() throw over "tock", as the "unknown handler" row shows.
        form.addHandlers(&lender);
        FormLoader::load(&form, QStringLiteral(":/layouts/bad_unknown_handler.json"));
        auto* timer = form.findChild<TTimer*>(QStringLiteral("Timer1"));
        QVERIFY(timer);
        timer->tick();
        QCOMPARE(lender.tocks, QList<TObject*>{timer});

        TLoaderForm own;
        TLender second;
        own.addHandlers(&second);
        // Here the form and the lender both have a tick(), so the two lists tell whose was bound.
        FormLoader::load(&own, QStringLiteral(":/layouts/TLoaderForm.json"));
        own.Timer1->tick();
        QCOMPARE(own.ticks, QList<TObject*>{own.Timer1});
        QVERIFY(second.ticks.isEmpty());
    }

    void mousePressGivesButtonShiftAndPosition()
    {
        showForm();
        QTest::mouseClick(m_form->Shape2, Qt::RightButton, Qt::ShiftModifier, QPoint(7, 5));
        QCOMPARE(m_form->presses.size(), 1);
        const auto press = m_form->presses.first();
        QCOMPARE(press.sender, m_form->Shape2);
        QCOMPARE(press.button, mbRight);
        QCOMPARE(press.x, 7);
        QCOMPARE(press.y, 5);
        // Masked, so that other bits do not matter: both set give 17, Shift alone would give 1.
        QCOMPARE(press.shift & (1 | 16), 1 | 16); // ssShift, ssRight
    }

    void doubleClickGivesASecondPress()
    {
        showForm();
        // Through the window, as the window system delivers it: press, release, double click.
        QTest::mouseDClick(m_form->windowHandle(), Qt::LeftButton, {},
                           m_form->Shape1->pos() + QPoint(3, 4));
        // The double click arrives at down() as a press of its own, after the plain one; bit 64 of
        // the shift state tells them apart.
        QCOMPARE(m_form->presses.size(), 2);
        for (const auto& press : m_form->presses) {
            QCOMPARE(press.sender, m_form->Shape1);
            QCOMPARE(press.button, mbLeft);
            QCOMPARE(QPoint(press.x, press.y), QPoint(3, 4));
        }
        QCOMPARE(m_form->presses.at(0).shift & 64, 0);
        QCOMPARE(m_form->presses.at(1).shift & 64, 64); // ssDouble
    }

    void laterComponentsLieAbove()
    {
        showForm();
        // (50, 40) lies in both shapes and in the bevel, which lets the mouse through.
        QCOMPARE(m_form->childAt(50, 40), m_form->Shape2);
        // A point that only the first shape covers, which shows that it is there and merely hidden
        // where the two overlap.
        QCOMPARE(m_form->childAt(15, 15), m_form->Shape1);
        QCOMPARE(m_form->childAt(150, 100), m_form->Panel1);
        // A press where they overlap, routed by the window system, reaches the later shape.
        QTest::mouseClick(m_form->windowHandle(), Qt::LeftButton, {}, QPoint(50, 40));
        QCOMPARE(m_form->presses.size(), 1);
        QCOMPARE(m_form->presses.first().sender, m_form->Shape2);
        // The handler gets positions counted from the sender's corner: (50, 40) in the window is
        // (10, 10) in Shape2, whose corner is at (40, 30).
        QCOMPARE(QPoint(m_form->presses.first().x, m_form->presses.first().y), QPoint(10, 10));
    }

    void closeHandlerDecidesThroughItsAction()
    {
        showForm();
        // Makes closing() answer caNone, so the window stays up although it was passed caHide.
        m_form->keepOpen = true;
        m_form->Close();
        QCOMPARE(m_form->closeSender, m_form.get());
        QCOMPARE(m_form->actionPassed, caHide);
        QVERIFY(m_form->isVisible());

        // Now the handler leaves the action as it came, caHide, and the window goes.
        m_form->keepOpen = false;
        m_form->Close();
        QVERIFY(!m_form->isVisible());
    }

    void propertiesTakeEffectWhateverTheirOrder()
    {
        // The layout gives NumGlyphs before Glyph; the loader may set them the other way round.
        TGlyphForm form;
        form.create();
        QCOMPARE(form.OneGlyph->NumGlyphs(), 1);
        QCOMPARE(form.OneGlyph->button()->iconSize(), QSize(32, 16));
        // QIcon may give a smaller pixmap than it is asked for, but does not enlarge one, so the
        // size compared next shows that the icon really holds the full width.
        const QImage one = form.OneGlyph->button()->icon().pixmap(QSize(32, 16)).toImage();
        QCOMPARE(one.size(), QSize(32, 16));
        // With two glyphs the icon is as wide as one of them, 16, not as the whole strip.
        QCOMPARE(form.TwoGlyphs->button()->iconSize(), QSize(16, 16));
    }

    // The message column holds a piece of the error that leads to the mistake, mostly the misspelt
    // or mismatched name itself.
    void layoutWithATypoThrows_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown property") << "unknown_property"
                                          << "Captoin";
        QTest::newRow("unknown window property") << "form_property"
                                                 << "ClientWidht";
        QTest::newRow("unknown class") << "unknown_class"
                                       << "TLable";
        QTest::newRow("unknown handler") << "unknown_handler"
                                         << "tock";
        QTest::newRow("unknown event") << "unknown_event"
                                       << "OnClick";
        // The form does have a down(), and the next row's tick() too, so it is the parameters that
        // rule these handlers out, not the name.
        QTest::newRow("handler of another shape") << "wrong_signature"
                                                  << "down";
        QTest::newRow("close handler of another shape") << "wrong_close_signature"
                                                        << "tick";
        QTest::newRow("member of another class") << "wrong_member_type"
                                                 << "Label1";
        QTest::newRow("unknown colour name") << "unknown_colour"
                                             << "clBtnFase";
        QTest::newRow("unknown enumeration value") << "unknown_enum"
                                                   << "Alignment";
        // With no single name to blame, this row and the next expect the layout's own name in the
        // error.
        QTest::newRow("broken JSON") << "broken_json"
                                     << "bad_broken_json";
        QTest::newRow("missing layout") << "no_such_layout"
                                        << "bad_no_such_layout";
    }
    void layoutWithATypoThrows()
    {
        QFETCH(QString, layout);
        QFETCH(QString, message);
        // The row "unknown_enum", for example, loads :/layouts/bad_unknown_enum.json.
        const QString error = loadError(QStringLiteral(":/layouts/bad_%1.json").arg(layout));
        QVERIFY2(error.contains(message), qPrintable(error));
    }

private:
    // The mouse tests need this first: windowHandle() is null until the form has a native window,
    // and presses sent through it are routed by what is on show.
    void showForm()
    {
        m_form->Show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    }

    // Declared before the form, so that it is also destroyed after it, in the same order as in
    // cleanup().
    std::unique_ptr<TApplication> m_app;
    std::unique_ptr<TLoaderForm> m_form;
};

QTEST_MAIN(TestFormLoader)
#include "tst_formloader.moc"
