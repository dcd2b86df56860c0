// The mascot: one frame per tick of Timer3, a run-up and then the dance loop, restarted each
// time the mascot column opens.
#include "AppSession.h"

#include "main_window/TForm1.h"

#include <QTest>

#include <memory>

using namespace apptest;

namespace {

QList<int> ticks(int count)
{
    QList<int> frames;
    for (int i = 0; i < count; ++i) {
        apptest::mascot().Timer3Timer(nullptr);
        frames << apptest::mascot().mascotframe();
    }
    return frames;
}

// The picture shows exactly the frame copied last.
bool showsFrame(int index)
{
    const QImage shown = Form1->Image1->image().convertToFormat(QImage::Format_RGB32);
    return !shown.isNull() &&
           shown == Form1->ImageList1->frame(index).convertToFormat(QImage::Format_RGB32);
}

void mascotLink()
{
    apptest::mascot().CLICKgorble(nullptr, mbLeft, {}, 0, 0);
}

} // namespace

class TestMascot : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { m_session = std::make_unique<AppSession>(); }
    void cleanup() { m_session.reset(); }

    void ticksBeforeStartupCopyFrameZero();
    void runUpThenDanceLoop();
    void openingTheColumnRestarts();
    void shuttingTheColumnLeavesTheAnimation();

private:
    std::unique_ptr<AppSession> m_session;
};

void TestMascot::ticksBeforeStartupCopyFrameZero()
{
    QCOMPARE(ticks(3), QList<int>({0, 0, 0}));
    QVERIFY(showsFrame(0));
    QVERIFY(!showsFrame(1)); // neighbouring frames do differ
    m_session->startup();
    QCOMPARE(ticks(1), QList<int>({1}));
    QVERIFY(showsFrame(1));
}

void TestMascot::runUpThenDanceLoop()
{
    m_session->startup();
    const QList<int> expected{1,  2,  3,  4, 5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 14, 13,
                              12, 11, 10, 9, 10, 11, 12, 13, 14, 15, 14, 13, 12, 11, 10, 9,  10};
    QCOMPARE(ticks(int(expected.size())), expected);
    QVERIFY(showsFrame(10));
    // The frames stay at the picture's size: each copy fills it exactly.
    QCOMPARE(Form1->Image1->image().size(), QSize(77, 77));
}

// Opening shows frame 1 at once and frame 2 at the next tick, wherever the hidden animation
// had got to, also when it was going down.
void TestMascot::openingTheColumnRestarts()
{
    m_session->startup();
    Form1->MediaPlayer1->Click(btRecord);
    ticks(17); // on its way down: 13
    QCOMPARE(apptest::mascot().mascotstep(), -1);
    mascotLink();
    QCOMPARE(apptest::mascot().mascotframe(), 1);
    QVERIFY(showsFrame(1));
    QCOMPARE(ticks(2), QList<int>({2, 3}));
    mascotLink(); // shut
    mascotLink(); // and open again at once
    QCOMPARE(apptest::mascot().mascotframe(), 1);
    QCOMPARE(ticks(1), QList<int>({2}));
}

void TestMascot::shuttingTheColumnLeavesTheAnimation()
{
    m_session->startup();
    Form1->MediaPlayer1->Click(btRecord);
    mascotLink();
    ticks(5);
    mascotLink(); // shut by its link
    QCOMPARE(apptest::mascot().mascotframe(), 6);
    QCOMPARE(ticks(2), QList<int>({7, 8}));
    mascotLink();
    ticks(3);
    Form1->MediaPlayer1->Click(btRecord); // shut by the record button
    QCOMPARE(Form1->Tag, 0);
    QCOMPARE(apptest::mascot().mascotframe(), 4);
    QCOMPARE(ticks(1), QList<int>({5}));
    QVERIFY(showsFrame(5));
}

QTEST_MAIN(TestMascot)
#include "tst_mascot.moc"
