// A horizontal progress bar. Progress is clamped to MinValue..MaxValue; the fill is drawn in
// whole percent of the width.
#pragma once

#include "TControl.h"

class TGauge : public TControl {
    Q_OBJECT
    Q_PROPERTY(int MinValue MEMBER m_minValue)
    Q_PROPERTY(int MaxValue MEMBER m_maxValue)
    Q_PROPERTY(int Progress READ Progress WRITE setProgress)
    Q_PROPERTY(int ForeColor MEMBER m_foreColor)
    Q_PROPERTY(int BackColor MEMBER m_backColor)
    Q_PROPERTY(bool ShowText MEMBER m_showText)
    Q_PROPERTY(bool Border MEMBER m_border)

public:
    explicit TGauge(QWidget* parent = nullptr);

    int MaxValue() const { return m_maxValue; }
    int Progress() const { return m_progress; }
    void setProgress(int value);
    int PercentDone() const;

    // The filled width for a progress in whole percent of the given width.
    static int fillWidth(int progress, int minValue, int maxValue, int width);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int percentOf(int progress) const;
    // Inside the border: where the fill is drawn.
    QRect fillArea() const;

    int m_minValue = 0;
    int m_maxValue = 100;
    int m_progress = 0;
    TColor m_foreColor = tk::clBlack;
    TColor m_backColor = tk::clWhite;
    bool m_showText = true;
    bool m_border = true;
};
