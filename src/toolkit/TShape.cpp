/*
 * Paints the brush first and the pen's outline over it, each only when its style is solid.
 */
#include "TShape.h"

#include <QPainter>

TShape::TShape(QWidget* parent) : TControl(parent) {}

void TShape::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_brushStyle == bsSolid)
        painter.fillRect(rect(), tk::toQColor(m_brushColor));
    if (m_penStyle == psSolid) {
        painter.setPen(tk::toQColor(m_penColor));
        // One pixel smaller because drawRect's outline ends at x + width: a shape 10 wide is
        // outlined from 0 to 9.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}
