/*
 * Tracks one press from press() through move() to release(), keeping the focus apart from it.
 */
#include "media/bar/PlayerBarInput.h"

#include "media/bar/PlayerBarGeometry.h"

namespace playerbar {

bool Input::press(int index, bool enabled)
{
    if (index < 0 || !enabled)
        return false;
    m_pressed = m_focus = index;
    m_down = true;
    return true;
}

bool Input::move(bool inside)
{
    // Only a change of side counts, so the caller learns when a redraw is due.
    if (m_pressed < 0 || inside == m_down)
        return false;
    m_down = inside;
    return true;
}

int Input::release(bool enabled)
{
    const int clicked = m_down && enabled ? m_pressed : -1;
    // The result is taken first, because this clears m_pressed.
    cancelPress();
    return clicked;
}

void Input::cancelPress()
{
    m_pressed = -1;
    m_down = false;
}

void Input::moveFocus(int step, int count)
{
    m_focus = playerbar::moveFocus(m_focus, step, count);
}

} // namespace playerbar
