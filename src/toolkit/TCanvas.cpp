#include "TCanvas.h"

#include <QFontMetrics>
#include <QPainter>

void TCanvas::FillRect(int left, int top, int right, int bottom)
{
    if (BrushStyle == bsClear)
        return;
    QPainter painter(m_bitmap);
    painter.fillRect(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)),
                     tk::toQColor(BrushColor));
}

void TCanvas::TextOut(int x, int y, const QString& text)
{
    QPainter painter(m_bitmap);
    painter.setFont(Font);
    const QFontMetrics metrics(Font);
    if (BrushStyle == bsSolid) {
        painter.fillRect(QRect(x, y, metrics.horizontalAdvance(text), metrics.height()),
                         tk::toQColor(BrushColor));
    }
    painter.setPen(tk::toQColor(FontColor));
    painter.drawText(QPoint(x, y + metrics.ascent()), text);
}

void TCanvas::Draw(int x, int y, const QImage& picture)
{
    QPainter painter(m_bitmap);
    painter.drawImage(x, y, picture);
}
