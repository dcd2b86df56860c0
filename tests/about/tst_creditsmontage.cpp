// The credits script and the glow levels it produces.
#include "about/CreditsMontage.h"
#include "about/MessageRows.h"

#include <QTest>

namespace {
constexpr int kTitle = CreditsMontage::kTitleRow;
const QByteArray kName = "MAD BAZZO GORBLE'S MEDIA PLAYER";

// Makes the given number of counted ticks; with true each call moves the script on by one.
void runActive(CreditsMontage& montage, MessageRows& rows, int ticks)
{
    for (int i = 0; i < ticks; ++i)
        montage.montageration(true, rows);
}

bool creditsShown(const MessageRows& rows)
{
    return rows.rowtext[10] == CreditsMontage::authorText() &&
           rows.rowtext[12] == CreditsMontage::contactText() &&
           rows.rowtext[14] == CreditsMontage::versionText();
}

// Trimming makes an empty row and a row of 55 spaces count alike, so this holds both before and
// after the script has blanked the rows.
bool otherRowsBlank(const MessageRows& rows)
{
    for (int r = 1; r <= MessageRows::kRows; ++r) {
        if (r != kTitle && r != 10 && r != 12 && r != 14 && rows.rowtext[r].trimmed().size())
            return false;
    }
    return true;
}
} // namespace

