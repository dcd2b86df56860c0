#include "TPopupMenu.h"

#include "TMenuItem.h"

#include <QChildEvent>
#include <QMouseEvent>

TPopupMenu::TPopupMenu(QObject* owner) : TComponent(owner)
{
    m_menu.installEventFilter(this);
}

void TPopupMenu::Popup(int x, int y)
{
    m_menu.popup(QPoint(x, y));
}

void TPopupMenu::childEvent(QChildEvent* event)
{
    if (event->added()) {
        if (auto* item = qobject_cast<TMenuItem*>(event->child())) {
            m_items.append(item);
            m_menu.addAction(item->action());
        }
    } else if (event->removed()) {
        // A removed child may be half destroyed already: compare addresses only.
        m_items.removeIf([child = event->child()](TMenuItem* item) {
            return static_cast<QObject*>(item) == child;
        });
    }
    TComponent::childEvent(event);
}

// A click on a disabled item does nothing, and the menu stays open for another choice. Qt 6.4
// behaves so by itself; Qt 6.8 (seen in 6.8.2) closes the menu when the button is let go over a
// disabled item, as if the click had landed outside. The menu does not see such a click at all.
bool TPopupMenu::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == &m_menu
        && (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease
            || type == QEvent::MouseButtonDblClick)) {
        const QAction* action =
            m_menu.actionAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        if (action && !action->isEnabled())
            return true;
    }
    return TComponent::eventFilter(watched, event);
}
