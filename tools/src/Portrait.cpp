/*
 * Soft shading and finishing steps for painted portraits, built on gradients, blurred layers and
 * clipped fills. The painting functions work through the caller's painter and restore its state
 * wherever they change it. The lens reuses the glow for its glint, while the last function works
 * directly on an image's pixels.
 */
#include "Portrait.h"

#include "ImageOps.h"

namespace Portrait {

void glow(QPainter& p, QPointF centre, double rx, double ry, const QColor& colour)
{
    p.save();
    p.translate(centre);
    // The gradient is a circle of radius rx, and this scale squashes it into the ellipse, so rx
    // must not be zero.
    p.scale(1.0, ry / rx);
    QRadialGradient g(QPointF(0, 0), rx);
    QColor clear = colour;
    clear.setAlpha(0);
    g.setColorAt(0, colour);
    g.setColorAt(1, clear);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(QPointF(0, 0), rx, rx);
    p.restore();
}

void shadePath(QPainter& p, const QPainterPath& shade, const QColor& colour, int radius)
{
    // The layer has the device's size, so `shade` has to be in device pixels; a transform on p
    // moves the finished layer as a whole.
    QImage layer(p.device()->width(), p.device()->height(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    QPainter l(&layer);
    l.setRenderHint(QPainter::Antialiasing);
    l.fillPath(shade, colour);
    l.end();
    blur(layer, radius);
    p.drawImage(0, 0, layer);
}

void paintLens(QPainter& p, const QPainterPath& lens, const QColor& streak)
{
    const QRectF box = lens.boundingRect();
    p.save();
    p.setClipPath(lens, Qt::IntersectClip);
    QLinearGradient g(box.topLeft(), box.bottomRight());
    g.setColorAt(0, kLens.lighter(260));
    g.setColorAt(0.5, kLens);
    g.setColorAt(1, kLens.lighter(180));
    p.fillRect(box, g);
    QPainterPath band;
    band.moveTo(box.left() + box.width() * 0.15, box.bottom());
    band.lineTo(box.left() + box.width() * 0.45, box.top());
    band.lineTo(box.left() + box.width() * 0.62, box.top());
    band.lineTo(box.left() + box.width() * 0.32, box.bottom());
    band.closeSubpath();
    p.fillPath(band, streak);
    glow(p, box.topLeft() + QPointF(box.width() * 0.25, box.height() * 0.25), box.width() * 0.09,
         box.height() * 0.07, QColor(255, 255, 255, 230));
    p.restore();
}

QPainterPath spline(const QList<QPointF>& points)
{
    const qsizetype n = points.size();
    QPainterPath path(points[0]);
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF p0 = points[(i + n - 1) % n], p1 = points[i];
        const QPointF p2 = points[(i + 1) % n], p3 = points[(i + 2) % n];
        // A Catmull-Rom tangent is (p2 - p0) / 2 and a Bezier handle is a third of that, hence the
        // 6. The indices wrap round to close the curve; an empty list is not allowed.
        path.cubicTo(p1 + (p2 - p0) / 6.0, p2 - (p3 - p1) / 6.0, p2);
    }
    path.closeSubpath();
    return path;
}

void photographic(QImage& image, double grain, double vignetteStrength, uint64_t seed)
{
    vignette(image, vignetteStrength);
    addGrain(image, grain, seed);
}

} // namespace Portrait
