// Panel states: the record button folds the lower bar, the mascot link the mascot column, the
// about link opens the About box. Every resize of the main window is logged as it happens.
#include "StartedSession.h"

#include "main_window/TForm1.h"

#include <QEvent>
#include <QResizeEvent>
#include <QTest>

#include <memory>

using namespace apptest;

namespace {

// Logs the size of every resize of the window it watches.
class ResizeLog : public QObject {
public:
    explicit ResizeLog(QObject* window) { window->installEventFilter(this); }
    QList<QSize> take() { return std::exchange(m_sizes, {}); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            m_sizes << static_cast<QResizeEvent*>(event)->size();
        return QObject::eventFilter(watched, event);
    }

private:
    QList<QSize> m_sizes;
};

void record()
{
    Form1->MediaPlayer1->Click(btRecord);
}
void mascotLink()
{
    apptest::mascot().CLICKgorble(nullptr, mbLeft, {}, 10, 5);
}

} // namespace

class TestPanels : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void recordTwiceFromCollapsed();
    void recordFromWidened();
    void mascotLinkDoublePress();
    void toggleLeavesThePlayerAlone();
    void aboutLinkShowsTheAboutBox();

private:
    std::unique_ptr<StartedSession> m_session;
    std::unique_ptr<ResizeLog> m_log;
    QPoint m_topLeft;
};

void TestPanels::init()
{
    m_session = std::make_unique<StartedSession>();
    m_topLeft = Form1->pos();
    m_log = std::make_unique<ResizeLog>(Form1);
}

void TestPanels::cleanup()
{
    // Whatever happened, the window's top-left corner stayed where start-up left it.
    QCOMPARE(Form1->pos(), m_topLeft);
    m_log.reset();
    m_session.reset();
}

void TestPanels::recordTwiceFromCollapsed()
{
    record();
    QCOMPARE(m_log->take(), QList<QSize>({{271, 61}, {271, 70}, {271, 79}}));
    QCOMPARE(Form1->Tag, 1);
    QCOMPARE(Form1->pos(), m_topLeft);
    record();
    QCOMPARE(m_log->take(), QList<QSize>({{271, 71}, {271, 62}, {271, 51}}));
    QCOMPARE(Form1->Tag, 0);
}

// Shut from the widened state, the window narrows between the height steps; the next press
// opens the lower bar alone.
void TestPanels::recordFromWidened()
{
    record();
    mascotLink();
    m_log->take();
    QCOMPARE(Form1->Tag, 2);
    QCOMPARE(QSize(Form1->ClientWidth(), Form1->ClientHeight()), QSize(350, 79));
    record();
    QCOMPARE(m_log->take(),
             QList<QSize>({{350, 71}, {323, 71}, {323, 62}, {297, 62}, {297, 51}, {271, 51}}));
    QCOMPARE(Form1->Tag, 0);
    record();
    QCOMPARE(m_log->take(), QList<QSize>({{271, 61}, {271, 70}, {271, 79}}));
    QCOMPARE(Form1->Tag, 1);
}

// Each press of a double click acts: the column opens and shuts again.
void TestPanels::mascotLinkDoublePress()
{
    record();
    m_log->take();
    mascotLink();
    QCOMPARE(Form1->Tag, 2);
    QCOMPARE(Form1->pos(), m_topLeft);
    mascotLink();
    QCOMPARE(m_log->take(), QList<QSize>({{350, 79}, {271, 79}}));
    QCOMPARE(Form1->Tag, 1);
}

void TestPanels::toggleLeavesThePlayerAlone()
{
    apptest::opening().letsopen(m_session->wav(QStringLiteral("long.wav"), 5000),
                                Form1->MediaPlayer1);
    Form1->MediaPlayer1->Click(btPlay);
    for (int i = 0; i < 2; ++i) {
        record();
        mascotLink();
        record();
        QCOMPARE(Form1->MediaPlayer1->EnabledButtons(), 388);
        QCOMPARE(Form1->MediaPlayer1->Mode(), mpPlaying);
    }
    // Record brings no file chooser and no error.
    QVERIFY(m_session->recorder().showings().isEmpty());
}

// Any mouse button opens the box; the panel state stays.
void TestPanels::aboutLinkShowsTheAboutBox()
{
    record();
    mascotLink();
    m_log->take();
    Form1->CLICKabout(nullptr, mbRight, {}, 3, 4);
    QCOMPARE(m_session->recorder().windows(), QStringList({"TForm6"}));
    QVERIFY(m_session->recorder().showings()[0].answered);
    QCOMPARE(Form1->Tag, 2);
    QVERIFY(m_log->take().isEmpty());
}

QTEST_MAIN(TestPanels)
#include "tst_panels.moc"
