// The splash picture: a framed photograph of a lake among mountains at dusk on a dark green
// felt ground, with the program's name beneath it in lower-case letters of many colours.
// Drawn in true colour, then reduced to a 256-colour palette with error diffusion.
#include "Assets.h"
#include "ImageOps.h"
#include "Rng.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

QImage makeDuskPhoto(const QSize& size); // SplashPhoto.cpp

namespace {

const QSize kSize(568, 375);
const QRect kPhoto(86, 24, 396, 244);
constexpr int kFrame = 13;

QImage feltGround()
{
    QImage image(kSize, QImage::Format_RGB32);
    for (int y = 0; y < kSize.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kSize.width(); ++x) {
            const double dx = (x - 284.0) / 330.0, dy = (y - 150.0) / 260.0;
            // Full light at (284, 150), fading with distance to a floor of 0.45, which the
            // top-left corner reaches because its squared distance exceeds 1.
            const double light = 1.0 - 0.55 * std::min(1.0, dx * dx + dy * dy);
            // fbm stays within 0..1, so the weave varies brightness between 0.85 and 1.15; green
            // peaks at about 66, well inside a byte.
            const double weave = 0.85 + 0.3 * fbm(x / 9.0, y / 9.0, 3, 11);
            const double f = light * weave;
            row[x] = qRgb(int(14 * f), int(58 * f), int(30 * f));
        }
    }
    addGrain(image, 3.0, 0xFE17);
    return image;
}

// The shadow is blurred on its own transparent layer so that the felt beneath stays sharp. It
// falls right and down, in keeping with the frame's light from the upper left.
void drawShadow(QImage& image, const QRect& frame)
{
    QImage shadow(kSize, QImage::Format_ARGB32_Premultiplied);
    shadow.fill(Qt::transparent);
    QPainter s(&shadow);
    s.fillRect(frame.translated(5, 7), QColor(0, 0, 0, 200));
    s.end();
    blur(shadow, 6);
    QPainter p(&image);
    p.drawImage(0, 0, shadow);
}

// A dark wooden moulding with a gilt inner lip; light from the upper left.
void drawFrame(QPainter& p, const QRect& outer)
{
    const QRect inner = outer.adjusted(kFrame, kFrame, -kFrame, -kFrame);
    // QRect's right and bottom are the last pixels inside, so the polygons add 1 to reach the true
    // edge: a frame starting at 73 and 422 wide has right() 494, but its edge is at 495.
    QPolygon top{outer.topLeft(), outer.topRight() + QPoint(1, 0), inner.topRight() + QPoint(1, 0),
                 inner.topLeft()};
    QPolygon left{outer.topLeft(), inner.topLeft(), inner.bottomLeft() + QPoint(0, 1),
                  outer.bottomLeft() + QPoint(0, 1)};
    p.setPen(Qt::NoPen);
    // This base colour remains visible as the right and bottom sides; the lighter top and left are
    // painted over it. The middle is filled too, and the photograph covers it later.
    p.fillRect(outer, QColor(58, 34, 18));
    p.setBrush(QColor(96, 60, 30));
    p.drawPolygon(top);
    p.setBrush(QColor(80, 48, 24));
    p.drawPolygon(left);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(30, 16, 8), 1));
    p.drawRect(outer.adjusted(0, 0, -1, -1));
    p.drawRect(outer.adjusted(5, 5, -6, -6));
    p.setPen(QPen(QColor(140, 96, 52), 1));
    p.drawLine(outer.left() + 6, outer.top() + 6, outer.right() - 6, outer.top() + 6);
    // Gilt lip.
    p.setPen(QPen(QColor(214, 172, 84), 2));
    p.drawRect(QRectF(inner).adjusted(-2, -2, 1, 1));
    p.setPen(QPen(QColor(120, 88, 36), 1));
    p.drawRect(inner.adjusted(-1, -1, 0, 0));
}

const QColor kLetterColours[] = {
    {255, 70, 70},  {255, 165, 40},  {255, 235, 60},  {120, 240, 70},  {50, 225, 245},
    {90, 150, 255}, {190, 110, 255}, {255, 100, 205}, {255, 255, 255},
};

// A letter with a drop shadow, a dark outline and a fill lighter at the top.
void drawLetter(QPainter& p, const QPainterPath& glyph, const QColor& base, double baseline)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 150));
    p.drawPath(glyph.translated(2, 3));
    // The stroke is centred on the letter's edge, so the fill painted afterwards hides its inner
    // half and leaves about 1.75 pixels of outline. The fill also covers the translucent brush
    // still set from the shadow.
    p.setPen(QPen(QColor(10, 20, 12), 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(glyph);
    QLinearGradient fill(0, baseline - 30, 0, baseline + 4);
    fill.setColorAt(0, base.lighter(118));
    fill.setColorAt(1, base);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(glyph);
}

// Each letter in its own colour, tilted and bounced a little.
void drawTitle(QPainter& p, double baseline)
{
    QFont font(QStringLiteral("Comic Neue"));
    font.setBold(true);
    const QString title = QStringLiteral("mad bazzo gorble's media player");
    int pixels = 40;
    font.setPixelSize(pixels);
    // Shrinks from 40 pixels until the title fits in 508, leaving at least 30 on either side,
    // whatever font is actually found.
    while (QFontMetricsF(font).horizontalAdvance(title) > kSize.width() - 60)
        font.setPixelSize(--pixels);
    const QFontMetricsF metrics(font);
    double x = (kSize.width() - metrics.horizontalAdvance(title)) / 2.0;
    // A fixed seed makes the letters fall the same way each run. Every letter draws its height
    // first and its angle second, so an extra or reordered draw would shift all later letters.
    Rng rng(0x60B1E);
    int colour = 0;
    for (const QChar c : title) {
        const double advance = metrics.horizontalAdvance(c);
        // Spaces use up neither a colour nor a random number.
        if (c == QLatin1Char(' ')) {
            x += advance;
            continue;
        }
        QPainterPath glyph;
        // Centred on the origin, so the tilt turns the letter about the middle of its baseline.
        glyph.addText(-advance / 2, 0, font, QString(c));
        QTransform t;
        // QTransform applies the last call first: the letter is rotated in place, then moved to
        // its position.
        t.translate(x + advance / 2, baseline + rng.range(-3, 3));
        t.rotate(rng.range(-7, 7));
        glyph = t.map(glyph);
        // The palette wraps after nine colours; the title's 27 marks go round it three times.
        drawLetter(p, glyph, kLetterColours[colour++ % std::size(kLetterColours)], baseline);
        x += advance;
    }
}

} // namespace

QImage makeSplash()
{
    QImage image = feltGround();
    const QRect frame = kPhoto.adjusted(-kFrame, -kFrame, kFrame, kFrame);
    // Must come before the painter below is opened, because drawShadow opens its own and an image
    // can have only one active painter.
    drawShadow(image, frame);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    drawFrame(p, frame);
    // Drawn after the frame so that it covers the frame's filled middle and any of the gilt lip
    // reaching inside.
    p.drawImage(kPhoto.topLeft(), makeDuskPhoto(kPhoto.size()));
    drawTitle(p, 334);
    // Painting ends before the pixels are read for the palette.
    p.end();

    QuantizeOptions options;
    options.colours = 256;
    options.dither = true;
    return quantize(image, options);
}
