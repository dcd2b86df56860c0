// A text label. Transparent labels draw only their text over what lies beneath.
#pragma once

#include "TControl.h"

class TLabel : public TControl {
    Q_OBJECT
    Q_PROPERTY(TAlignment Alignment MEMBER m_alignment)
    Q_PROPERTY(bool WordWrap MEMBER m_wordWrap)
    Q_PROPERTY(bool Transparent MEMBER m_transparent)
    Q_PROPERTY(bool AutoSize MEMBER m_autoSize)

public:
    enum TAlignment { taLeftJustify, taRightJustify, taCenter };
    Q_ENUM(TAlignment)

    explicit TLabel(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TAlignment m_alignment = taLeftJustify;
    bool m_wordWrap = false;
    bool m_transparent = false;
    bool m_autoSize = false; // layouts fix every label's size; kept for the layout's sake
};
