/*
 * Draws a button from plain painter shapes, without images. Each glyph is a small set of polygons
 * and ellipses in its own coordinates, which paintGlyph moves to the middle of the button and
 * draws in the colour that glyphColour picks. Face, glyph and focus are separate calls that share
 * only the painter; the face fills its rectangle, so it has to be painted before the other two.
 * Each of them saves and restores the painter, so pens, brushes and the glyph's translation stay
 * local.
 */
#include "media/bar/PlayerBarPainter.h"

#include "toolkit/Types.h"

#include <QPolygon>

#include <array>

namespace playerbar {

namespace {

struct Glyph {
    QSize size;
    QList<QPolygon> polygons;
    QList<QRect> ellipses; // drawn with a one-pixel pen, so each covers one pixel more
};

QPolygon triangle(QPoint a, QPoint b, QPoint c)
{
    return QPolygon({a, b, c});
}

QPolygon bar(int x, int y, int width, int height)
{
    // The outline pen also covers the far corner points, hence one less each way: bar(5, 0, 3, 9)
    // has corners at x 5 and 7 and fills columns 5 to 7.
    return QPolygon(QRect(x, y, width - 1, height - 1));
}

Glyph glyphFor(int type)
{
    switch (type) {
    case 0: return {{5, 9}, {triangle({0, 0}, {4, 4}, {0, 8})}, {}};
    case 1: return {{8, 9}, {bar(0, 0, 3, 9), bar(5, 0, 3, 9)}, {}};
    case 2: return {{8, 8}, {bar(0, 0, 8, 8)}, {}};
    case 3: return {{8, 9}, {triangle({0, 0}, {4, 4}, {0, 8}), bar(6, 0, 2, 9)}, {}};
    case 4: return {{8, 9}, {bar(0, 0, 2, 9), triangle({7, 0}, {3, 4}, {7, 8})}, {}};
    case 5: return {{8, 9}, {bar(0, 0, 2, 9), triangle({3, 0}, {7, 4}, {3, 8})}, {}};
    case 6: return {{8, 9}, {triangle({4, 0}, {0, 4}, {4, 8}), bar(6, 0, 2, 9)}, {}};
    case 7: return {{9, 9}, {}, {QRect(0, 0, 8, 8)}};
    case 8: return {{9, 8}, {triangle({4, 0}, {0, 4}, {8, 4}), bar(0, 6, 9, 2)}, {}};
    // A value without a glyph has no shapes, so paintGlyph draws nothing for it.
    default: return {};
    }
}

// Coloured looks by button value: play green, pause yellow, stop red, the rest blue.
constexpr std::array<QRgb, 9> kColoured{0x00A000, 0xC0A000, 0xD00000, 0x0000D0, 0x0000D0,
                                        0x0000D0, 0x0000D0, 0x0000D0, 0x0000D0};

} // namespace

QColor glyphColour(int type, GlyphLook look)
{
    switch (look) {
    case GlyphLook::Disabled: return tk::toQColor(tk::clBtnShadow);
    case GlyphLook::Coloured:
        // QColor ignores the alpha of a QRgb, so the table's values, written without one, come out
        // opaque.
        return type >= 0 && type < int(kColoured.size()) ? QColor(kColoured[type]) : Qt::black;
    case GlyphLook::Plain: break;
    }
    return tk::toQColor(tk::clWindowText);
}

void paintButtonFace(QPainter& painter, const QRect& button, bool down)
{
    painter.save();
    painter.setPen(tk::toQColor(tk::clWindowText));
    painter.setBrush(tk::toQColor(tk::clBtnFace));
    painter.drawRect(button.adjusted(0, 0, -1, -1));
    const QRect inner = button.adjusted(1, 1, -2, -2);
    painter.setPen(tk::toQColor(down ? tk::clBtnShadow : tk::clBtnHighlight));
    painter.drawLine(inner.topLeft(), inner.topRight());
    painter.drawLine(inner.topLeft(), inner.bottomLeft());
    if (!down) {
        painter.setPen(tk::toQColor(tk::clBtnShadow));
        // Drawn after the highlight, so the two corners that both pairs of lines share end in
        // shadow.
        painter.drawLine(inner.bottomLeft(), inner.bottomRight());
        painter.drawLine(inner.topRight(), inner.bottomRight());
    }
    painter.restore();
}

void paintGlyph(QPainter& painter, const QRect& button, int type, GlyphLook look, bool down)
{
    const Glyph glyph = glyphFor(type);
    // For a 20 by 20 button at 0, 0 the centre is 9, 9; a 5 by 9 glyph then starts at 7, 5, or at
    // 8, 6 while held.
    const QPoint origin = button.center() -
                          QPoint(glyph.size.width() / 2, glyph.size.height() / 2) +
                          (down ? QPoint(1, 1) : QPoint(0, 0));
    const QColor colour = glyphColour(type, look);
    painter.save();
    // The shapes are laid out in whole pixels; smoothing would blur their edges.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.translate(origin);
    painter.setPen(colour);
    // The disabled look is the hollow outline of the same shape.
    painter.setBrush(look == GlyphLook::Disabled ? QBrush(Qt::NoBrush) : QBrush(colour));
    for (const QPolygon& polygon : glyph.polygons)
        painter.drawPolygon(polygon);
    for (const QRect& ellipse : glyph.ellipses)
        painter.drawEllipse(ellipse);
    painter.restore();
}

void paintFocus(QPainter& painter, const QRect& button)
{
    const QRect focus = button.adjusted(3, 3, -3, -3);
    painter.save();
    painter.setPen(tk::toQColor(tk::clWindowText));
    // Every other pixel along the edge, as the system's focus rectangle is drawn.
    for (int x = focus.left(); x <= focus.right(); x += 2) {
        painter.drawPoint(x, focus.top());
        painter.drawPoint(x, focus.bottom());
    }
    for (int y = focus.top(); y <= focus.bottom(); y += 2) {
        painter.drawPoint(focus.left(), y);
        painter.drawPoint(focus.right(), y);
    }
    painter.restore();
}

} // namespace playerbar
