/*
 * Wraps a QPushButton that fills the control: the inner button shows the caption and takes the
 * focus, and its clicks come back through Click().
 */
#include "TButton.h"

#include "Guard.h"
#include "TForm.h"

#include <QPushButton>
#include <QVBoxLayout>

TButton::TButton(QWidget* parent) : TControl(parent), m_button(new QPushButton(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_button);
    setFocusProxy(m_button);
    setTabStop(true);
    connect(m_button, &QPushButton::clicked, this, &TButton::Click);
}

void TButton::setCaption(const QString& caption)
{
    TControl::setCaption(caption);
    m_button->setText(caption);
}

void TButton::Click()
{
    // A modal loop is told to exit here, yet OnClick still runs before that loop returns.
    if (ModalResult != mrNone) {
        if (auto* form = qobject_cast<TForm*>(window()))
            form->setModalResult(ModalResult);
    }
    tk::fire(OnClick, this);
}
