// "CRITICAL ERROR" in glowing green capitals on black: a wide blurred halo, a tight inner glow
// and bright letters with a pale core, on two lines.
#include "Assets.h"
#include "ImageOps.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

namespace {

// Both words centred, one per line, fitted into the picture.
QPainterPath titlePath(const QSize& size)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(46);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    QPainterPath path;
    const QString words[] = {QStringLiteral("CRITICAL"), QStringLiteral("ERROR")};
    for (int line = 0; line < 2; ++line) {
        QPainterPath word;
        word.addText(0, 0, font, words[line]);
        const QRectF box = word.boundingRect();
        // The bounding box's bottom, not the text baseline, is set at y 52 for the first word and
        // 104 for the second, which leaves 19 rows free below in a picture 123 high.
        word.translate(size.width() / 2.0 - box.center().x(), 52 + line * 52 - box.bottom());
        path.addPath(word);
    }
    return path;
}

QImage layer(const QSize& size, const QPainterPath& path, const QColor& colour, double pen)
{
    // Opaque black outside the letters matters, because addLayer sums pixels and black adds
    // nothing.
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // A stroke is centred on the outline, so a pen of 4 thickens each letter by 2 pixels outwards.
    // Zero must become NoPen, since Qt draws a pen of width 0 as a one-pixel line.
    p.setPen(pen > 0 ? QPen(colour, pen, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin)
                     : QPen(Qt::NoPen));
    p.setBrush(colour);
    p.drawPath(path);
    return image;
}

} // namespace

QImage makeCriticalTitle()
{
    const QSize size(270, 123);
    const QPainterPath text = titlePath(size);
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::black);

    QImage halo = layer(size, text, QColor(20, 255, 60), 4);
    blur(halo, 9);
    addLayer(image, halo, 1.2);
    QImage inner = layer(size, text, QColor(60, 255, 90), 1.5);
    blur(inner, 3);
    addLayer(image, inner, 0.9);

    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient spans the whole picture, not each word, so its deepest green falls near y 61,
    // just under the first word.
    QLinearGradient fill(0, 0, 0, size.height());
    fill.setColorAt(0.0, QColor(200, 255, 200));
    fill.setColorAt(0.5, QColor(110, 255, 120));
    fill.setColorAt(1.0, QColor(180, 255, 180));
    p.setPen(QPen(QColor(0, 150, 30), 1.2));
    p.setBrush(fill);
    p.drawPath(text);
    p.end();
    addGrain(image, 1.5, 0x7171);
    return image;
}
