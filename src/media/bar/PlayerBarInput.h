// The player bar's input state beside its geometry: which visible button has the keyboard
// focus and which one a mouse press holds. Pure: the bar feeds it what the pointer and the
// keys did (as indexes of visible buttons) and acts on what it answers.
#pragma once

namespace playerbar {

class Input {
public:
    int focus() const { return m_focus; }
    // The held button is drawn down while the pointer stays inside it.
    bool isDown(int index) const { return index == m_pressed && m_down; }
    // The index of the held button, or -1.
    int held() const { return m_pressed; }

    // A press on an enabled button holds it and gives it the focus; false when nothing happened.
    bool press(int index, bool enabled);
    // The pointer moved while a button is held; true when the button went up or down.
    bool move(bool inside);
    // The press ends: the held index to click (it was down and is enabled), else -1.
    int release(bool enabled);
    // A click from elsewhere (a key, a screen reader) lets go of any press.
    void cancelPress();
    // The arrow keys (step -1 or 1), or a change of the visible set (step 0).
    void moveFocus(int step, int count);

private:
    int m_focus = 0;
    int m_pressed = -1;
    bool m_down = false;
};

} // namespace playerbar
