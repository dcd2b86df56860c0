// A filled shape. With a clear brush and no pen it draws nothing and only catches the mouse.
#pragma once

#include "TControl.h"

class TShape : public TControl {
    Q_OBJECT
    Q_PROPERTY(int BrushColor READ BrushColor WRITE setBrushColor)
    Q_PROPERTY(TBrushStyle BrushStyle MEMBER m_brushStyle)
    Q_PROPERTY(TPenStyle PenStyle MEMBER m_penStyle)
    Q_PROPERTY(int PenColor MEMBER m_penColor)

public:
    enum TBrushStyle { bsSolid, bsClear };
    Q_ENUM(TBrushStyle)
    enum TPenStyle { psSolid, psClear };
    Q_ENUM(TPenStyle)

    explicit TShape(QWidget* parent = nullptr);

    TColor BrushColor() const { return m_brushColor; }
    void setBrushColor(TColor c)
    {
        m_brushColor = c;
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TColor m_brushColor = tk::clWhite;
    TColor m_penColor = tk::clBlack;
    TBrushStyle m_brushStyle = bsSolid;
    TPenStyle m_penStyle = psSolid;
};
