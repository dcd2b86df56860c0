#include "TGauge.h"

#include <QPainter>
#include <algorithm>

TGauge::TGauge(QWidget* parent) : TControl(parent) {}

void TGauge::setProgress(int value)
{
    m_progress = std::clamp(value, m_minValue, std::max(m_minValue, m_maxValue));
    update();
}

int TGauge::PercentDone() const
{
    const int range = m_maxValue - m_minValue;
    if (range <= 0)
        return 0;
    return static_cast<int>(static_cast<long long>(m_progress - m_minValue) * 100 / range);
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
    QRect r = rect();
    if (m_border) {
        painter.setPen(Qt::black);
        painter.drawRect(r.adjusted(0, 0, -1, -1));
        r.adjust(1, 1, -1, -1);
    }
    painter.fillRect(r, tk::toQColor(m_backColor));
    const int fill = fillWidth(m_progress, m_minValue, m_maxValue, r.width());
    painter.fillRect(QRect(r.x(), r.y(), fill, r.height()), tk::toQColor(m_foreColor));
    if (m_showText) {
        painter.setPen(tk::toQColor(FontColor()));
        painter.drawText(rect(), Qt::AlignCenter, QString::number(PercentDone()) + "%");
    }
}
