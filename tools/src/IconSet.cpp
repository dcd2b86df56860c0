// The program's icon at the desktop's standard sizes. Each size is drawn for itself: up to 24
// pixels the "G" is laid on the pixel grid by hand (bars of whole pixels, a one-pixel green
// rim, three colours), so it stays sharp where a scaled letter would turn to grey mush; 32 is
// the window icon itself; from 48 up the letter is a smooth glyph with a rim to scale.
#include "Assets.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

namespace {

const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kGreen = qRgb(40, 220, 60);

void fillWhite(QImage& image, int x0, int y0, int x1, int y1)
{
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x)
            image.setPixel(x, y, kWhite);
    }
}

// A blocky G of bars `t` pixels thick inside [lo, hi] on both axes, corners cut by one pixel.
void layBlockG(QImage& image, int lo, int hi, int t)
{
    const int mid = (lo + hi + 1) / 2;
    const int centre = (lo + hi) / 2 + 1;
    fillWhite(image, lo + 1, lo, hi - 1, lo + t - 1); // top bar
    fillWhite(image, hi - t + 1, lo + 1, hi, lo + t); // its short down stroke
    fillWhite(image, lo, lo + 1, lo + t - 1, hi - 1); // left bar
    fillWhite(image, lo + 1, hi - t + 1, hi - 1, hi); // bottom bar
    fillWhite(image, hi - t + 1, mid, hi, hi - 1);    // right bar below the middle
    fillWhite(image, centre, mid, hi, mid + t - 1);   // inner bar
}

// Every black pixel next to the letter (eight neighbours) becomes green.
void rim(QImage& image)
{
    const QImage letter = image.copy();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (letter.pixel(x, y) == kWhite)
                continue;
            bool touches = false;
            for (int dy = -1; dy <= 1 && !touches; ++dy) {
                for (int dx = -1; dx <= 1 && !touches; ++dx) {
                    const QPoint n(x + dx, y + dy);
                    touches = letter.rect().contains(n) && letter.pixel(n) == kWhite;
                }
            }
            if (touches)
                image.setPixel(x, y, kGreen);
        }
    }
}

QImage pixelIcon(int size)
{
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(kBlack);
    const int thickness = size <= 16 ? 2 : 3;
    layBlockG(image, 2, size - 3, thickness);
    rim(image);
    return image;
}

QImage smoothIcon(int size)
{
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(Qt::black);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(qRound(size * 0.9));
    QPainterPath glyph;
    glyph.addText(0, 0, font, QStringLiteral("G"));
    const QRectF box = glyph.boundingRect();
    glyph.translate(size / 2.0 - box.center().x(), size / 2.0 - box.center().y());

    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // As in the window icon: the rim straddles the edge and the white fill covers its inner half.
    p.setPen(QPen(QColor(kGreen), size * 0.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(glyph);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(glyph);
    return image;
}

} // namespace

const QList<int>& iconSizes()
{
    static const QList<int> sizes = {16, 22, 24, 32, 48, 64, 128, 256};
    return sizes;
}

QImage makeIconAt(int size)
{
    if (size == 32)
        return makeIcon();
    return size < 32 ? pixelIcon(size) : smoothIcon(size);
}
