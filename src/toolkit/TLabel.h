// A text label. Transparent labels draw only their text over what lies beneath.
#pragma once

#include "TControl.h"

#include <optional>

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

    // Repaints only where the old or the new text lies: a transparent label over a gauge (the
    // percentage over the progress bar) would have the whole gauge beneath painted again.
    void setCaption(const QString& caption) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int textFlags() const;
    QRect textArea(const QString& text) const;
    QRect measureTextArea(const QString& text) const;

    // The last area measured, with what it was measured for: laying the text out to measure it
    // costs more than the paint, and a caption is measured when it goes, comes and is painted.
    struct MeasuredArea {
        QString text;
        QFont font;
        QSize size;
        int flags = 0;
        QRect area;
    };
    mutable std::optional<MeasuredArea> m_measured;

    TAlignment m_alignment = taLeftJustify;
    bool m_wordWrap = false;
    bool m_transparent = false;
    bool m_autoSize = false; // layouts fix every label's size; kept for the layout's sake
};
