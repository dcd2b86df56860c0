// An item of a popup menu.
#pragma once

#include "TComponent.h"
#include "Types.h"

#include <QAction>

class TMenuItem : public TComponent {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
    Q_PROPERTY(bool Enabled READ Enabled WRITE setEnabled)

public:
    explicit TMenuItem(QObject* owner = nullptr);

    QString Caption() const { return m_caption; }
    void setCaption(const QString& caption);
    bool Enabled() const { return m_action.isEnabled(); }
    void setEnabled(bool on) { m_action.setEnabled(on); }
    QAction* action() { return &m_action; }
    // A click, as choosing the item in its menu makes it.
    void Click();

    TNotifyEvent OnClick;

    bool bindEvent(const QString& event, QObject* target, int methodIndex) override;

private:
    QString m_caption;
    QAction m_action;
};
