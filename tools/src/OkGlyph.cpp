// The OK button's glyph: a red "no" sign (circle and diagonal stroke) over a black exclamation
// mark, and a greyed copy for the disabled look, side by side in a 32 x 16 bitmap of 16 colours.
// The button treats the colour of the bottom-left pixel as transparent, so the background is a
// flat teal that the glyph never uses, and the bottom-left pixel is left as background.
#include "Assets.h"
#include "ImageOps.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

const QRgb kBackground = qRgb(0, 128, 128);
const QColor kFace(192, 192, 192); // the button face that edge pixels are blended towards

// The glyph drawn antialiased on transparency, 16 x 16: a white disc with a black exclamation
// mark on the pixel grid, crossed by the red stroke and ringed in red.
QImage drawGlyph()
{
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF ring(1.5, 1.5, 13, 13);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(ring);
    p.fillRect(QRect(7, 3, 2, 7), Qt::black);
    p.fillRect(QRect(7, 11, 2, 2), Qt::black);
    const QColor red(220, 20, 20);
    p.setPen(QPen(red, 2.0, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(3.9, 3.9), QPointF(12.1, 12.1));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(red, 2.0));
    p.drawEllipse(ring);
    return image;
}

// Pixels at least half covered are blended over the button face; the rest become background.
QImage onBackground(const QImage& glyph, bool grey)
{
    QImage out(glyph.size(), QImage::Format_RGB32);
    for (int y = 0; y < glyph.height(); ++y) {
        for (int x = 0; x < glyph.width(); ++x) {
            const QRgb px = glyph.pixel(x, y); // unpremultiplied
            const double a = qAlpha(px) / 255.0;
            if (a < 0.5) {
                out.setPixel(x, y, kBackground);
                continue;
            }
            int r = int(std::lround(qRed(px) * a + kFace.red() * (1 - a)));
            int g = int(std::lround(qGreen(px) * a + kFace.green() * (1 - a)));
            int b = int(std::lround(qBlue(px) * a + kFace.blue() * (1 - a)));
            if (grey) {
                // Washed-out grey: luminance squeezed into the light half.
                const int l = 88 + (r * 30 + g * 59 + b * 11) * 45 / 10000;
                r = g = b = l;
            }
            out.setPixel(x, y, qRgb(r, g, b));
        }
    }
    return out;
}

} // namespace

QImage makeOkGlyph()
{
    const QImage glyph = drawGlyph();
    QImage sheet(32, 16, QImage::Format_RGB32);
    QPainter p(&sheet);
    p.drawImage(0, 0, onBackground(glyph, false));
    p.drawImage(16, 0, onBackground(glyph, true));
    p.end();
    QuantizeOptions options;
    options.colours = 16;
    options.reserved = {kBackground, qRgb(0, 0, 0), qRgb(220, 20, 20)};
    return quantize(sheet, options);
}
