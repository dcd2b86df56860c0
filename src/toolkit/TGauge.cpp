#include "TGauge.h"

#include <QPainter>
#include <algorithm>
#include <cstdlib>

TGauge::TGauge(QWidget* parent) : TControl(parent)
{
    // The bar paints every pixel of its box in solid colours: what lies beneath (the shape
    // behind the progress bar, the window's ground) needs no painting when only its fill moves.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TGauge::setProgress(int value)
{
    const int before = m_progress;
    m_progress = std::clamp(value, m_minValue, std::max(m_minValue, m_maxValue));
    // The bar is drawn in whole percent: most new values leave every pixel as it was, and the
    // progress timer sets one every 16 ms. Repaint only what changes: the fill between the old
    // and the new edge, or the whole bar when its text changes.
    if (m_showText && percentOf(before) != PercentDone()) {
        update();
        return;
    }
    const QRect r = fillArea();
    const int oldEdge = r.x() + fillWidth(before, m_minValue, m_maxValue, r.width());
    const int newEdge = r.x() + fillWidth(m_progress, m_minValue, m_maxValue, r.width());
    if (oldEdge != newEdge)
        update(QRect(std::min(oldEdge, newEdge), r.y(), std::abs(newEdge - oldEdge), r.height()));
}

QRect TGauge::fillArea() const
{
    return m_border ? rect().adjusted(1, 1, -1, -1) : rect();
}

int TGauge::PercentDone() const
{
    return percentOf(m_progress);
}

int TGauge::percentOf(int progress) const
{
    const int range = m_maxValue - m_minValue;
    if (range <= 0)
        return 0;
    return static_cast<int>(static_cast<long long>(progress - m_minValue) * 100 / range);
}

int TGauge::fillWidth(int progress, int minValue, int maxValue, int width)
{
    const int range = maxValue - minValue;
    if (range <= 0)
        return 0;
    const int clamped = std::clamp(progress, minValue, maxValue);
    const long long percent = static_cast<long long>(clamped - minValue) * 100 / range;
    return static_cast<int>(percent * width / 100);
}

void TGauge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_border) {
        painter.setPen(Qt::black);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    const QRect r = fillArea();
    painter.fillRect(r, tk::toQColor(m_backColor));
    const int fill = fillWidth(m_progress, m_minValue, m_maxValue, r.width());
    painter.fillRect(QRect(r.x(), r.y(), fill, r.height()), tk::toQColor(m_foreColor));
    if (m_showText) {
        painter.setPen(tk::toQColor(FontColor()));
        painter.drawText(rect(), Qt::AlignCenter, QString::number(PercentDone()) + "%");
    }
}
