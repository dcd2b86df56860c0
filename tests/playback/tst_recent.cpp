// The recent-media list: the last six files opened through the chooser, their menu items,
// reopening them, and where the menu pops up.
#include "StartedSession.h"

#include "main_window/TForm1.h"

#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QTest>

#include <memory>

using namespace apptest;

namespace {

QStringList captions()
{
    QStringList list;
    for (int i = 0; i < Form1->PopupMenu1->Count(); ++i)
        list << Form1->PopupMenu1->Items(i)->Caption();
    return list;
}

QList<bool> enabledItems()
{
    QList<bool> list;
    for (int i = 0; i < Form1->PopupMenu1->Count(); ++i)
        list << Form1->PopupMenu1->Items(i)->Enabled();
    return list;
}

QString placeholder(int position)
{
    return QStringLiteral("< recent media %1 >").arg(position + 1);
}

} // namespace

class TestRecent : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { m_session = std::make_unique<StartedSession>(); }
    void cleanup() { m_session.reset(); }

    void chooserOpensFillTheList_data();
    void chooserOpensFillTheList();
    void duplicatesAreKept();
    void reopeningDoesNotReorder();
    void deletedEntryFallsBack();
    void menuPopsUpNearThePress();

private:
    // Opens each path through the chooser, one eject click each.
    void chooseAll(const QStringList& paths);

    std::unique_ptr<StartedSession> m_session;
};

void TestRecent::chooseAll(const QStringList& paths)
{
    m_session->recorder().choose(paths);
    for (qsizetype i = 0; i < paths.size(); ++i)
        Form1->MediaPlayer1->Click(btEject);
}

void TestRecent::chooserOpensFillTheList_data()
{
    QTest::addColumn<int>("opens");
    QTest::newRow("one") << 1;
    QTest::newRow("six, full") << 6;
    QTest::newRow("seven, the first dropped") << 7;
}

void TestRecent::chooserOpensFillTheList()
{
    QFETCH(int, opens);
    QStringList paths;
    for (int i = 1; i <= opens; ++i)
        paths << m_session->wav(QStringLiteral("song%1.wav").arg(i));
    chooseAll(paths);
    QCOMPARE(m_session->recorder().count(QStringLiteral("TForm5")), 0);

    const QStringList kept = paths.mid(std::max(0, opens - 6));
    const int n = int(kept.size());
    QCOMPARE(Form1->PopupMenu1->Tag, n);
    for (int i = 0; i < 6; ++i) {
        const bool filled = i < n;
        QCOMPARE(apptest::recent().recentpaths()[i], filled ? kept[i] : QString());
        QCOMPARE(captions()[i], filled ? QFileInfo(kept[i]).fileName() : placeholder(i));
        QCOMPARE(enabledItems()[i], filled);
    }
}

// Same file twice, and two files of one name in different folders: an entry each.
void TestRecent::duplicatesAreKept()
{
    const QString a = m_session->wav(QStringLiteral("one/tune.wav"));
    const QString b = m_session->wav(QStringLiteral("two/tune.wav"), 700);
    chooseAll({a, a, b});
    QCOMPARE(Form1->PopupMenu1->Tag, 3);
    QCOMPARE(captions().mid(0, 3), QStringList({"tune.wav", "tune.wav", "tune.wav"}));
    QCOMPARE(apptest::recent().recentpaths()[1], a);
    QCOMPARE(apptest::recent().recentpaths()[2], b);
    // Each entry reopens its own path.
    Form1->PopupMenu1->Items(0)->Click();
    const int lengthA = Form1->MediaPlayer1->Length();
    Form1->PopupMenu1->Items(2)->Click();
    QVERIFY(Form1->MediaPlayer1->Length() > lengthA);
}

void TestRecent::reopeningDoesNotReorder()
{
    const QString first = m_session->wav(QStringLiteral("first.mid.wav"));
    const QString second = m_session->wav(QStringLiteral("second.wav"));
    chooseAll({first, second});
    apptest::recent().Song1Click(nullptr);
    QCOMPARE(Form1->Caption(), QStringLiteral("Bazzo Gorble's - first.mid.wav"));
    QCOMPARE(Form1->MediaPlayer1->EnabledButtons(), 385);
    QCOMPARE(Form1->PopupMenu1->Tag, 2);
    QCOMPARE(apptest::recent().recentpaths()[0], first);
    QCOMPARE(apptest::recent().recentpaths()[1], second);
    QCOMPARE(captions().mid(0, 3), QStringList({"first.mid.wav", "second.wav", placeholder(2)}));
    QVERIFY(apptest::opening().openedok());
}

void TestRecent::deletedEntryFallsBack()
{
    const QString first = m_session->wav(QStringLiteral("first.wav"));
    const QString second = m_session->wav(QStringLiteral("second.WAV"));
    chooseAll({first, second});
    QVERIFY(QFile::remove(first));
    apptest::recent().Song1Click(nullptr);
    QCOMPARE(m_session->recorder().errorTexts().size(), 2);
    QCOMPARE(m_session->recorder().errorTexts()[0],
             QStringLiteral("I have a problem, Morpheus. And it came when I tried to open your "
                            "file... It seems that the file no longer exists."));
    QCOMPARE(Form1->Caption(), QStringLiteral("Bazzo Gorble's - Bazzo Gorble.wav"));
    QCOMPARE(Form1->MediaPlayer1->EnabledButtons(), 385);
    QCOMPARE(apptest::opening().lastext(), QStringLiteral(".WAV"));
    QCOMPARE(Form1->PopupMenu1->Tag, 2);
    QCOMPARE(apptest::recent().recentpaths()[0], first);
    QCOMPARE(captions()[0], QStringLiteral("first.wav"));
    QVERIFY(Form1->OpenDialog1->FileName == second); // only the chooser flow clears it
}

// The corner goes to the pressed point, placed from the about link's shape: (+118, +76).
void TestRecent::menuPopsUpNearThePress()
{
    Form1->MediaPlayer1->Click(btRecord);
    QMenu* menu = Form1->PopupMenu1->menu();
    apptest::recent().CLICKrecent(nullptr, mbMiddle, {}, 7, 9);
    QVERIFY(menu->isVisible());
    QCOMPARE(menu->pos(), QPoint(Form1->Left() + 7 + 118, Form1->Top() + 9 + 76));
    QCOMPARE(menu->actions().size(), 6);
    QCOMPARE(Form1->Tag, 1);
    menu->hide();
}

QTEST_MAIN(TestRecent)
#include "tst_recent.moc"
