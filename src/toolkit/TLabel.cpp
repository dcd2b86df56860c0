#include "TLabel.h"

#include <QPainter>

TLabel::TLabel(QWidget* parent) : TControl(parent)
{
    setColor(tk::clBtnFace);
}

void TLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!m_transparent)
        painter.fillRect(rect(), tk::toQColor(Color()));
    painter.setPen(tk::toQColor(FontColor()));
    painter.setFont(font());
    int flags = Qt::AlignTop;
    if (m_alignment == taCenter)
        flags |= Qt::AlignHCenter;
    else if (m_alignment == taRightJustify)
        flags |= Qt::AlignRight;
    else
        flags |= Qt::AlignLeft;
    if (m_wordWrap)
        flags |= Qt::TextWordWrap;
    // What does not fit is cut off at the label's box.
    painter.setClipRect(rect());
    painter.drawText(rect(), flags, Caption());
}
