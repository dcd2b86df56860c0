/*
 * Gives a widget the settings and events that a layout can name. Mouse presses are translated into
 * the toolkit's button and shift values and reach OnMouseDown through the guard. bindEvent() ties
 * handlers to event names; OnClick is only stored here, and a derived class such as TButton fires
 * it.
 */
#include "TControl.h"

#include "Guard.h"
#include "ToolkitClasses.h"

#include <QMouseEvent>

TControl::TControl(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    // A child added to a window already on screen would otherwise stay hidden.
    if (parent)
        show(); // shown with its window
}

void TControl::setVisible_(bool v) // NOLINT(bugprone-virtual-near-miss)
{
    // Kept separately because QWidget::isVisible() is false while a parent is hidden, and
    // Visible() must still report what was asked for.
    m_visible = v;
    setVisible(v);
}

void TControl::setTabStop(bool v)
{
    m_tabStop = v;
    setFocusPolicy(v ? Qt::StrongFocus : Qt::NoFocus);
}

void TControl::setFontSpec(const QString& name, int height, bool bold, bool italic, TColor color)
{
    setFont(tk::makeFont(name, height, bold, italic));
    m_fontColor = color;
    update();
}

namespace {
TMouseButton toMouseButton(Qt::MouseButton button)
{
    switch (button) {
    case Qt::RightButton: return mbRight;
    case Qt::MiddleButton: return mbMiddle;
    // Further buttons, such as the side ones, count as left.
    default: return mbLeft;
    }
}

// Each modifier or held button adds one bit, and buttons() already includes the one just pressed:
// Shift with a left press gives 1 + 8 = 9, and 73 on the second press of a double click.
TShiftState toShiftState(const QMouseEvent* event, bool doubleClick)
{
    TShiftState state = 0;
    const Qt::KeyboardModifiers mods = event->modifiers();
    if (mods & Qt::ShiftModifier)
        state |= 1;
    if (mods & Qt::AltModifier)
        state |= 2;
    if (mods & Qt::ControlModifier)
        state |= 4;
    if (event->buttons() & Qt::LeftButton)
        state |= 8;
    if (event->buttons() & Qt::RightButton)
        state |= 16;
    if (event->buttons() & Qt::MiddleButton)
        state |= 32;
    if (doubleClick)
        state |= 64;
    return state;
}
} // namespace

void TControl::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    tk::fire(OnMouseDown, this, toMouseButton(event->button()), toShiftState(event, false), p.x(),
             p.y());
}

void TControl::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click is a press like any other.
    const QPoint p = event->position().toPoint();
    tk::fire(OnMouseDown, this, toMouseButton(event->button()), toShiftState(event, true), p.x(),
             p.y());
}

// False means the name is not known here, and both events stay as they were.
bool TControl::bindEvent(const QString& event, QObject* target, int methodIndex)
{
    if (event == QLatin1String("OnMouseDown"))
        OnMouseDown = tk::methodHandler<TObject*, TMouseButton, TShiftState, int, int>(target,
                                                                                       methodIndex);
    else if (event == QLatin1String("OnClick"))
        OnClick = tk::methodHandler<TObject*>(target, methodIndex);
    else
        return false;
    return true;
}
