// The base of every visible component: a child widget placed by Left/Top/Width/Height in its
// parent's client coordinates. Components are created in layout order and each new one is
// raised above the ones before it, so a later row of a layout paints over an earlier one.
#pragma once

#include "EventSource.h"
#include "Types.h"

#include <QFont>
#include <QWidget>

class TControl : public QWidget, public EventSource {
    Q_OBJECT
    Q_PROPERTY(int Left READ Left WRITE setLeft)
    Q_PROPERTY(int Top READ Top WRITE setTop)
    Q_PROPERTY(int Width READ Width WRITE setWidth)
    Q_PROPERTY(int Height READ Height WRITE setHeight)
    Q_PROPERTY(bool Visible READ Visible WRITE setVisible_)
    Q_PROPERTY(bool Enabled READ Enabled WRITE setEnabled_)
    Q_PROPERTY(int Tag MEMBER Tag)
    Q_PROPERTY(int Color READ Color WRITE setColor)
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
    Q_PROPERTY(int TabOrder MEMBER TabOrder)
    Q_PROPERTY(bool TabStop READ TabStop WRITE setTabStop)

public:
    explicit TControl(QWidget* parent = nullptr);

    int Left() const { return x(); }
    int Top() const { return y(); }
    int Width() const { return width(); }
    int Height() const { return height(); }
    void setLeft(int v) { move(v, y()); }
    void setTop(int v) { move(x(), v); }
    void setWidth(int v) { resize(v, height()); }
    void setHeight(int v) { resize(width(), v); }
    bool Visible() const { return m_visible; }
    // The Visible property's setter, which hides through the control's own rules; not an
    // override of QWidget::setVisible, which Qt calls itself.
    void setVisible_(bool v); // NOLINT(bugprone-virtual-near-miss)
    bool Enabled() const { return isEnabled(); }
    void setEnabled_(bool v) { setEnabled(v); }
    TColor Color() const { return m_color; }
    virtual void setColor(TColor c)
    {
        m_color = c;
        update();
    }
    QString Caption() const { return m_caption; }
    virtual void setCaption(const QString& c)
    {
        m_caption = c;
        update();
    }
    bool TabStop() const { return m_tabStop; }
    void setTabStop(bool v);

    // The layout's font: family stand-in, Height (negative: pixel size), style, colour.
    void setFontSpec(const QString& name, int height, bool bold, bool italic, TColor color);
    TColor FontColor() const { return m_fontColor; }
    void setFontColor(TColor c)
    {
        m_fontColor = c;
        update();
    }

    int Tag = 0;
    int TabOrder = -1;
    TMouseEvent OnMouseDown;
    TNotifyEvent OnClick;

    bool bindEvent(const QString& event, QObject* target, int methodIndex) override;

protected:
    // The caption without a repaint, for a control that repaints only what it changes.
    void storeCaption(const QString& c) { m_caption = c; }
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    TColor m_color = tk::clBtnFace;
    TColor m_fontColor = tk::clWindowText;
    QString m_caption;
    bool m_visible = true;
    bool m_tabStop = false;
};
