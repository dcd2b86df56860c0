// A push button. A click first sets its window's modal result (when it has one) and then runs
// OnClick. The default button of a window is pressed by Enter.
#pragma once

#include "TControl.h"

class QPushButton;

class TButton : public TControl {
    Q_OBJECT
    Q_PROPERTY(int ModalResult MEMBER ModalResult)
    Q_PROPERTY(bool Default MEMBER Default)

public:
    explicit TButton(QWidget* parent = nullptr);

    void setCaption(const QString& caption) override;
    // A click, as the mouse, Space or Enter makes it.
    void Click();
    QPushButton* button() const { return m_button; }

    TModalResult ModalResult = mrNone;
    bool Default = false;

private:
    QPushButton* m_button;
};
