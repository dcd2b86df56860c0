// The one rule for every way into a control that is not the mouse or the keyboard (a screen
// reader's press, the desktop's media keys, the command line): it acts only where a mouse
// click would reach the control at that moment.
#pragma once

class QWidget;

namespace tk {

// True while the control is shown, enabled, lies at least partly inside its window (a folded
// window leaves the controls below its edge out of reach) and no modal window stands between
// it and the user.
bool takesInputNow(const QWidget* control);

// True while a modal window is up that control is not part of.
bool blockedByModal(const QWidget* control);

} // namespace tk
