// The critical-error window's photograph: a bald man in a dark suit and dark glasses, grinning
// at the viewer, head and shoulders against a black ground with a faint green glow.
#include "Assets.h"
#include "ImageOps.h"
#include "Portrait.h"

using namespace Portrait;

namespace {

// Every coordinate below is written for this size: the figure's axis is x = 170, half the width. A
// new width would move the mirror axis but not the numbers drawn around it.
const QSize kSize(340, 406);

void drawBackground(QPainter& p)
{
    // A new QImage starts with undefined pixels, so this opaque fill has to cover the whole
    // picture before the translucent glows blend into it.
    p.fillRect(QRect(QPoint(0, 0), kSize), QColor(4, 6, 5));
    glow(p, QPointF(170, 170), 240, 230, QColor(20, 52, 30));
    glow(p, QPointF(170, 120), 120, 110, QColor(24, 70, 38, 120));
}

// Reflects a shape drawn for the left side, x becoming 340 - x: 128 goes to 212 and 170 stays.
// Halves that meet on the axis merge into one outline without a seam; halves that stop short of
// it, as the lapels do, stay two separate shapes in one path.
QPainterPath mirrored(const QPainterPath& half)
{
    QTransform flip(-1, 0, 0, 1, kSize.width(), 0);
    return half.united(flip.map(half));
}

void drawSuit(QPainter& p)
{
    QPainterPath half;
    half.moveTo(170, 250);
    half.lineTo(128, 254);
    half.cubicTo(90, 270, 40, 276, 22, 300);
    // The sleeve ends 2 pixels outside the picture, so no strip of background shows at the lower
    // corners.
    half.cubicTo(6, 322, 0, 360, -2, 406);
    half.lineTo(170, 406);
    half.closeSubpath();
    // The gradient runs across the finished shape and is not mirrored, so the left shoulder is lit
    // and the right one falls into shade.
    QLinearGradient cloth(0, 260, 340, 406);
    cloth.setColorAt(0, kSuitLight);
    cloth.setColorAt(0.35, kSuit);
    cloth.setColorAt(1, kSuit.darker(160));
    p.setPen(Qt::NoPen);
    p.setBrush(cloth);
    p.drawPath(mirrored(half));
    // Shirt front and the collar points.
    QPainterPath shirt;
    shirt.moveTo(130, 252);
    shirt.lineTo(210, 252);
    shirt.lineTo(194, 406);
    shirt.lineTo(146, 406);
    shirt.closeSubpath();
    QLinearGradient white(0, 250, 0, 406);
    white.setColorAt(0, kShirt.darker(140));
    white.setColorAt(0.3, kShirt);
    white.setColorAt(1, kShirt.darker(115));
    p.setBrush(white);
    p.drawPath(shirt);
}

// Comes after the shirt, whose sides the lapels cover, and before the tie. At the bottom edge the
// lapels leave x 158 to 182 open, and the tie, 150 to 190 there, overlaps them by 8 on each side.
void drawLapelsAndCollar(QPainter& p)
{
    QPainterPath lapel;
    lapel.moveTo(126, 252);
    lapel.lineTo(108, 300);
    lapel.lineTo(124, 312);
    lapel.lineTo(158, 406);
    lapel.lineTo(100, 406);
    lapel.lineTo(92, 268);
    lapel.closeSubpath();
    p.setBrush(kSuit.darker(120));
    p.setPen(QPen(kSuitLight.lighter(120), 1.2));
    p.drawPath(mirrored(lapel));
    QPainterPath collar;
    collar.moveTo(132, 246);
    collar.lineTo(166, 284);
    collar.lineTo(126, 290);
    collar.closeSubpath();
    p.setPen(QPen(kShirt.darker(150), 1));
    p.setBrush(kShirt);
    p.drawPath(mirrored(collar));
}

void drawTie(QPainter& p)
{
    QPainterPath tie;
    tie.moveTo(158, 272);
    tie.lineTo(182, 272);
    tie.lineTo(178, 292);
    tie.lineTo(190, 406);
    tie.lineTo(150, 406);
    tie.lineTo(162, 292);
    tie.closeSubpath();
    QLinearGradient silk(150, 0, 190, 0);
    silk.setColorAt(0, QColor(40, 42, 48));
    silk.setColorAt(0.45, QColor(12, 12, 14));
    silk.setColorAt(1, QColor(28, 28, 32));
    p.setPen(QPen(QColor(0, 0, 0), 1));
    p.setBrush(silk);
    p.drawPath(tie);
    p.drawLine(QPointF(162, 292), QPointF(178, 292));
}

// The straight edge at x = 170 exists only to join the two halves. The head's fill and its rim
// shading both use this outline, so they share the same border.
QPainterPath facePath()
{
    QPainterPath half;
    half.moveTo(170, 36);
    half.cubicTo(112, 36, 92, 90, 96, 150);
    half.cubicTo(100, 200, 130, 246, 170, 250);
    half.lineTo(170, 36);
    half.closeSubpath();
    return mirrored(half);
}

void drawNeckAndHead(QPainter& p)
{
    QPainterPath neck;
    // Painted over the clothes and under the head: it hides the shirt's top edge at y 252, and the
    // jaw then hides its upper part.
    neck.addPolygon(QPolygonF{{138, 190}, {202, 190}, {212, 262}, {128, 262}});
    QLinearGradient neckShade(0, 200, 0, 262);
    neckShade.setColorAt(0, kSkinDark.darker(150));
    neckShade.setColorAt(1, kSkinDark);
    p.setPen(Qt::NoPen);
    p.setBrush(neckShade);
    p.drawPath(neck);
    // The ears go in before the face, which covers their inner part: the left one spans x 86 to
    // 110, and the face begins near 96. The dark hollow is shifted 2 pixels outward.
    for (double x : {98.0, 242.0}) {
        QRadialGradient ear(QPointF(x, 148), 22);
        ear.setColorAt(0, kSkin);
        ear.setColorAt(1, kSkinDark);
        p.setBrush(ear);
        p.drawEllipse(QPointF(x, 152), 12, 21);
        p.setBrush(QColor(70, 40, 28, 140));
        p.drawEllipse(QPointF(x + (x < 170 ? -2 : 2), 152), 5, 11);
    }
    // Centred up and left of the face's middle, so the light seems to come from there. The chin at
    // (170, 250) is about 140 from the centre, 0.93 of the radius, and so almost fully dark.
    QRadialGradient skin(QPointF(148, 112), 150);
    skin.setColorAt(0, kSkinLight);
    skin.setColorAt(0.55, kSkin);
    skin.setColorAt(1, kSkinDark);
    p.setBrush(skin);
    p.drawPath(facePath());
    QPainterPath rim; // shade along the right side of the face and under the jaw
    rim.addEllipse(QPointF(236, 160), 26, 90);
    rim.addEllipse(QPointF(170, 262), 60, 18);
    // The ellipses reach beyond the head; the intersection keeps their shade off the ears, neck
    // and background.
    shadePath(p, rim.intersected(facePath()), QColor(40, 20, 12, 110), 8);
    glow(p, QPointF(140, 70), 34, 22, QColor(255, 230, 200, 90)); // shine on the scalp
}

void drawGlasses(QPainter& p)
{
    p.setPen(QPen(QColor(6, 6, 8), 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(100, 134), QPointF(108, 132));
    p.drawLine(QPointF(240, 134), QPointF(232, 132));
    p.drawLine(QPointF(160, 132), QPointF(180, 132));
    QPainterPath left;
    left.moveTo(106, 124);
    left.cubicTo(120, 118, 150, 118, 164, 124);
    left.cubicTo(166, 146, 156, 164, 134, 164);
    left.cubicTo(112, 164, 104, 146, 106, 124);
    left.closeSubpath();
    // Reflected alone instead of through mirrored(), so that each lens stays a path of its own for
    // paintLens.
    const QPainterPath right = QTransform(-1, 0, 0, 1, kSize.width(), 0).map(left);
    for (const QPainterPath& lens : {left, right}) {
        p.setPen(QPen(QColor(10, 10, 12), 3));
        p.setBrush(kLens);
        p.drawPath(lens);
        paintLens(p, lens, QColor(60, 200, 110, 60));
    }
    // Eyebrows, raised in glee.
    p.setPen(QPen(QColor(40, 22, 16), 5, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock: 30 to 150
    // degrees is the top of the ellipse.
    p.drawArc(QRectF(110, 100, 50, 20), 30 * 16, 120 * 16);
    p.drawArc(QRectF(180, 100, 50, 20), 30 * 16, 120 * 16);
}

void drawNose(QPainter& p)
{
    // Later glows lie over earlier ones, so their order matters. The right side's shades are more
    // opaque than the left's, in keeping with the light on the skin.
    glow(p, QPointF(157, 176), 7, 20, QColor(70, 38, 26, 110)); // sides of the nose
    glow(p, QPointF(183, 176), 7, 20, QColor(70, 38, 26, 130));
    glow(p, QPointF(170, 170), 5, 18, QColor(220, 170, 130, 110)); // its lit ridge
    glow(p, QPointF(104, 110), 14, 50, QColor(60, 32, 22, 90));    // temples
    glow(p, QPointF(236, 110), 14, 50, QColor(50, 26, 18, 120));
    glow(p, QPointF(170, 176), 16, 26, QColor(60, 30, 20, 90));
    glow(p, QPointF(170, 182), 10, 8, QColor(230, 180, 140, 120));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(50, 26, 18));
    p.drawEllipse(QPointF(160, 194), 5, 3);
    p.drawEllipse(QPointF(180, 194), 5, 3);
    p.setPen(QPen(QColor(70, 38, 26), 2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(148, 180, 14, 18), 100 * 16, 140 * 16);
    // A mirrored arc starts at 180 degrees less the angle and sweeps the other way: 100 plus 140
    // becomes 80 minus 140.
    p.drawArc(QRectF(178, 180, 14, 18), 80 * 16, -140 * 16);
}

void drawGrin(QPainter& p)
{
    QPainterPath mouth;
    mouth.moveTo(132, 209);
    mouth.cubicTo(150, 216, 190, 216, 208, 209);
    mouth.cubicTo(198, 228, 184, 235, 170, 235);
    mouth.cubicTo(156, 235, 142, 228, 132, 209);
    mouth.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(46, 14, 14));
    p.drawPath(mouth);
    p.save();
    // The teeth are a plain rectangle cut to the mouth's shape. It ends at y 226 while the mouth
    // reaches 235, which leaves a dark gap above the lower lip.
    p.setClipPath(mouth);
    QLinearGradient enamel(0, 210, 0, 226);
    enamel.setColorAt(0, QColor(250, 246, 236));
    enamel.setColorAt(1, QColor(210, 204, 192));
    p.setBrush(enamel);
    p.drawRect(QRectF(120, 200, 100, 26));
    p.setPen(QPen(QColor(170, 160, 150), 1));
    // Seven gaps between teeth, the middle one upright at 170. The others lean outward with
    // distance: 143 ends at 141.65, 197 at 198.35.
    for (int x = 143; x <= 197; x += 9)
        p.drawLine(QPointF(x, 212), QPointF(x + (x - 170) * 0.05, 225));
    // Lifts the clip, which would otherwise cut off the lips and cheeks drawn next.
    p.restore();
}

// Lips: a thin dark upper lip, a fuller lower lip; smile lines and lifted cheeks.
void drawLipsAndCheeks(QPainter& p)
{
    QPainterPath upper, lower;
    upper.moveTo(128, 208);
    upper.cubicTo(150, 214, 190, 214, 212, 208);
    lower.moveTo(134, 214);
    lower.cubicTo(144, 230, 158, 238, 170, 238);
    lower.cubicTo(182, 238, 196, 230, 206, 214);
    // The restore in drawGrin brought back the dark mouth brush, and drawPath fills even open
    // curves; without this the lips would paint over the teeth.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(96, 46, 36), 3.5, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(upper);
    p.setPen(QPen(QColor(128, 66, 52), 4.5, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(lower);
    glow(p, QPointF(170, 242), 14, 4, QColor(210, 150, 115, 120));
    p.setPen(QPen(QColor(70, 36, 24, 160), 2.5, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(122, 186, 30, 44), 100 * 16, 100 * 16);
    p.drawArc(QRectF(188, 186, 30, 44), 80 * 16, -100 * 16);
    glow(p, QPointF(128, 184), 20, 12, QColor(225, 170, 130, 110));
    glow(p, QPointF(212, 184), 20, 12, QColor(200, 150, 110, 80));
}

} // namespace

// Paints from back to front, each step relying on what lies beneath it, so the calls can't be
// freely reordered.
QImage makeCriticalMan()
{
    QImage image(kSize, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    drawBackground(p);
    drawSuit(p);
    drawLapelsAndCollar(p);
    drawTie(p);
    drawNeckAndHead(p);
    drawGlasses(p);
    drawNose(p);
    drawGrin(p);
    drawLipsAndCheeks(p);
    // The painter must let go of the image before photographic works on its pixels.
    p.end();
    photographic(image, 3.0, 0.45, 0xC417);
    return image;
}
