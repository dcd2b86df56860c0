// The error window's photograph: a man in a dark suit and dark glasses in a dim office, seen
// from his left, in profile looking towards the window light. The upper right of the picture
// (under the window's white text) is the unlit back wall.
#include "Assets.h"
#include "ImageOps.h"
#include "Portrait.h"

using namespace Portrait;

namespace {

const QSize kSize(401, 300);

void drawWall(QImage& image)
{
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient wall(0, 0, 401, 120);
    wall.setColorAt(0, QColor(58, 66, 72));
    wall.setColorAt(0.45, QColor(26, 30, 34));
    wall.setColorAt(0.7, QColor(12, 13, 16));
    wall.setColorAt(1, QColor(8, 8, 10));
    p.fillRect(image.rect(), wall);
    p.end();
    // Light through venetian blinds falls on the wall in slanted bars, fading to the right.
    QPainterPath bars;
    for (int i = 0; i < 9; ++i) {
        const double y = -10 + i * 22;
        bars.addPolygon(QPolygonF{{-20, y}, {210, y + 70}, {210, y + 81}, {-20, y + 11}});
    }
    QLinearGradient fade(0, 0, 220, 0);
    fade.setColorAt(0, QColor(150, 166, 180, 110));
    fade.setColorAt(0.8, QColor(120, 136, 150, 40));
    fade.setColorAt(1, QColor(120, 136, 150, 0));
    QImage light(kSize, QImage::Format_ARGB32_Premultiplied);
    light.fill(Qt::transparent);
    QPainter l(&light);
    l.setRenderHint(QPainter::Antialiasing);
    l.fillPath(bars, fade);
    l.end();
    blur(light, 2);
    p.begin(&image);
    p.drawImage(0, 0, light);
}

// Filing cabinet on the right and a desk in front.
void drawFurniture(QPainter& p)
{
    p.setPen(Qt::NoPen);
    QLinearGradient metal(300, 0, 390, 0);
    metal.setColorAt(0, QColor(44, 48, 46));
    metal.setColorAt(1, QColor(22, 24, 24));
    p.setBrush(metal);
    p.drawRect(QRectF(300, 168, 92, 132));
    p.setPen(QPen(QColor(10, 10, 10), 1.5));
    for (int y = 200; y < 300; y += 34)
        p.drawLine(QPointF(302, y), QPointF(390, y));
    p.setPen(QPen(QColor(120, 110, 90), 2, Qt::SolidLine, Qt::RoundCap));
    for (int y = 183; y < 300; y += 34)
        p.drawLine(QPointF(336, y), QPointF(354, y));
    QLinearGradient desk(0, 250, 0, 300);
    desk.setColorAt(0, QColor(78, 52, 34));
    desk.setColorAt(0.15, QColor(46, 30, 20));
    desk.setColorAt(1, QColor(20, 13, 9));
    p.setPen(Qt::NoPen);
    p.setBrush(desk);
    p.drawRect(QRectF(200, 250, 201, 50));
}

// A banker's lamp with a green glass shade on the desk in front of the cabinet, beyond his
// shoulder; its light stays low so that the upper right keeps dark.
void drawLamp(QPainter& p)
{
    const double x = 352;
    glow(p, QPointF(x, 252), 70, 20, QColor(255, 200, 120, 120)); // light pool on the desk
    glow(p, QPointF(x, 236), 56, 50, QColor(255, 190, 110, 50));  // on the wall and cabinet
    p.setBrush(QColor(40, 34, 24));
    p.drawRect(QRectF(x - 2.5, 222, 5, 28));
    p.drawEllipse(QPointF(x, 250), 14, 3.5);
    QPainterPath shade;
    shade.moveTo(x - 22, 232);
    shade.cubicTo(x - 18, 214, x + 18, 214, x + 22, 232);
    shade.closeSubpath();
    QLinearGradient glass(0, 214, 0, 232);
    glass.setColorAt(0, QColor(20, 90, 50));
    glass.setColorAt(1, QColor(60, 160, 90));
    p.setBrush(glass);
    p.drawPath(shade);
    p.setBrush(QColor(255, 230, 170));
    p.drawEllipse(QPointF(x, 233), 18, 2.2);
}

// His shoulders turn a little towards us while his head looks left, so we see the broad dark
// jacket, the V of the shirt and the tie, and a seam at each sleeve.
void drawBody(QPainter& p)
{
    const QPainterPath torso = spline({{58, 300},
                                       {64, 236},
                                       {88, 200},
                                       {128, 182},
                                       {190, 174},
                                       {250, 184},
                                       {288, 206},
                                       {302, 252},
                                       {306, 300}});
    QLinearGradient cloth(60, 180, 300, 260);
    cloth.setColorAt(0, kSuitLight);
    cloth.setColorAt(0.3, kSuit);
    cloth.setColorAt(1, kSuit.darker(190));
    p.setPen(Qt::NoPen);
    p.setBrush(cloth);
    p.drawPath(torso);
    p.setPen(QPen(QColor(6, 6, 8), 2));
    p.setBrush(Qt::NoBrush);
    QPainterPath seams;
    seams.moveTo(264, 194);
    seams.cubicTo(252, 230, 248, 270, 252, 300);
    seams.moveTo(92, 204);
    seams.cubicTo(84, 240, 80, 270, 82, 300);
    p.drawPath(seams);
}

// Neck, shirt collar and front in the V of the lapels, the tie.
void drawNeckAndCollar(QPainter& p)
{
    QLinearGradient neck(120, 0, 200, 0);
    neck.setColorAt(0, kSkin);
    neck.setColorAt(1, kSkinDark.darker(150));
    p.setPen(Qt::NoPen);
    p.setBrush(neck);
    p.drawPolygon(QPolygonF{{130, 150}, {188, 128}, {196, 182}, {124, 186}});
    QLinearGradient shirt(0, 176, 0, 260);
    shirt.setColorAt(0, kShirt.darker(135));
    shirt.setColorAt(0.25, kShirt);
    shirt.setColorAt(1, kShirt.darker(125));
    p.setBrush(shirt);
    p.drawPolygon(QPolygonF{{112, 180}, {150, 172}, {196, 172}, {172, 190}, {142, 262}});
    QLinearGradient silk(128, 0, 152, 0);
    silk.setColorAt(0, QColor(34, 36, 42));
    silk.setColorAt(1, QColor(6, 6, 8));
    p.setBrush(silk);
    p.drawPolygon(
        QPolygonF{{132, 188}, {150, 186}, {146, 200}, {152, 300}, {124, 300}, {136, 200}});
    // Collar points over the knot, then the lapels, lit along their edge by the window.
    p.setBrush(kShirt);
    p.drawPolygon(QPolygonF{{112, 180}, {142, 190}, {126, 202}});
    p.setBrush(kShirt.darker(150));
    p.drawPolygon(QPolygonF{{196, 172}, {150, 190}, {168, 200}});
    p.setBrush(QColor(22, 23, 27));
    p.setPen(QPen(QColor(66, 72, 84), 1.2));
    p.drawPolygon(QPolygonF{{110, 182}, {124, 230}, {116, 240}, {140, 300}, {86, 300}, {96, 200}});
    p.drawPolygon(
        QPolygonF{{198, 174}, {176, 230}, {186, 238}, {156, 300}, {200, 300}, {222, 190}});
}

QPainterPath headPath()
{
    return spline({{160, 46},
                   {200, 58},
                   {210, 94},
                   {202, 122},
                   {190, 138},
                   {168, 146},
                   {136, 158},
                   {118, 157},
                   {111, 150},
                   {113, 143},
                   {108, 139},
                   {111, 134},
                   {107, 129},
                   {111, 124},
                   {98, 118},
                   {112, 100},
                   {110, 90},
                   {113, 74},
                   {128, 54}});
}

void drawFace(QPainter& p, const QPainterPath& head)
{
    QLinearGradient skin(98, 0, 210, 0);
    skin.setColorAt(0, kSkinLight);
    skin.setColorAt(0.35, kSkin);
    skin.setColorAt(1, kSkinDark.darker(130));
    p.setPen(Qt::NoPen);
    p.setBrush(skin);
    p.drawPath(head);
    QPainterPath jaw; // the shade under the jaw and down the neck
    jaw.addEllipse(QPointF(170, 158), 34, 14);
    shadePath(p, jaw.intersected(head), QColor(20, 10, 6, 150), 6);
    // A rim of window light down the front of the face.
    p.setPen(QPen(QColor(230, 190, 160, 120), 1.5));
    p.setBrush(Qt::NoBrush);
    p.save();
    p.setClipRect(QRectF(90, 60, 30, 100));
    p.drawPath(head);
    p.restore();
}

// Close-cropped dark hair over the crown and the back of the head; the ear, a rim curling round
// a shadowed bowl.
void drawHairAndEar(QPainter& p)
{
    const QPainterPath hair = spline({{128, 52},
                                      {162, 42},
                                      {204, 58},
                                      {212, 94},
                                      {201, 126},
                                      {186, 124},
                                      {178, 104},
                                      {162, 96},
                                      {148, 88},
                                      {134, 66}});
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(18, 15, 14));
    p.drawPath(hair);
    glow(p, QPointF(140, 62), 16, 10, QColor(120, 130, 140, 70)); // window light on the hair
    const QPainterPath ear = spline(
        {{162, 101}, {172, 99}, {177, 110}, {174, 124}, {166, 130}, {161, 120}});
    p.setPen(QPen(kSkinDark.darker(160), 1));
    p.setBrush(kSkin);
    p.drawPath(ear);
    p.setPen(QPen(kSkinDark.darker(150), 2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(161, 104, 11, 20), 80 * 16, -200 * 16);
}

// Eyebrow, the lens of the dark glasses with its arm back to the ear, mouth and nostril.
void drawFeatures(QPainter& p)
{
    p.setPen(QPen(QColor(16, 12, 10), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(114, 90), QPointF(132, 88));
    p.setPen(QPen(QColor(6, 6, 8), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(130, 98), QPointF(164, 104));
    const QPainterPath lens = spline(
        {{109, 94}, {132, 93}, {134, 104}, {128, 113}, {114, 112}, {108, 104}});
    p.setPen(QPen(QColor(4, 4, 6), 1.5));
    p.setBrush(kLens);
    p.drawPath(lens);
    paintLens(p, lens, QColor(150, 170, 190, 70));
    p.setPen(QPen(QColor(70, 36, 26), 1.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(110, 134), QPointF(122, 135));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 30, 20));
    p.drawEllipse(QPointF(108, 122), 3, 1.6);
}

} // namespace

QImage makeErrorPicture()
{
    QImage image(kSize, QImage::Format_RGB32);
    drawWall(image);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    drawFurniture(p);
    drawLamp(p);
    drawBody(p);
    drawNeckAndCollar(p);
    drawFace(p, headPath());
    drawHairAndEar(p);
    drawFeatures(p);
    p.end();
    photographic(image, 4.0, 0.5, 0xE440);
    return image;
}
