// The mascot's timer while its column is folded away: held, so that it wakes nothing, and let
// go the moment the column opens, whichever way the window is widened or narrowed.
#include "AppSession.h"

#include "main_window/TForm1.h"

#include <QTest>

using namespace apptest;

class TestMascotFold : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void heldWhileTheColumnIsFolded();
};

void TestMascotFold::heldWhileTheColumnIsFolded()
{
    AppSession session;
    Form1->Show();
    QVERIFY(!Form1->Timer3->Held()); // before the start-up tick it ticks on its own
    session.startup();
    QVERIFY(Form1->Timer3->Held());
    QVERIFY(Form1->Timer3->isRunning());

    Form1->MediaPlayer1->Click(btRecord); // the lower bar: the column stays folded
    QVERIFY(Form1->Timer3->Held());
    apptest::mascot().CLICKgorble(nullptr, mbLeft, {}, 0, 0);
    QVERIFY(!Form1->Timer3->Held());
    QCOMPARE(apptest::mascot().mascotframe(), 1);
    apptest::mascot().CLICKgorble(nullptr, mbLeft, {}, 0, 0);
    QVERIFY(Form1->Timer3->Held());
    apptest::mascot().CLICKgorble(nullptr, mbLeft, {}, 0, 0);
    Form1->MediaPlayer1->Click(btRecord); // shut by the record button, in steps
    QCOMPARE(Form1->ClientWidth(), 271);
    QVERIFY(Form1->Timer3->Held());
    // Widened from outside the program's own steps, the column shows and the timer goes.
    Form1->setClientWidth(300);
    QVERIFY(!Form1->Timer3->Held());
}

QTEST_MAIN(TestMascotFold)
#include "tst_mascotfold.moc"
