/*
 * Fills the panel, draws up to two nested bevels inward from its edge, then centres the caption
 * over the whole area.
 */
#include "TPanel.h"

#include "TBevel.h"

#include <QPainter>

TPanel::TPanel(QWidget* parent) : TControl(parent) {}

void TPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), tk::toQColor(Color()));
    QRect r = rect();
    for (TPanelBevel bevel : {m_outer, m_inner}) {
        if (bevel == bvNone)
            continue;
        TBevel::paintBevel(painter, r, TBevel::bsBox,
                           bevel == bvRaised ? TBevel::bsRaised : TBevel::bsLowered);
        // With both bevels set, the inner one starts at (1, 1), inside the outer one's line.
        r.adjust(1, 1, -1, -1);
    }
    if (!Caption().isEmpty()) {
        painter.setPen(tk::toQColor(FontColor()));
        painter.drawText(rect(), Qt::AlignCenter, Caption());
    }
}
