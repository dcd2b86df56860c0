// The mascot drawn from a pose: legs by two-bone inverse kinematics so the feet stay on the
// floor, torso, arms by their angles, head with hair and dark glasses. Limbs are thick rounded
// strokes with an outline and a highlight along their lit side. Units are pixels of a frame.
#include "MascotPose.h"

#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kCentre = 38.5, kGround = 70.0;
constexpr double kThigh = 12.5, kShin = 12.5, kStand = 24.4;
constexpr double kPelvisHalf = 4.2, kJacketHalf = 6.8, kTorso = 18.0, kShoulderHalf = 8.2;
constexpr double kUpperArm = 9.0, kForearm = 8.5, kHeadRadius = 7.4;

const QColor kSuit(140, 86, 42), kSuitLight(182, 122, 70), kOutline(52, 30, 14);
const QColor kSkin(247, 208, 170), kHair(96, 52, 20), kHairLight(150, 90, 42);
const QColor kGlasses(20, 20, 28), kShirt(252, 252, 250), kTie(12, 12, 12), kShoe(30, 22, 20);

QPointF polar(double degrees, double length)
{
    const double a = degrees * M_PI / 180.0;
    return {std::sin(a) * length, std::cos(a) * length}; // 0 degrees points down
}

struct Skeleton {
    QPointF pelvis, neck, shoulderMid, head;
    QPointF hip[2], knee[2], foot[2];
    QPointF shoulder[2], elbow[2], hand[2];
    QPointF hipOuter[2];
    double up = 0; // torso direction for polar(), degrees (180 points up)
};

// The knee of a leg from hip to foot, bent outwards (side -1 left, +1 right).
QPointF solveKnee(QPointF hip, QPointF& foot, double side)
{
    QPointF d = foot - hip;
    double len = std::hypot(d.x(), d.y());
    if (len > kThigh + kShin - 0.01) { // out of reach: the foot lifts a little
        foot = hip + d * ((kThigh + kShin - 0.01) / len);
        d = foot - hip;
        len = kThigh + kShin - 0.01;
    }
    const double along = (kThigh * kThigh - kShin * kShin + len * len) / (2 * len);
    const double out = std::sqrt(std::max(0.0, kThigh * kThigh - along * along));
    const QPointF u = d / len;
    const QPointF outwards = QPointF(-u.y(), u.x()) * -side;
    return hip + u * along + outwards * out;
}

Skeleton solve(const MascotPose& pose)
{
    Skeleton s;
    s.pelvis = QPointF(kCentre + pose.hipX, kGround - kStand + pose.crouch);
    const double tilt = pose.hipTilt * M_PI / 180.0;
    const QPointF across(std::cos(tilt), std::sin(tilt)); // towards the right hip
    const double narrow = std::cos(pose.hipTurn * M_PI / 180.0);
    s.up = 180 - pose.lean;
    s.neck = s.pelvis + polar(s.up, kTorso);
    s.shoulderMid = s.pelvis + polar(s.up, kTorso - 2.0);
    s.head = s.neck + polar(s.up - pose.headTilt, 2.5 + kHeadRadius);
    const QPointF shoulderAcross = polar(s.up - 90, kShoulderHalf);
    const double armAngle[2] = {pose.leftArm, pose.rightArm};
    const double elbowAngle[2] = {pose.leftElbow, pose.rightElbow};
    const double footX[2] = {pose.leftFoot, pose.rightFoot};
    for (int i = 0; i < 2; ++i) {
        const double side = i == 0 ? -1 : 1;
        s.hip[i] = s.pelvis + across * (side * kPelvisHalf * narrow);
        s.hipOuter[i] = s.pelvis + across * (side * kJacketHalf * (0.6 + 0.4 * narrow));
        s.foot[i] = QPointF(kCentre + footX[i], kGround);
        s.knee[i] = solveKnee(s.hip[i], s.foot[i], side);
        s.shoulder[i] = s.shoulderMid + shoulderAcross * side;
        // Arm angles turn outwards: mirror them for the left arm.
        const double a = side * armAngle[i] - pose.lean;
        const double f = side * (armAngle[i] + elbowAngle[i]) - pose.lean;
        s.elbow[i] = s.shoulder[i] + polar(a, kUpperArm);
        s.hand[i] = s.elbow[i] + polar(f, kForearm);
    }
    return s;
}

QPen roundPen(const QColor& c, double width)
{
    return QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A limb as a thick rounded polyline: outline, fill, then a thin highlight up and to the left.
void limb(QPainter& p, const QPolygonF& line, double width, const QColor& fill, const QColor& light)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(roundPen(kOutline, width + 1.6));
    p.drawPolyline(line);
    p.setPen(roundPen(fill, width));
    p.drawPolyline(line);
    p.setPen(roundPen(light, width * 0.3));
    p.drawPolyline(line.translated(-width * 0.22, -width * 0.18));
}

void drawLegs(QPainter& p, const Skeleton& s)
{
    for (int i = 0; i < 2; ++i) {
        const double side = i == 0 ? -1 : 1;
        limb(p, QPolygonF{s.hip[i], s.knee[i], s.foot[i]}, 6.0, kSuit, kSuitLight);
        p.setPen(QPen(kOutline, 0.8));
        p.setBrush(kShoe);
        p.drawRoundedRect(QRectF(s.foot[i].x() - 3.5 + side * 1.8, s.foot[i].y() - 0.5, 7.5, 4.2),
                          2.0, 2.0);
    }
}

