#include "TPopupMenu.h"

#include "TMenuItem.h"

#include <QApplication>
#include <QChildEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>

#include <utility>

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

// A click on an item is handled here, not by QMenu: the button let go over an enabled item
// chooses it when its press went down in the menu, or was the press that opened the menu and is
// dragged onto the item (the recent link opens its menu at the press); a release over a
// disabled item does nothing, leaving the menu open for another choice. Qt 6.4 behaves so by
// itself; Qt 6.8 (seen in 6.8.2, under X and offscreen alike) closes the menu at the press, even
// on an enabled item, so that the release that should choose it never reaches the menu. Presses
// outside the menu, the pointer's highlighting and the keys stay QMenu's own.
bool TPopupMenu::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
        if (watched == &m_menu) {
            m_pressHeld = m_openingPress = QGuiApplication::mouseButtons() != Qt::NoButton;
            m_openedAt = QCursor::pos();
        }
        break;
    case QEvent::MouseMove:
        // The press that opened the menu counts as dragged once the pointer has gone further
        // than a drag starts, as in Qt's own menus: a plain click leaves the menu open.
        if (watched == &m_menu && m_openingPress &&
            (static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - m_openedAt)
                    .manhattanLength() >= QApplication::startDragDistance())
            m_openingPress = false;
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
        if (watched == &m_menu)
            return clickInMenu(event->type(),
                               static_cast<QMouseEvent*>(event)->position().toPoint());
        break;
    default: break;
    }
    return TComponent::eventFilter(watched, event);
}

bool TPopupMenu::clickInMenu(QEvent::Type type, const QPoint& at)
{
    const bool release = type == QEvent::MouseButtonRelease;
    if (!m_menu.rect().contains(at)) {
        if (release)
            m_pressHeld = false;
        return false;
    }
    if (!release) {
        m_pressHeld = true;
        m_openingPress = false;
        return true;
    }
    // A release whose press went down elsewhere after the menu opened chooses nothing, nor does
    // the release of a click that opened the menu without a drag.
    const bool opening = std::exchange(m_openingPress, false);
    if (!std::exchange(m_pressHeld, false) || opening)
        return true;
    QAction* action = m_menu.actionAt(at);
    if (action && action->isEnabled() && !action->isSeparator() && !action->menu()) {
        m_menu.hide();
        action->trigger();
    }
    return true;
}
