// Drags over the real main window, sent as the desktop's drag and drop delivers them: an enter,
// moves, then the drop or the leave.
#pragma once

class QMimeData;

namespace desktoptest {

// Each sends one event at the same spot of the main window; true when the window takes it.
bool dragEnter(QMimeData* data);
bool dragMove(QMimeData* data);
bool drop(QMimeData* data);
void dragLeave();

// An enter and a move and, when they were taken, the drop; true when the drop was taken.
bool dragAndDrop(QMimeData* data);

} // namespace desktoptest
