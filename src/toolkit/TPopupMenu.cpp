#include "TPopupMenu.h"

#include "TMenuItem.h"

#include <QChildEvent>

TPopupMenu::TPopupMenu(QObject* owner) : TComponent(owner) {}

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
