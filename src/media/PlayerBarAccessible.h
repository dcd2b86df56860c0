// What a screen reader sees of the player bar: one tool bar with a push button for each
// visible player button, named as the component names its buttons, disabled where the enabled
// set leaves it out, and pressed through its "press" action as a mouse click presses it.
#pragma once

#include <QAccessibleWidget>
#include <QHash>

class TMediaPlayer;

class PlayerBarAccessible : public QAccessibleWidget {
public:
    explicit PlayerBarAccessible(TMediaPlayer* player);
    ~PlayerBarAccessible() override;

    // The factory that QAccessible asks for the interface of a TMediaPlayer.
    static QAccessibleInterface* factory(const QString& className, QObject* object);
    // The name a screen reader reads for a button value (btPlay ... btEject).
    static QString buttonName(int value);

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

private:
    TMediaPlayer* player() const;

    // Button interfaces by button value, made on first asking and registered with QAccessible.
    mutable QHash<int, QAccessible::Id> m_buttons;
};
