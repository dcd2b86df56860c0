// Drives a modal window or dialog from inside its own loop: the action runs once the window
// is the active modal widget; when a check inside the action fails, the window is closed, so
// that the failure ends the showing instead of hanging the test.
#pragma once

#include <functional>

class QWidget;

namespace ModalDriver {
// Schedules `action` for the next modal widget that comes up.
void onNextModal(std::function<void(QWidget*)> action);
// Waits (processing events) until the active modal widget is up; nullptr when none came.
QWidget* waitForModal();
} // namespace ModalDriver
