// The fast renderer against plain one-by-one text draws, and the glyph masks it is built from.
#include "ReferenceRenderer.h"

#include "about/CreditsMontage.h"
#include "about/GlyphAtlas.h"
#include "about/MessageRows.h"
#include "about/RainField.h"
#include "about/RainRandom.h"
#include "about/RainRenderer.h"

#include <QTest>
#include <memory>

namespace {
// Largest difference in green level, out of 255, that still counts as the same pixel.
constexpr int kTolerance = 2;

// One picture's input: the rain, the message rows, and the script that fills those rows.
struct Scene {
    RainField field;
    MessageRows rows;
    CreditsMontage montage;
};

// Resets the generator before seeding, so two scenes made in one test hold the same field.
std::unique_ptr<Scene> seededScene()
{
    RainRandom::resetForTests();
    auto scene = std::make_unique<Scene>();
    scene->field.seed();
    return scene;
}

// Rain ticks in a plausible interleaving, with drops falling.
void letItRain(Scene& s, int ticks)
{
    // New drops come before the advance, so a drop started in a tick already lights row 2 in that
    // tick. Over 45 ticks this makes 23 calls for new drops, 7 for letter changes and 45 advances.
    for (int t = 0; t < ticks; ++t) {
        if (t % 2 == 0)
            s.field.second1();
        if (t % 7 == 0)
            s.field.eighthundred();
        s.field.rainer();
    }
}

// Every code somewhere: field letters 32..255 over all levels, rows with codes 1..255.
void everyCode(Scene& s)
{
    for (int r = 1; r <= RainField::kRows; ++r) {
        for (int c = 1; c <= RainField::kColumns; ++c) {
            // Numbers the cells from 1 to 752, row by row. The letters go round their 224 codes
            // more than three times, and as 37 is odd, any 256 cells in a row take 256 different
            // levels once cut to a byte: n = 7 gives 259, stored as 3.
            const int n = (r - 1) * RainField::kColumns + c;
            s.field.rainletter[c][r] = 32 + (n % 224);
            s.field.rainbright[c][r] = quint8(n * 37);
        }
    }
    for (int r = 1; r <= MessageRows::kRows; ++r) {
        QByteArray text;
        for (int i = 0; i < 42; ++i)
            text.append(char((r * 42 + i) % 256));
        s.rows.rowtext[r] = text;
        // Radii 0, 1 and 2 take turns. Peaks rise and bases fall from row to row, so both
        // directions of glow occur: row 8 has peak 144 below base 162, row 9 has peak 157 above
        // base 151.
        s.rows.rowradius[r] = quint8(r % 3);
        s.rows.rowpeak[r] = quint8(40 + 13 * r);
        s.rows.rowbase[r] = quint8(250 - 11 * r);
    }
}

// Compares pixel by pixel, line by line, and describes the first mismatch; an empty string means
// the pictures agree.
QString firstDifference(const QImage& fast, const QImage& reference)
{
    for (int y = 0; y < fast.height(); ++y) {
        for (int x = 0; x < fast.width(); ++x) {
            const int a = qGreen(fast.pixel(x, y));
            const int b = qGreen(reference.pixel(x, y));
            // The mask keeps red and blue. The painter's picture must have neither, which would
            // not be so if text were drawn with coloured subpixel smoothing, and then comparing
            // green alone would not be enough.
            const bool onlyGreen = (reference.pixel(x, y) & 0xFF00FF) == 0;
            if (std::abs(a - b) > kTolerance || !onlyGreen)
                return QStringLiteral("(%1, %2): fast %3, painter %4").arg(x).arg(y).arg(a).arg(b);
        }
    }
    return {};
}

// The bounds are inclusive because QRect::bottom() and right() name the last line and column
// inside the area. The result is 0 when nothing there is lit.
int brightestIn(const RainRenderer& renderer, const QRect& area)
{
    int brightest = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            brightest = std::max<int>(brightest, renderer.level(x, y));
    }
    return brightest;
}
} // namespace

