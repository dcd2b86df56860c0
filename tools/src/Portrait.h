// Pieces shared by the two photographs of the man in the dark suit.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace Portrait {

const QColor kSuit(30, 31, 36), kSuitLight(70, 74, 84), kShirt(226, 228, 230);
const QColor kSkin(156, 104, 72), kSkinLight(196, 142, 104), kSkinDark(92, 56, 38);
const QColor kLens(8, 10, 12);

// A soft-edged spot of light or shade: a radial gradient from colour to transparent.
void glow(QPainter& p, QPointF centre, double rx, double ry, const QColor& colour);

// Paints `shade` in colour, blurred by radius pixels: soft shadows that round off a form.
void shadePath(QPainter& p, const QPainterPath& shade, const QColor& colour, int radius);

// Dark glass with a faint gradient, a reflected streak and a small glint; `clip` is the lens.
void paintLens(QPainter& p, const QPainterPath& lens, const QColor& streak);

// A smooth closed curve through the points (Catmull-Rom turned into cubic Beziers).
QPainterPath spline(const QList<QPointF>& points);

// Grain and a vignette: what makes the drawing read as a photograph.
void photographic(QImage& image, double grain, double vignetteStrength, uint64_t seed);

} // namespace Portrait
