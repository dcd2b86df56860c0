// The rain field and its generator: seeding, new drops, letter changes, drop advance, fading.
#include "about/RainField.h"
#include "about/RainRandom.h"

#include <QTest>
#include <memory>

namespace {
// The generator's rule, written out once more so that the order of draws can be checked.
struct Lcg {
    // Starts at 0 like the generator after a plain resetForTests(), or at a value given in braces
    // to follow it from a later point.
    quint32 state = 0;
    // Steps the state modulo 2^32, then scales it to 0..n-1 by taking the upper half of the 64-bit
    // product. Without the widening cast the product would wrap at 32 bits and the upper half
    // would be lost.
    quint32 draw(quint32 n)
    {
        state = state * 134775813u + 1u;
        return static_cast<quint32>((quint64(state) * n) >> 32);
    }
};

// Seeds from wherever the generator stands; a caller that wants the same field twice must reset it
// in between.
std::unique_ptr<RainField> seededField()
{
    auto field = std::make_unique<RainField>();
    field->seed();
    return field;
}
} // namespace

class TestRainField : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before every test function and every data row, so each starts from
    // generator state 0 and no test depends on the ones before it.
    void init() { RainRandom::resetForTests(); }

    void generatorFirstDraws()
    {
        // state 0 -> 1;          1 * 223 >> 32 = 0
        // state 1 -> 134775814;  134775814 * 255 = 34367832570 = 8 * 2^32 + 8094202 -> 8
        // state -> 134775814 * 134775813 + 1 = 18164519904586783
        //        = 4229256 * 2^32 + 3698175007 -> 3698175007
        //                        3698175007 * 223 = 824693026561 = 192 * 2^32 + 59305729 -> 192
        QCOMPARE(RainRandom::draw(223), 0u);
        QCOMPARE(RainRandom::draw(255), 8u);
        QCOMPARE(RainRandom::draw(223), 192u);
        QCOMPARE(RainRandom::state(), 3698175007u);
    }

    void seedingIsRepeatableAndInOrder()
    {
        const auto first = seededField();
        RainRandom::resetForTests();
        const auto second = seededField();
        Lcg lcg;
        // Row outer, column inner, letter then brightness.
        for (int r = 1; r <= RainField::kRows; ++r) {
            for (int c = 1; c <= RainField::kColumns; ++c) {
                // Letters range over 32..254 and levels over 0..254. The first three draws are 0,
                // 8 and 192, so cell (1, 1) gets letter 32 at level 8 and cell (2, 1) gets letter
                // 224.
                const qint32 letter = qint32(lcg.draw(223)) + 32;
                const quint8 level = quint8(lcg.draw(255));
                QCOMPARE(first->rainletter[c][r], letter);
                QCOMPARE(first->rainbright[c][r], level);
                QCOMPARE(second->rainletter[c][r], letter);
                QCOMPARE(second->rainbright[c][r], level);
            }
        }
        QCOMPARE(RainRandom::state(), lcg.state); // 1504 draws, no more
        QCOMPARE(first->rainletter[1][1], 32);
        QCOMPARE(first->rainbright[1][1], quint8(8));
        QCOMPARE(first->rainletter[2][1], 224);
        QCOMPARE(first->raindrop[5], quint8(0));
        QCOMPARE(first->fadephase, quint8(0));
    }

    // A column with a falling drop must not consume a draw, or all later columns would get
    // different numbers. Columns 3 and 47 are busy here, so the second generator skips them too,
    // and equal end states prove that the number of draws matched.
    void newDropsDrawOnlyForEmptyColumns()
    {
        RainField field;
        field.raindrop[3] = 7;
        field.raindrop[47] = 16;
        RainRandom::resetForTests(12345);
        Lcg lcg{12345};
        field.second1();
        for (int c = 1; c <= RainField::kColumns; ++c) {
            if (c == 3 || c == 47)
                continue;
            // 88 and 89 are the two values out of 0..89 that start a drop.
            const quint8 expected = lcg.draw(90) > 87 ? 1 : 0;
            QCOMPARE(field.raindrop[c], expected);
        }
        QCOMPARE(field.raindrop[3], quint8(7));
        QCOMPARE(field.raindrop[47], quint8(16));
        QCOMPARE(RainRandom::state(), lcg.state);
    }

    void newDropsStartAtOneAtTheirRate()
    {
        // Over many ticks a free column starts a drop about 2 times in 90.
        RainField field;
        int started = 0;
        for (int tick = 0; tick < 2000; ++tick) {
            field.second1();
            for (int c = 1; c <= RainField::kColumns; ++c) {
                QVERIFY(field.raindrop[c] <= 1);
                started += field.raindrop[c];
                // Emptied again so that the column is free and draws on the next tick.
                field.raindrop[c] = 0;
            }
        }
        // 2 / 90 is about 0.0222, or some 2089 starts in 94000 tries. The bounds leave a wide
        // margin around that, and the fixed starting state makes the count the same on each run.
        const double rate = double(started) / (2000.0 * RainField::kColumns);
        QVERIFY2(rate > 0.019 && rate < 0.026, qPrintable(QString::number(rate)));
    }

    void letterChangesInOrderAndLeaveBrightness()
    {
        const auto field = seededField();
        const auto before = std::make_unique<RainField>(*field);
        // Seeding has already moved the generator, so the check picks up from its present state.
        Lcg lcg{RainRandom::state()};
        field->eighthundred();
        int changed = 0;
        for (int r = 1; r <= RainField::kRows; ++r) {
            for (int c = 1; c <= RainField::kColumns; ++c) {
                qint32 expected = before->rainletter[c][r];
                // One cell in three changes, and only then is a second number drawn for the
                // letter. A draw too many or too few would put every later cell out of step.
                if (lcg.draw(3) == 2) {
                    expected = qint32(lcg.draw(223)) + 32;
                    ++changed;
                }
                QCOMPARE(field->rainletter[c][r], expected);
                QCOMPARE(field->rainbright[c][r], before->rainbright[c][r]);
            }
        }
        QCOMPARE(RainRandom::state(), lcg.state);
        // A third of the 752 cells is about 251.
        QVERIFY(changed > 200 && changed < 300);
    }

    // A drop at row n moves to n + 1 and lights that cell at 240. Starting from 1 it therefore
    // never lights row 1, and after row 16 it goes back to 0, which marks the column as empty.
    void dropLightsRowsTwoToSixteenThenEnds()
    {
        RainField field; // all levels 0, so only the drop lights anything
        field.raindrop[9] = 1;
        for (int row = 2; row <= RainField::kRows; ++row) {
            field.fadephase = 1; // the tick makes it 2, which does not fade
            field.rainer();
            QCOMPARE(field.raindrop[9], quint8(row));
            QCOMPARE(field.rainbright[9][row], quint8(240));
            QCOMPARE(field.rainbright[9][1], quint8(0));
        }
        // From 16 the drop ends without writing any cell.
        for (int r = 1; r <= RainField::kRows; ++r)
            field.rainbright[9][r] = 0;
        field.fadephase = 1;
        field.rainer();
        QCOMPARE(field.raindrop[9], quint8(0));
        for (int r = 1; r <= RainField::kRows; ++r)
            QCOMPARE(field.rainbright[9][r], quint8(0));
    }

    // The phase alternates 1, 2 and the field fades by 10 on phase 1, which a new field reaches on
    // its first tick. The two cells watched are opposite corners of the grid, so a fade that
    // missed an edge row or column would show.
    void fadeRunsOnTheFirstTickAndEveryOther()
    {
        RainField field;
        field.rainbright[1][1] = 100;
        field.rainbright[47][16] = 100;
        field.raindrop[4] = 1;
        const quint8 phases[] = {1, 2, 1, 2};
        const quint8 levels[] = {90, 90, 80, 80};
        for (int tick = 0; tick < 4; ++tick) {
            field.rainer();
            QCOMPARE(field.fadephase, phases[tick]);
            QCOMPARE(field.rainbright[1][1], levels[tick]);
            QCOMPARE(field.rainbright[47][16], levels[tick]);
        }
        // The head set on the first tick faded in that same tick, and again on the third.
        const quint8 trail[] = {0, 220, 230, 230, 240};
        for (int r = 1; r <= 5; ++r)
            QCOMPARE(field.rainbright[4][r], trail[r - 1]);
    }

    void fadeSteps_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("faded");
        // Levels below 10 stop at 0 instead of wrapping round: 7 gives 0, not 253.
        const int rows[][2] = {{0, 0}, {1, 0}, {7, 0}, {10, 0}, {11, 1}, {240, 230}, {255, 245}};
        for (const auto& row : rows)
            QTest::addRow("%d", row[0]) << row[0] << row[1];
    }

    void fadeSteps()
    {
        QFETCH(int, level);
        QFETCH(int, faded);
        RainField field;
        field.rainbright[20][8] = quint8(level);
        field.rainer();
        QCOMPARE(int(field.rainbright[20][8]), faded);
    }

    void rainerNeverChangesLettersNorDraws()
    {
        const auto field = seededField();
        const auto before = std::make_unique<RainField>(*field);
        const quint32 state = RainRandom::state();
        // These 16 columns get the start positions 1 to 16 once each. A drop from position 1 needs
        // 16 ticks to end, so within the 40 ticks below all of them run out.
        for (int c = 1; c <= RainField::kColumns; c += 3)
            field->raindrop[c] = quint8(c % 16 + 1);
        for (int tick = 0; tick < 40; ++tick)
            field->rainer();
        QCOMPARE(RainRandom::state(), state);
        for (int r = 1; r <= RainField::kRows; ++r) {
            for (int c = 1; c <= RainField::kColumns; ++c)
                QCOMPARE(field->rainletter[c][r], before->rainletter[c][r]);
        }
    }
};

// The field and its generator need neither fonts nor a display.
QTEST_GUILESS_MAIN(TestRainField)
#include "tst_rainfield.moc"
