/*
 * Presents each visible player button as an accessible child of the bar, though no widget stands
 * behind it. A button is known by its value, while a child index is its place among the visible
 * ones, so hiding a button shifts indexes but not values. child() makes an interface on first
 * asking and keeps its id. The interface reads place and state from the player at each call, so
 * nothing here needs updating when the button sets change.
 */
#include "media/PlayerBarAccessible.h"

#include "media/TMediaPlayer.h"
#include "media/bar/PlayerBarGeometry.h"

#include <QPointer>

#include <array>

namespace {

// One player button, by its value; it lives as long as the bar's interface.
class PlayerButtonAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    PlayerButtonAccessible(TMediaPlayer* player, int value) : m_player(player), m_value(value) {}

    // False once the player is gone or the button is hidden. The interface stays registered
    // meanwhile and is valid again when the button comes back.
    bool isValid() const override { return m_player && index() >= 0; }
    // There is no QObject for a single button, so its window is reached through the bar.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return parent() ? parent()->window() : nullptr; }
    QAccessibleInterface* parent() const override
    {
        return m_player ? QAccessible::queryAccessibleInterface(m_player.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? PlayerBarAccessible::buttonName(m_value) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!isValid())
            return {};
        // The rectangle depends on how many buttons are visible as well as on the index, so both
        // are worked out anew. Only the corner is mapped to the screen; the size stays as it is.
        const int count = int(playerbar::visibleButtons(m_player->visibleSet()).size());
        const QRect local = playerbar::buttonRect(index(), count, m_player->size());
        return QRect(m_player->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.disabled = !enabled();
        s.invisible = !m_player || !m_player->isVisible();
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }
    QStringList actionNames() const override
    {
        // A disabled button offers no action. doAction() does not repeat the test, since Press()
        // makes it.
        return enabled() ? QStringList{pressAction()} : QStringList{};
    }
    void doAction(const QString& name) override
    {
        // As a mouse click: a disabled button, a hidden bar or one behind a modal window
        // does not respond.
        if (name == pressAction() && m_player)
            m_player->Press(static_cast<TMPBtnType>(m_value));
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    int index() const
    {
        if (!m_player)
            return -1;
        return int(playerbar::visibleButtons(m_player->visibleSet()).indexOf(m_value));
    }
    bool enabled() const { return m_player && m_player->enabledSet().has(m_value); }

    QPointer<TMediaPlayer> m_player;
    int m_value;
};

} // namespace

PlayerBarAccessible::PlayerBarAccessible(TMediaPlayer* player)
    : QAccessibleWidget(player, QAccessible::ToolBar, QStringLiteral("Player buttons"))
{
}

PlayerBarAccessible::~PlayerBarAccessible()
{
    // Registering handed the interfaces to QAccessible, so they are deleted through their ids and
    // not directly.
    for (const QAccessible::Id id : std::as_const(m_buttons))
        QAccessible::deleteAccessibleInterface(id);
}

QAccessibleInterface* PlayerBarAccessible::factory(const QString& className, QObject* object)
{
    if (className == QLatin1String("TMediaPlayer"))
        return new PlayerBarAccessible(static_cast<TMediaPlayer*>(object));
    // Null lets QAccessible go on to its other factories.
    return nullptr;
}

QString PlayerBarAccessible::buttonName(int value)
{
    // The order must follow the button values, which index the array: 3 gives "Next", and 9 is
    // past the end and gives an empty string.
    static const std::array<const char*, 9> names{"Play", "Pause", "Stop",   "Next", "Prev",
                                                  "Step", "Back",  "Record", "Eject"};
    return value >= 0 && value < int(names.size()) ? QString::fromLatin1(names[value]) : QString();
}

TMediaPlayer* PlayerBarAccessible::player() const
{
    return static_cast<TMediaPlayer*>(widget());
}

int PlayerBarAccessible::childCount() const
{
    return int(playerbar::visibleButtons(player()->visibleSet()).size());
}

QAccessibleInterface* PlayerBarAccessible::child(int index) const
{
    const QList<int> values = playerbar::visibleButtons(player()->visibleSet());
    if (index < 0 || index >= values.size())
        return nullptr;
    const int value = values[index];
    // The cache goes by value, so a button keeps its interface when others are shown or hidden and
    // its index moves.
    auto it = m_buttons.find(value);
    if (it == m_buttons.end()) {
        auto* button = new PlayerButtonAccessible(player(), value);
        it = m_buttons.insert(value, QAccessible::registerAccessibleInterface(button));
    }
    return QAccessible::accessibleInterface(*it);
}

int PlayerBarAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    for (int i = 0; i < childCount(); ++i) {
        // Comparing pointers works because child() returns the same interface for a value each
        // time. The search may create interfaces that nobody had asked for yet.
        if (this->child(i) == child)
            return i;
    }
    return -1;
}

QAccessibleInterface* PlayerBarAccessible::childAt(int x, int y) const
{
    // The point comes in screen coordinates. buttonAt() gets only x, so the height is tested here;
    // child() turns an index out of range into null.
    const QPoint local = player()->mapFromGlobal(QPoint(x, y));
    const int index = playerbar::buttonAt(local.x(), childCount(), player()->width());
    return local.y() >= 0 && local.y() < player()->height() ? child(index) : nullptr;
}
