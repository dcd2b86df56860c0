// The error window: a picture with a short text over it. Each time it becomes active it works
// its text out from the player's error text, replacing two of the device's texts with its own.
#pragma once

#include "toolkit/TBitBtn.h"
#include "toolkit/TForm.h"
#include "toolkit/TImage.h"
#include "toolkit/TLabel.h"

class TForm5 : public TForm {
    Q_OBJECT
    Q_PROPERTY(TImage* Image1 MEMBER Image1)
    Q_PROPERTY(TLabel* Label3 MEMBER Label3)
    Q_PROPERTY(TBitBtn* BitBtn1 MEMBER BitBtn1)

public:
    TImage* Image1 = nullptr;
    TLabel* Label3 = nullptr;
    TBitBtn* BitBtn1 = nullptr;

    Q_INVOKABLE void refresherror(TObject* Sender);
};

extern TForm5* Form5;
