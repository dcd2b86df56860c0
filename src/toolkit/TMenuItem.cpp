#include "TMenuItem.h"

#include "Guard.h"

TMenuItem::TMenuItem(QObject* owner)
{
    connect(&m_action, &QAction::triggered, this, &TMenuItem::Click);
    // Joins its menu only now: a menu takes in the items it is told of, and while the base
    // object was being built this was no item yet.
    setParent(owner);
}

void TMenuItem::setCaption(const QString& caption)
{
    // Captions are file names, shown as written: "&" is no mnemonic marker here.
    m_caption = caption;
    m_action.setText(QString(caption).replace(QLatin1Char('&'), QLatin1String("&&")));
}

void TMenuItem::Click()
{
    tk::fire(OnClick, this);
}

bool TMenuItem::bindEvent(const QString& event, QObject* target, int methodIndex)
{
    if (event != QLatin1String("OnClick"))
        return false;
    OnClick = tk::methodHandler<TObject*>(target, methodIndex);
    return true;
}
