/*
 * Shares the bar's width among the visible buttons and finds the button under a pointer with the
 * same step.
 */
#include "media/bar/PlayerBarGeometry.h"

#include <algorithm>

namespace playerbar {

QList<int> visibleButtons(ButtonSet visibleSet)
{
    QList<int> buttons;
    for (int value = 0; value < ButtonSet::kButtonKinds; ++value) {
        if (visibleSet.has(value))
            buttons.append(value);
    }
    return buttons;
}

int buttonWidth(int barWidth, int count)
{
    // A 226-pixel bar with 5 buttons gives 225 / 5 + 1 = 46, so buttons start 45 pixels apart.
    return count > 0 ? (barWidth - 1) / count + 1 : 0;
}

QRect buttonRect(int index, int count, QSize bar)
{
    const int width = buttonWidth(bar.width(), count);
    if (index < 0 || index >= count || width < 2)
        return {};
    return QRect((width - 1) * index, 0, width, bar.height());
}

int buttonAt(int x, int count, int barWidth)
{
    const int step = buttonWidth(barWidth, count) - 1;
    if (step < 1 || x < 0 || x > step * count)
        return -1;
    // With that step, x = 45 gives button 1, and x = 225, the last border, would give 5 without
    // the limit.
    return std::min(x / step, count - 1);
}

int moveFocus(int index, int step, int count)
{
    if (count <= 0)
        return 0;
    return std::clamp(index + step, 0, count - 1);
}

} // namespace playerbar
