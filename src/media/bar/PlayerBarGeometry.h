// Where the player bar's buttons lie: pure functions of the visible set and the bar's size, so
// that drawing, hit-testing and the tests all agree. Neighbouring buttons share their one-pixel
// border, so each button starts one pixel before the previous one ends.
#pragma once

#include "media/base/ButtonSet.h"

#include <QList>
#include <QRect>

namespace playerbar {

// The values of the visible buttons, left to right.
QList<int> visibleButtons(ButtonSet visibleSet);
// Width of one button, borders included: the bar's width shared out, plus the shared pixel.
int buttonWidth(int barWidth, int count);
QRect buttonRect(int index, int count, QSize bar);
// The index of the visible button under x, or -1. A shared border belongs to the right one.
int buttonAt(int x, int count, int barWidth);
// The index one step left (step -1) or right (+1), staying at the ends.
int moveFocus(int index, int step, int count);

} // namespace playerbar
