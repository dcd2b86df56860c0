#include "TMenuItem.h"

#include "Guard.h"

TMenuItem::TMenuItem(QObject* owner) : TComponent(owner)
{
    // Menu captions are shown as written: "&" is no mnemonic marker here.
    connect(&m_action, &QAction::triggered, this, &TMenuItem::Click);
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
