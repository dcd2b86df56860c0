/*
 * Paints on a bitmap that the canvas points to but does not delete.
 */
#include "TCanvas.h"

#include <QPainter>

void TCanvas::FillRect(int left, int top, int right, int bottom)
{
    if (BrushStyle == bsClear)
        return;
    QPainter painter(m_bitmap);
    // This QRect constructor includes both corners, hence the - 1: left 0 and right 10 fill
    // columns 0 to 9.
    painter.fillRect(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)),
                     tk::toQColor(BrushColor));
}

void TCanvas::Draw(int x, int y, const QImage& picture)
{
    QPainter painter(m_bitmap);
    painter.drawImage(x, y, picture);
}

void TCanvas::Draw(int x, int y, const QImage& picture, const QRect& source)
{
    QPainter painter(m_bitmap);
    painter.drawImage(QPoint(x, y), picture, source);
}
