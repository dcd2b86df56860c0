// A bevel: a box or a single edge line, raised (light top and left, dark bottom and right)
// or lowered (the reverse).
#pragma once

#include "TControl.h"

class QPainter;

class TBevel : public TControl {
    Q_OBJECT
    Q_PROPERTY(TBevelShape Shape MEMBER m_shape)
    Q_PROPERTY(TBevelStyle Style MEMBER m_style)

public:
    enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
    Q_ENUM(TBevelShape)
    enum TBevelStyle { bsLowered, bsRaised };
    Q_ENUM(TBevelStyle)

    explicit TBevel(QWidget* parent = nullptr);

    // Draws a bevel of the given shape and style into rect.
    static void paintBevel(QPainter& painter, const QRect& rect, TBevelShape shape,
                           TBevelStyle style);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TBevelShape m_shape = bsBox;
    TBevelStyle m_style = bsLowered;
};
