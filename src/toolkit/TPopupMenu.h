// A popup menu: its items are the TMenuItem components it owns, in creation order.
#pragma once

#include "TComponent.h"

#include <QEvent>
#include <QList>
#include <QMenu>

class TMenuItem;

class TPopupMenu : public TComponent {
    Q_OBJECT

public:
    explicit TPopupMenu(QObject* owner = nullptr);

    // Shows the menu with its top-left corner at the screen point (x, y).
    void Popup(int x, int y);
    TMenuItem* Items(int index) const { return m_items.value(index); }
    int Count() const { return static_cast<int>(m_items.size()); }
    QMenu* menu() { return &m_menu; }

protected:
    void childEvent(QChildEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool clickInMenu(QEvent::Type type, const QPoint& at);

    QMenu m_menu;
    // A press is down that went down in the menu or opened it: its release may choose.
    bool m_pressHeld = false;
    // The press that opened the menu, not yet dragged away from where the menu opened.
    bool m_openingPress = false;
    QPoint m_openedAt;
    QList<TMenuItem*> m_items;
};
