// The program's icon: a white capital G outlined in green on black, reduced to 16 colours.
#include "Assets.h"
#include "ImageOps.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

QImage makeIcon()
{
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(Qt::black);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(31);
    QPainterPath glyph;
    glyph.addText(0, 0, font, QStringLiteral("G"));
    const QRectF box = glyph.boundingRect();
    glyph.translate(16 - box.center().x(), 16 - box.center().y());

    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The stroke straddles the letter's edge; the white fill then covers its inner half.
    p.setPen(QPen(QColor(40, 220, 60), 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(glyph);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(glyph);
    p.end();

    QuantizeOptions options;
    options.colours = 16;
    options.reserved = {qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(40, 220, 60)};
    return quantize(image, options);
}