void drawTorso(QPainter& p, const Skeleton& s)
{
    QPainterPath jacket;
    jacket.moveTo(s.shoulder[0]);
    jacket.quadTo(s.neck + polar(s.up, 1.0), s.shoulder[1]);
    jacket.lineTo(s.hipOuter[1]);
    jacket.quadTo(s.pelvis + polar(s.up, -1.5), s.hipOuter[0]);
    jacket.closeSubpath();
    QLinearGradient shade(s.shoulder[0], s.shoulder[1]);
    shade.setColorAt(0, kSuitLight);
    shade.setColorAt(0.45, kSuit);
    shade.setColorAt(1, kSuit.darker(125));
    p.setPen(roundPen(kOutline, 1.0));
    p.setBrush(shade);
    p.drawPath(jacket);
    // Shirt in the V of the lapels, the tie down the middle, one button.
    const QPointF down = polar(s.up, -1), across = polar(s.up - 90, 1);
    const QPointF collar = s.shoulderMid + down * -0.6;
    const QPointF vee = s.shoulderMid + down * 8.5;
    p.setPen(roundPen(kOutline, 0.7));
    p.setBrush(kShirt);
    p.drawPolygon(QPolygonF{collar - across * 3.4, collar + across * 3.4, vee});
    p.setPen(Qt::NoPen);
    p.setBrush(kTie);
    p.drawPolygon(QPolygonF{collar - across * 1.0, collar + across * 1.0,
                            collar + down * 1.6 + across * 0.6, collar + down * 9.5 + across * 1.2,
                            collar + down * 11.0, collar + down * 9.5 - across * 1.2,
                            collar + down * 1.6 - across * 0.6});
    p.setBrush(kOutline);
    p.drawEllipse(vee + down * 2.5, 0.7, 0.7);
}

void drawArms(QPainter& p, const Skeleton& s)
{
    for (int i = 0; i < 2; ++i) {
        limb(p, QPolygonF{s.shoulder[i], s.elbow[i], s.hand[i]}, 5.0, kSuit, kSuitLight);
        p.setPen(QPen(kOutline, 0.8));
        p.setBrush(kSkin);
        p.drawEllipse(s.hand[i] + (s.hand[i] - s.elbow[i]) * 0.18, 2.3, 2.3);
    }
}

// Head at the origin, upright: ears, face, brown hair with a fringe, dark glasses, a smile.
void drawHead(QPainter& p)
{
    const double r = kHeadRadius;
    p.setPen(QPen(kOutline, 0.8));
    p.setBrush(kSkin);
    p.drawEllipse(QPointF(-r * 0.92, 0.6), 1.6, 2.0);
    p.drawEllipse(QPointF(r * 0.92, 0.6), 1.6, 2.0);
    p.drawEllipse(QPointF(0, 0.5), r * 0.9, r * 1.02);
    // A full head of hair with a quiff, over the top and down to the ears.
    QPainterPath hair;
    hair.moveTo(-r * 0.98, 1.2);
    hair.cubicTo(-r * 1.25, -r * 1.0, -r * 0.6, -r * 1.55, r * 0.1, -r * 1.35);
    hair.cubicTo(r * 0.7, -r * 1.45, r * 1.25, -r * 0.9, r * 0.98, 1.2);
    hair.lineTo(r * 0.82, -0.8);
    hair.cubicTo(r * 0.5, -r * 0.55, r * 0.1, -r * 0.6, -r * 0.2, -r * 0.75);
    hair.cubicTo(-r * 0.45, -r * 0.4, -r * 0.7, -r * 0.45, -r * 0.82, -0.2);
    hair.closeSubpath();
    p.setBrush(kHair);
    p.drawPath(hair);
    p.setPen(roundPen(kHairLight, 0.9));
    p.drawArc(QRectF(-r * 0.75, -r * 1.25, r * 1.3, r * 1.0), 80 * 16, 60 * 16);
    // Glasses: two dark lenses, a bridge, a glint in each.
    p.setPen(roundPen(kGlasses, 0.8));
    p.drawLine(QPointF(-r * 0.9, 0.2), QPointF(r * 0.9, 0.2));
    p.setBrush(kGlasses);
    p.drawRoundedRect(QRectF(-5.6, -0.6, 4.8, 3.4), 1.3, 1.3);
    p.drawRoundedRect(QRectF(0.8, -0.6, 4.8, 3.4), 1.3, 1.3);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(210, 220, 255));
    p.drawEllipse(QPointF(-4.3, 0.3), 0.6, 0.5);
    p.drawEllipse(QPointF(2.1, 0.3), 0.6, 0.5);
    p.setPen(roundPen(QColor(150, 40, 40), 0.9));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(-2.6, 1.8, 5.2, 3.6), -20 * 16, -140 * 16);
}

} // namespace

void drawMascot(QPainter& p, const MascotPose& pose)
{
    const Skeleton s = solve(pose);
    drawLegs(p, s);
    drawTorso(p, s);
    drawArms(p, s);
    p.setPen(roundPen(kOutline, 4.2));
    p.drawLine(s.neck, s.neck + polar(s.up, 2.0));
    p.setPen(roundPen(kSkin, 2.6));
    p.drawLine(s.neck, s.neck + polar(s.up, 2.0));
    p.save();
    p.translate(s.head);
    p.rotate(pose.lean + pose.headTilt);
    drawHead(p);
    p.restore();
}