class TestCreditsMontage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The level runs from peak at distance 0 to base at distance = radius, in equal steps. Radius
    // 0 has no steps to divide by and gives the peak itself.
    void glowLevels_data()
    {
        QTest::addColumn<int>("radius");
        QTest::addColumn<int>("peak");
        QTest::addColumn<int>("base");
        QTest::addColumn<int>("distance");
        QTest::addColumn<int>("level");
        QTest::newRow("R0 is the peak") << 0 << 175 << 1 << 0 << 175;
        QTest::newRow("R1 ring") << 1 << 255 << 1 << 1 << 1;
        QTest::newRow("R1 centre") << 1 << 255 << 1 << 0 << 255;
        QTest::newRow("R2 outer") << 2 << 255 << 55 << 2 << 55;
        QTest::newRow("R2 middle") << 2 << 255 << 55 << 1 << 155;
        QTest::newRow("R2 centre") << 2 << 255 << 55 << 0 << 255;
        // 51 + (200 - 51) / 2 = 125.5, and the fraction is dropped.
        QTest::newRow("125.5 truncates") << 2 << 200 << 51 << 1 << 125;
        QTest::newRow("tick 55 middle") << 2 << 195 << 21 << 1 << 108;
        QTest::newRow("peak below base, outer") << 2 << 51 << 200 << 2 << 200;
        // The level may also rise outwards. 200 - 149 / 2 = 125.5 must give 125: the final value
        // is truncated, since cutting the half step of -74.5 to -74 first would give 126.
        QTest::newRow("peak below base, middle") << 2 << 51 << 200 << 1 << 125;
        QTest::newRow("peak below base, centre") << 2 << 51 << 200 << 0 << 51;
        // Two thirds of the way from base to peak: 66.67 becomes 66.
        QTest::newRow("R3 thirds") << 3 << 100 << 0 << 1 << 66;
    }

    void glowLevels()
    {
        QFETCH(int, radius);
        QFETCH(int, peak);
        QFETCH(int, base);
        QFETCH(int, distance);
        QFETCH(int, level);
        QCOMPARE(MessageRows::glowLevel(radius, peak, base, distance), level);
    }

    // The title appears at tick 53 and moves right by leading spaces while peak and base climb by
    // 10 a step, from 175 and 1 to 215 and 41 at tick 58. Tick 60 jumps to the final 255 and 55
    // and brings in the credits. The row for 5000 shows that this state then holds.
    void scriptStates_data()
    {
        QTest::addColumn<int>("tick");
        QTest::addColumn<QByteArray>("title");
        QTest::addColumn<int>("peak");
        QTest::addColumn<int>("base");
        QTest::addColumn<int>("radius");
        QTest::addColumn<bool>("credits");
        const QByteArray blank(55, ' ');
        // The five trailing spaces belong to the title text; the leading ones are added per step
        // below.
        const QByteArray t = kName + QByteArray(5, ' ');
        QTest::newRow("52") << 52 << blank << 255 << 1 << 1 << false;
        QTest::newRow("53") << 53 << t << 175 << 1 << 0 << false;
        QTest::newRow("54") << 54 << " " + t << 185 << 11 << 0 << false;
        QTest::newRow("55") << 55 << "  " + t << 195 << 21 << 2 << false;
        QTest::newRow("57") << 57 << "   " + t << 205 << 31 << 2 << false;
        QTest::newRow("58") << 58 << "    " + t << 215 << 41 << 2 << false;
        QTest::newRow("59") << 59 << "    " + t << 215 << 41 << 2 << false;
        QTest::newRow("60") << 60 << "    " + t << 255 << 55 << 2 << true;
        QTest::newRow("5000") << 5000 << "    " + t << 255 << 55 << 2 << true;
    }

    void scriptStates()
    {
        QFETCH(int, tick);
        QFETCH(QByteArray, title);
        MessageRows rows;
        rows.rowtext[3] = "left over"; // tick 1 blanks every row
        CreditsMontage montage;
        runActive(montage, rows, tick);
        QCOMPARE(montage.montagetick, tick);
        QCOMPARE(rows.rowtext[kTitle], title);
        // QTEST compares with the column of that name and needs the same type, hence the casts to
        // int.
        QTEST(int(rows.rowpeak[kTitle]), "peak");
        QTEST(int(rows.rowbase[kTitle]), "base");
        QTEST(int(rows.rowradius[kTitle]), "radius");
        QTEST(creditsShown(rows), "credits");
        QVERIFY(otherRowsBlank(rows));
        // The credit rows get their own glow only when their texts appear, so there is nothing to
        // compare before tick 60.
        if (tick >= 60) {
            const int glow[][3] = {{255, 55, 1}, {225, 25, 1}, {255, 1, 1}};
            const int rowsWithGlow[] = {10, 12, 14};
            for (int i = 0; i < 3; ++i) {
                const int r = rowsWithGlow[i];
                QCOMPARE(int(rows.rowpeak[r]), glow[i][0]);
                QCOMPARE(int(rows.rowbase[r]), glow[i][1]);
                QCOMPARE(int(rows.rowradius[r]), glow[i][2]);
            }
        }
    }

    // Inactive calls must not use up tick 1. Row 5 is filled after 10000 of them, and it is still
    // blanked by the first active call; one more inactive call after 20 active ones leaves the
    // counter at 20.
    void pausesWhileInactive()
    {
        MessageRows rows;
        CreditsMontage montage;
        for (int i = 0; i < 10000; ++i)
            montage.montageration(false, rows);
        QCOMPARE(montage.montagetick, 0);
        rows.rowtext[5] = "kept";
        runActive(montage, rows, 20);
        montage.montageration(false, rows);
        QCOMPARE(montage.montagetick, 20);
        QCOMPARE(rows.rowtext[5], QByteArray(55, ' '));
    }

    // Time spent inactive does not count: 40 + 12 active ticks make 52, whatever the 500 calls
    // between them, and the title comes on the next one.
    void resumesAfterClosingAtForty()
    {
        MessageRows rows;
        CreditsMontage montage;
        runActive(montage, rows, 40);
        for (int i = 0; i < 500; ++i)
            montage.montageration(false, rows);
        runActive(montage, rows, 12);
        QCOMPARE(montage.montagetick, 52);
        QCOMPARE(rows.rowtext[kTitle], QByteArray(55, ' '));
        runActive(montage, rows, 1); // the 13th counted tick after reopening
        QCOMPARE(rows.rowtext[kTitle], kName + QByteArray(5, ' '));
    }

    void restartKeepsCreditsAndReplaysTitle()
    {
        MessageRows rows;
        CreditsMontage montage;
        runActive(montage, rows, 60);
        // Setting the counter directly skips the long wait. The single tick that follows reaches
        // kRestartTick and leaves the counter at 1 within the same call.
        montage.montagetick = CreditsMontage::kRestartTick - 1;
        runActive(montage, rows, 1);
        QCOMPARE(montage.montagetick, 1);
        // The next counted tick is 2: tick 1's blanking never runs again.
        for (int tick = 2; tick <= 52; ++tick) {
            runActive(montage, rows, 1);
            QVERIFY(creditsShown(rows));
        }
        QCOMPARE(rows.rowtext[kTitle], "    " + kName + QByteArray(5, ' '));
        runActive(montage, rows, 1);
        QCOMPARE(rows.rowtext[kTitle], kName + QByteArray(5, ' ')); // afresh, dim, no glow
        QCOMPARE(int(rows.rowpeak[kTitle]), 175);
        QCOMPARE(int(rows.rowradius[kTitle]), 0);
        QVERIFY(creditsShown(rows));
        // From tick 53 these seven ticks lead to 60 again, so the replay ends in the same title
        // state as the first run.
        runActive(montage, rows, 7);
        QCOMPARE(montage.montagetick, 60);
        QCOMPARE(rows.rowtext[kTitle], "    " + kName + QByteArray(5, ' ')); // still four spaces
        QCOMPARE(int(rows.rowpeak[kTitle]), 255);
    }

    void creditTextsHaveTheirColumns()
    {
        // Spaces are part of the texts and set where they stand in the row. Index 26 is column 27,
        // as rows count columns from 1, and the version text is 35 + 5 = 40 characters long.
        QCOMPARE(CreditsMontage::authorText().size(), 42);
        QCOMPARE(CreditsMontage::authorText().indexOf('b'), 26);
        QCOMPARE(CreditsMontage::versionText(), QByteArray(35, ' ') + "v0.9b");
        QVERIFY(CreditsMontage::contactText().startsWith(QByteArray(17, ' ') + "gorble@"));
        // Its last letter (column = length) still lies wholly on the picture.
        QVERIFY(CreditsMontage::contactText().size() <= 40);
    }
};

// Only byte arrays and numbers are tested, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TestCreditsMontage)
#include "tst_creditsmontage.moc"
