// The photograph inside the splash frame: dusk over a mountain lake. Sky, clouds and ridges are
// computed per pixel from value noise; the lake mirrors them with ripples; pines stand dark on
// the shores; grain and a vignette make it read as a photograph.
#include "ImageOps.h"
#include "Rng.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// Channels run from 0 to 255 but stay as doubles through all the blending, so rounding and
// clamping happen once, in toRgb().
struct Rgb {
    double r, g, b;
};

Rgb mix(const Rgb& a, const Rgb& b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// The edges may be given in falling order, which turns the ramp round: smoothstep(10, 7.5, 8.75)
// is 0.5 and anything below 7.5 gives 1. They must differ, since their difference is the divisor.
double smoothstep(double e0, double e1, double x)
{
    const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

QRgb toRgb(const Rgb& c)
{
    auto b = [](double v) { return std::clamp(int(std::lround(v)), 0, 255); };
    return qRgb(b(c.r), b(c.g), b(c.b));
}

struct Scene {
    int w, h, horizon;
    double sunX, sunY;
};

Rgb skyGradient(double t)
{
    static const Rgb stops[] = {
        {20, 22, 56}, {62, 44, 98}, {160, 74, 100}, {236, 128, 70}, {255, 200, 124}};
    // Position of each stop, in step with stops[]. For t = 0.5 the loop picks the span 0.35 to
    // 0.66 and mixes about 48% of the way from the second colour to the third.
    static const double at[] = {0.0, 0.35, 0.66, 0.88, 1.0};
    for (int i = 1; i < 5; ++i) {
        if (t <= at[i])
            return mix(stops[i - 1], stops[i], (t - at[i - 1]) / (at[i] - at[i - 1]));
    }
    return stops[4];
}

Rgb sky(const Scene& s, double x, double y)
{
    Rgb c = skyGradient(y / s.horizon);
    // Stretching the vertical distance by 1.6 makes the glow wider than it is tall.
    const double d = std::hypot(x - s.sunX, (y - s.sunY) * 1.6);
    const double glow = 0.75 * std::exp(-d / 55.0) + 0.35 * std::exp(-d / 160.0);
    c = mix(c, {255, 214, 150}, glow);
    // Streaky clouds, lit orange from below near the sun, dusky purple elsewhere.
    const double n = fbm(x / 95.0, y / 14.0, 5, 7);
    // The second factor has falling edges: clouds are at full strength above a quarter of the
    // horizon height and gone below 0.9 of it.
    const double density = smoothstep(0.52, 0.78, n) *
                           smoothstep(s.horizon * 0.9, s.horizon * 0.25, y);
    const double lit = std::exp(-std::abs(x - s.sunX) / 140.0) * (0.4 + 0.6 * y / s.horizon);
    const Rgb cloud = mix({52, 34, 72}, {255, 150, 96}, lit);
    c = mix(c, cloud, density * 0.85);
    const double disc = std::hypot(x - s.sunX, y - s.sunY);
    // The disc goes on after the clouds so they never cover it; it is solid to radius 7.5 and
    // fades out by 10.
    return mix(c, {255, 240, 200}, smoothstep(10.0, 7.5, disc));
}

struct Ridge {
    double base, amplitude, scale;
    uint32_t seed;
    Rgb colour;
};

// Ordered from far to near, because land() paints each ridge over the ones before. The first entry
// also places the sun, and its seed, 21, is tested in land().
const Ridge kRidges[] = {
    {0.97, 0.30, 120.0, 21, {118, 76, 118}},
    {1.0, 0.20, 80.0, 33, {70, 44, 84}},
    {1.02, 0.14, 50.0, 45, {34, 26, 46}},
};

// Rows count downwards, so higher noise gives a smaller result and a taller peak. With horizon
// 200, the first ridge and n = 0.5, the top is 194 - 35.6, about row 158.
double ridgeTop(const Scene& s, const Ridge& r, double x)
{
    const double n = fbm(x / r.scale, r.seed * 0.37, 5, r.seed);
    const double peaks = std::pow(n, 1.6);
    return s.horizon * r.base - s.horizon * r.amplitude * peaks * 1.8;
}

// Above the water line: sky, then each ridge over it with haze towards its foot.
Rgb land(const Scene& s, double x, double y)
{
    Rgb c = sky(s, x, y);
    const Rgb haze = skyGradient(0.97);
    for (const Ridge& r : kRidges) {
        const double top = ridgeTop(s, r, x);
        if (y < top - 1)
            continue;
        const double edge = smoothstep(top - 1, top + 0.6, y);
        const double mist = 0.55 * smoothstep(top + 6, s.horizon, y);
        const double texture = 0.9 + 0.2 * fbm(x / 6.0, y / 3.0, 3, r.seed + 5);
        Rgb rock{r.colour.r * texture, r.colour.g * texture, r.colour.b * texture};
        // The far ridge takes the full mist, up to 0.55 at its foot; the nearer two stop at 0.33.
        // Changing seed 21 in the table alone would lose that difference.
        c = mix(c, mix(rock, haze, mist * (r.seed == 21 ? 1.0 : 0.6)), edge);
    }
    return c;
}

// Below the water line: the mirrored land, shifted by ripples, darker and bluer, with a
// glittering path under the sun.
Rgb water(const Scene& s, double x, double y, const QImage& above)
{
    const double depth = y - s.horizon;
    // Ripples widen towards the viewer: the factor is 2 at the water line and 12 at depth 40.
    const double ripple = (fbm(x / 30.0, y / 1.6, 3, 61) - 0.5) * (2 + depth * 0.25);
    const int sx = std::clamp(int(x + ripple), 0, s.w - 1);
    // Rows are mirrored about the horizon, slightly compressed. With horizon 200, y = 210.5 and no
    // ripple, this reads row 187. The clamp keeps the lookup inside the copied upper part.
    const int sy = std::clamp(int(s.horizon - depth * 1.05 - 1 + ripple * 0.3), 0, s.horizon - 1);
    const QRgb m = above.pixel(sx, sy);
    Rgb c{qRed(m) * 0.72, qGreen(m) * 0.74, qBlue(m) * 0.86};
    const double streak = fbm(x / 60.0, y / 1.2, 3, 67);
    c = mix(c, {16, 18, 40}, 0.25 * smoothstep(0.45, 0.8, streak) + depth / 300.0);
    const double width = 10 + depth * 0.5;
    const double path = std::exp(-std::pow((x - s.sunX) / width, 2));
    const double glitter = smoothstep(0.6, 0.8, fbm(x / 4.0, y / 1.1, 2, 71));
    return mix(c, {255, 206, 140}, path * (0.25 + 0.75 * glitter) * 0.8);
}

// One pine: a trunk and jagged tiers narrowing upwards.
void pine(QPainterPath& path, double x, double foot, double height, Rng& rng)
{
    const int tiers = 6 + int(rng.uniform() * 3);
    path.addRect(QRectF(x - 1, foot - height * 0.1, 2, height * 0.1));
    for (int i = 0; i < tiers; ++i) {
        const double t = double(i) / tiers;
        // With six tiers the bases are 0.14 of the height apart while each tier is 0.28 tall, so
        // neighbours overlap and leave no gaps.
        const double y0 = foot - height * (0.04 + 0.84 * t);
        const double half = height * 0.22 * (1 - t) + 1.5;
        QPolygonF tier{{x - half, y0},
                       {x + half, y0 - rng.range(-1, 1)},
                       {x + rng.range(-0.5, 0.5), y0 - height * 0.28}};
        path.addPolygon(tier);
        path.closeSubpath();
    }
}

QPainterPath shoreTrees(const Scene& s)
{
    // The fixed seed plants the same trees on every run.
    Rng rng(0x51DE);
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    const double shore = s.horizon + 5;
    QPainterPath bank;
    bank.moveTo(0, shore - 12);
    bank.cubicTo(60, shore - 13, 120, shore - 5, 175, shore);
    bank.lineTo(0, shore);
    bank.closeSubpath();
    path.addPath(bank);
    for (int i = 0; i < 14; ++i) {
        const double x = 4 + i * 11 + rng.range(-4, 4);
        const double foot = shore - 8 + x * 0.05;
        // Pines shrink away from the left edge: before the random factor, 130 tall at x = 0 and
        // about 49 at x = 147.
        const double h = (130 - x * 0.55) * rng.range(0.75, 1.05);
        pine(path, x, foot, h, rng);
    }
    for (int i = 0; i < 6; ++i) {
        const double x = s.w - 40 + i * 8 + rng.range(-3, 3);
        pine(path, x, shore - 2, 34 + i * 5 * rng.range(0.8, 1.2), rng);
    }
    path.addRect(QRectF(s.w - 46, shore - 4, 46, 4));
    return path;
}

QImage drawTrees(const Scene& s)
{
    QImage trees(s.w, s.h, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it must be cleared before the antialiased edges blend
    // into it.
    trees.fill(Qt::transparent);
    QPainter p(&trees);
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath path = shoreTrees(s);
    // Reflection first, squashed and faint, then the trees themselves.
    p.save();
    // Flips about the shore line, the same horizon + 5 that shoreTrees() uses; the two must change
    // together. A point 100 above the shore lands 90 below it.
    p.translate(0, s.horizon + 5);
    p.scale(1, -0.9);
    p.translate(0, -(s.horizon + 5));
    p.fillPath(path, QColor(8, 10, 22, 210));
    p.restore();
    p.fillPath(path, QColor(10, 11, 18));
    return trees;
}

} // namespace

// The order of steps matters: the land must be complete before the water can mirror it, the trees
// cover both, and the grain goes on last so the vignette does not dim it.
QImage makeDuskPhoto(const QSize& size)
{
    Scene s{size.width(), size.height(), int(size.height() * 0.62), size.width() * 0.6, 0};
    // The sun is setting: its centre just above the far ridge.
    s.sunY = ridgeTop(s, kRidges[0], s.sunX) - 4;
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < s.horizon; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < s.w; ++x)
            row[x] = toRgb(land(s, x + 0.5, y + 0.5));
    }
    // Holds just the rows above the water line, which is the range water() clamps its lookups to.
    const QImage above = image.copy(0, 0, s.w, s.horizon);
    for (int y = s.horizon; y < s.h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < s.w; ++x)
            row[x] = toRgb(water(s, x + 0.5, y + 0.5, above));
    }
    QPainter p(&image);
    p.drawImage(0, 0, drawTrees(s));
    // Ends painting before the next two calls change the pixels directly.
    p.end();
    vignette(image, 0.55);
    addGrain(image, 3.0, 0xD05C);
    return image;
}
