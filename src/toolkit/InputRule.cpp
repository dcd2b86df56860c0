#include "InputRule.h"

#include <QApplication>
#include <QWidget>

namespace tk {

namespace {

// The part of the control that its parents leave in view, down to its window.
bool insideItsWindow(const QWidget* control)
{
    QRect area = control->rect();
    for (const QWidget* w = control; !w->isWindow(); w = w->parentWidget()) {
        area.translate(w->pos());
        area &= w->parentWidget()->rect();
        if (area.isEmpty())
            return false;
    }
    return !area.isEmpty();
}

} // namespace

bool blockedByModal(const QWidget* control)
{
    const QWidget* modal = QApplication::activeModalWidget();
    return modal && control && modal != control->window() && !modal->isAncestorOf(control);
}

bool takesInputNow(const QWidget* control)
{
    return control && control->isVisible() && control->isEnabled() && insideItsWindow(control) &&
           !blockedByModal(control);
}

} // namespace tk