class TestRainRenderer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the tests, when the application object that fonts depend on already exists;
    // the tests then share the one atlas.
    void initTestCase() { m_atlas = std::make_unique<GlyphAtlas>(); }

    // The montage ticks are chosen for their different glows: at 53 the title has radius 0, at 55
    // radius 2, and at 60 the credits with radius 1 join it.
    void matchesPlainDrawing_data()
    {
        QTest::addColumn<int>("rainTicks");
        QTest::addColumn<int>("montageTicks");
        QTest::addColumn<bool>("allCodes");
        QTest::newRow("fresh field") << 0 << 0 << false;
        QTest::newRow("after rain") << 45 << 0 << false;
        QTest::newRow("montage 53") << 20 << 53 << false;
        QTest::newRow("montage 55") << 20 << 55 << false;
        QTest::newRow("montage 60") << 30 << 60 << false;
        QTest::newRow("every code") << 0 << 0 << true;
    }

    void matchesPlainDrawing()
    {
        QFETCH(int, rainTicks);
        QFETCH(int, montageTicks);
        QFETCH(bool, allCodes);
        const auto scene = seededScene();
        letItRain(*scene, rainTicks);
        for (int t = 0; t < montageTicks; ++t)
            scene->montage.montageration(true, scene->rows);
        // Overwrites both the field and the rows, so it has to come after the rain and the script.
        if (allCodes)
            everyCode(*scene);
        RainRenderer renderer(*m_atlas);
        renderer.render(scene->field, scene->rows);
        const QImage reference = ReferenceRenderer::render(scene->field, scene->rows);
        const QString diff = firstDifference(renderer.image(), reference);
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    void creditsGlowAboveTheRain()
    {
        // Guards the comparison above against agreeing on an empty picture.
        const auto scene = seededScene();
        for (int t = 0; t < 60; ++t)
            scene->montage.montageration(true, scene->rows);
        for (int r = 1; r <= RainField::kRows; ++r) {
            for (int c = 1; c <= RainField::kColumns; ++c)
                scene->field.rainbright[c][r] = 0; // the rain dark: only the rows show
        }
        RainRenderer renderer(*m_atlas);
        renderer.render(scene->field, scene->rows);
        QCOMPARE(brightestIn(renderer, QRect(0, 0, 325, 175)), 255);
        QCOMPARE(brightestIn(renderer, QRect(0, 0, 325, 48)), 0);    // rows 1..5 blank
        QCOMPARE(brightestIn(renderer, QRect(0, 60, 25, 12)), 0);    // title's leading spaces
        QVERIFY(brightestIn(renderer, QRect(31, 60, 8, 12)) >= 250); // its M at column 5
        QCOMPARE(brightestIn(renderer, QRect(0, 96, 199, 10)), 0);   // author row's spaces
    }

    // One renderer draws the credits and then a scene without them, and must match a renderer that
    // never saw the credits. Any text or glow kept from the first picture would show as a
    // difference.
    void laterRendersForgetEarlierOnes()
    {
        const auto scene = seededScene();
        RainRenderer renderer(*m_atlas);
        for (int t = 0; t < 60; ++t)
            scene->montage.montageration(true, scene->rows);
        renderer.render(scene->field, scene->rows);
        const auto plain = seededScene();
        renderer.render(plain->field, plain->rows);
        RainRenderer fresh(*m_atlas);
        fresh.render(plain->field, plain->rows);
        QCOMPARE(renderer.image(), fresh.image());
    }

    void glyphsFitTheirCapture()
    {
        // A glyph touching the capture frame's edge would have been cut off.
        const QRect frame(-GlyphAtlas::kFramePad, -GlyphAtlas::kFramePad,
                          8 + 2 * GlyphAtlas::kFramePad, 12 + 2 * GlyphAtlas::kFramePad);
        // Shrinking the frame by one pixel on each side makes ink in the outermost line or column
        // fail, as such a glyph might go on beyond it.
        QVERIFY(frame.adjusted(1, 1, -1, -1).contains(m_atlas->reach()));
        const GlyphAtlas::Glyph& m = m_atlas->glyph('M');
        QVERIFY(!m.ink.empty());
        QVERIFY(!m.box.isEmpty());
        QVERIFY(m.box.width() <= 8);
        QVERIFY(m_atlas->glyph(' ').ink.empty());
    }

    void cellsFitTheRowPitch_data()
    {
        QTest::addColumn<int>("code");
        QTest::newRow("underscore") << int('_');
        QTest::newRow("bar") << int('|');
        QTest::newRow("g") << int('g');
    }
    void cellsFitTheRowPitch()
    {
        // Every opaque box that a field draw paints lies inside its 8 x 12 cell, so the row
        // below covers nothing of it: a field of one character shows its lowest line in every
        // whole cell, through the fast renderer and through plain text draws alike.
        for (int code = 32; code < 256; ++code) {
            // An empty box paints nothing and so cannot cover a neighbour.
            const QRect box = m_atlas->glyph(quint8(code)).box;
            QVERIFY2(box.isEmpty() || QRect(0, 0, 8, 12).contains(box),
                     qPrintable(QStringLiteral("code %1: box %2,%3 %4x%5")
                                    .arg(code)
                                    .arg(box.x())
                                    .arg(box.y())
                                    .arg(box.width())
                                    .arg(box.height())));
        }
        QFETCH(int, code);
        // Stays -1 for a glyph without ink, which the check after the loop rejects.
        int lowest = -1;
        for (const GlyphAtlas::Spot& spot : m_atlas->glyph(quint8(code)).ink)
            lowest = std::max(lowest, spot.dy);
        QVERIFY(lowest >= 0 && lowest < 12);
        Scene scene;
        for (int r = 1; r <= RainField::kRows; ++r) {
            for (int c = 1; c <= RainField::kColumns; ++c) {
                scene.field.rainletter[c][r] = code;
                scene.field.rainbright[c][r] = 255;
            }
        }
        RainRenderer renderer(*m_atlas);
        renderer.render(scene.field, scene.rows);
        const QImage plain = ReferenceRenderer::render(scene.field, scene.rows);
        // The outer rows and the columns beyond 40 are left out, because cells at the edge may be
        // partly cut off by the picture.
        for (int r = 2; r <= 15; ++r) {
            for (int c = 2; c <= 40; ++c) {
                const QPoint at = RainRenderer::cellOrigin(c, r) + QPoint(0, lowest);
                int fast = 0;
                int painted = 0;
                for (int x = at.x(); x < at.x() + 8; ++x) {
                    fast = std::max<int>(fast, renderer.level(x, at.y()));
                    painted = std::max(painted, qGreen(plain.pixel(x, at.y())));
                }
                // If the black box of the row below reached into this cell, its lowest line would
                // read 0. The limit is well under 255 because smoothed strokes need not reach full
                // level.
                QVERIFY2(fast > 60 && painted > 60,
                         qPrintable(QStringLiteral("cell %1, %2").arg(c).arg(r)));
            }
        }
    }

    void widensOnlyChanges()
    {
        auto scene = seededScene();
        letItRain(*scene, 30);
        // A glyph at level 0 is black on black, so the cell starts dark and lighting it later is
        // the only change between the two pictures.
        scene->field.rainletter[10][5] = '.';
        scene->field.rainbright[10][5] = 0;
        RainRenderer renderer(*m_atlas);
        renderer.render(scene->field, scene->rows);
        QImage shown(RainRenderer::kWidth, RainRenderer::kHeight, QImage::Format_RGB32);
        // The picture holds only shades of green, so no pixel can equal red by chance and the
        // first call has to report the whole area.
        shown.fill(Qt::red);
        const QRect whole(0, 0, RainRenderer::kWidth, RainRenderer::kHeight);
        QVERIFY((QRegion(whole) - renderer.widenChanges(shown)).isEmpty());
        QCOMPARE(shown, renderer.image());
        QVERIFY(renderer.widenChanges(shown).isEmpty()); // the same picture again
        // One cell lights up: its band of lines alone is reported, and the image is whole.
        scene->field.rainletter[10][5] = 'W';
        scene->field.rainbright[10][5] = 255;
        renderer.render(scene->field, scene->rows);
        const QRegion changed = renderer.widenChanges(shown);
        const QRect cell(RainRenderer::cellOrigin(10, 5), QSize(8, 12));
        QVERIFY(changed.intersects(cell));
        // The region may be wider than the cell but must keep to its 12 lines.
        QVERIFY(QRect(0, cell.top(), RainRenderer::kWidth, 12).contains(changed.boundingRect()));
        QCOMPARE(shown, renderer.image());
    }

    // A smaller target receives the top left part of the picture. A larger one receives all of it,
    // and the pixels outside keep their colour.
    void widenClipsToTheImage()
    {
        Scene scene;
        everyCode(scene);
        RainRenderer renderer(*m_atlas);
        renderer.render(scene.field, scene.rows);
        const QImage picture = renderer.image();
        QImage small(100, 50, QImage::Format_RGB32);
        small.fill(Qt::red);
        renderer.widen(small);
        QCOMPARE(small, picture.copy(0, 0, 100, 50));
        QImage large(400, 200, QImage::Format_RGB32);
        large.fill(Qt::red);
        // Copied while still red, so that widenChanges() starts from the same pixels as widen()
        // did and the two results can be compared.
        QImage largeToo = large;
        renderer.widen(large);
        QCOMPARE(large.copy(picture.rect()), picture);
        // Just right of the picture, the far corner of the image, and just below the picture,
        // which is 325 by 175 pixels.
        for (const QPoint p : {QPoint(325, 0), QPoint(399, 199), QPoint(0, 175)})
            QCOMPARE(large.pixelColor(p), QColor(Qt::red));
        QVERIFY(QRect(0, 0, 325, 175).contains(renderer.widenChanges(largeToo).boundingRect()));
        QCOMPARE(largeToo, large);
    }

    // Windows-1252 differs from Latin-1 only in 0x80 to 0x9F, where codes such as the euro sign
    // map far away. The unassigned 0x81 maps to itself, and the codes on either side of that range
    // keep their value.
    void windows1252Codes_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("unicode");
        QTest::newRow("A") << 0x41 << 0x41;
        QTest::newRow("euro") << 0x80 << 0x20AC;
        QTest::newRow("ellipsis") << 0x85 << 0x2026;
        QTest::newRow("unassigned 81") << 0x81 << 0x81;
        QTest::newRow("Y diaeresis") << 0x9F << 0x178;
        QTest::newRow("nbsp") << 0xA0 << 0xA0;
        QTest::newRow("y diaeresis") << 0xFF << 0xFF;
    }

    void windows1252Codes()
    {
        QFETCH(int, code);
        QFETCH(int, unicode);
        QCOMPARE(int(GlyphAtlas::unicodeFor(quint8(code)).unicode()), unicode);
    }

private:
    // Null until initTestCase() fills it; the tests use it without checking.
    std::unique_ptr<GlyphAtlas> m_atlas;
};

// Fonts and painter text need a GUI application, unlike the tests of the field and the script.
QTEST_MAIN(TestRainRenderer)
#include "tst_rainrenderer.moc"
