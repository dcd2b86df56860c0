#include "TBevel.h"

#include <QPaintEvent>
#include <QPainter>

TBevel::TBevel(QWidget* parent) : TControl(parent)
{
    // A bevel only draws edges; the mouse goes to what lies beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TBevel::paintBevel(QPainter& painter, const QRect& r, TBevelShape shape, TBevelStyle style)
{
    const QColor light = tk::toQColor(tk::clBtnHighlight);
    const QColor dark = tk::toQColor(tk::clBtnShadow);
    const QColor first = style == bsRaised ? light : dark;  // top and left edges
    const QColor second = style == bsRaised ? dark : light; // bottom and right edges
    const int w = r.width(), h = r.height();
    auto line = [&](const QColor& c, int x1, int y1, int x2, int y2) {
        painter.setPen(c);
        painter.drawLine(r.x() + x1, r.y() + y1, r.x() + x2, r.y() + y2);
    };
    switch (shape) {
    case bsBox:
    case bsFrame:
        line(first, 0, 0, w - 1, 0);
        line(first, 0, 0, 0, h - 1);
        line(second, 0, h - 1, w - 1, h - 1);
        line(second, w - 1, 0, w - 1, h - 1);
        break;
    // A line bevel is two lines, the top or left one in the first colour; a bevel one pixel
    // thick shows only the line that falls inside it.
    case bsTopLine:
        line(first, 0, 0, w - 1, 0);
        line(second, 0, 1, w - 1, 1);
        break;
    case bsBottomLine:
        line(first, 0, h - 2, w - 1, h - 2);
        line(second, 0, h - 1, w - 1, h - 1);
        break;
    case bsLeftLine:
        line(first, 0, 0, 0, h - 1);
        line(second, 1, 0, 1, h - 1);
        break;
    case bsRightLine:
        line(first, w - 2, 0, w - 2, h - 1);
        line(second, w - 1, 0, w - 1, h - 1);
        break;
    case bsSpacer: break;
    }
}

// A box or frame draws its outermost pixels alone: a repaint inside them (the progress bar's
// moving edge within its frame) leaves nothing of the bevel to draw.
void TBevel::paintEvent(QPaintEvent* event)
{
    const bool outlineOnly = m_shape == bsBox || m_shape == bsFrame;
    if (outlineOnly && rect().adjusted(1, 1, -1, -1).contains(event->rect()))
        return;
    QPainter painter(this);
    painter.setClipRect(rect());
    paintBevel(painter, rect(), m_shape, m_style);
}
