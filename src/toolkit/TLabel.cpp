#include "TLabel.h"

#include <QPaintEvent>
#include <QPainter>

TLabel::TLabel(QWidget* parent) : TControl(parent)
{
    setColor(tk::clBtnFace);
}

void TLabel::setCaption(const QString& caption)
{
    const QRect before = textArea(Caption());
    storeCaption(caption);
    update(before.united(textArea(caption)));
}

// Where drawText puts the text, widened by an average character each side for what a glyph
// draws beyond its advance (slanted or smoothed edges), over the label's full height; wrapped
// text may take the whole box.
QRect TLabel::textArea(const QString& text) const
{
    if (m_wordWrap)
        return rect();
    const std::optional<MeasuredArea>& m = m_measured;
    if (m && m->text == text && m->size == size() && m->flags == textFlags() && m->font == font())
        return m->area;
    m_measured = MeasuredArea{text, font(), size(), textFlags(), measureTextArea(text)};
    return m_measured->area;
}

QRect TLabel::measureTextArea(const QString& text) const
{
    const QFontMetrics metrics(font());
    const QRect bounds = metrics.boundingRect(rect(), textFlags(), text);
    const int spare = metrics.averageCharWidth();
    return QRect(bounds.left() - spare, 0, bounds.width() + 2 * spare, height()) & rect();
}

int TLabel::textFlags() const
{
    int flags = Qt::AlignTop;
    if (m_alignment == taCenter)
        flags |= Qt::AlignHCenter;
    else if (m_alignment == taRightJustify)
        flags |= Qt::AlignRight;
    else
        flags |= Qt::AlignLeft;
    if (m_wordWrap)
        flags |= Qt::TextWordWrap;
    return flags;
}

// A transparent label is painted again with whatever repaints beneath it (the progress bar's
// moving edge under the percentage): where that misses the text, there is nothing to draw.
void TLabel::paintEvent(QPaintEvent* event)
{
    if (m_transparent && !event->rect().intersects(textArea(Caption())))
        return;
    QPainter painter(this);
    if (!m_transparent)
        painter.fillRect(rect(), tk::toQColor(Color()));
    painter.setPen(tk::toQColor(FontColor()));
    painter.setFont(font());
    // What does not fit is cut off at the label's box.
    painter.setClipRect(rect());
    painter.drawText(rect(), textFlags(), Caption());
}
