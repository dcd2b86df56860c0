// The splash window: the splash picture, shown by the start-up tick and hidden by its own
// timer's next tick.
#pragma once

#include "toolkit/TBevel.h"
#include "toolkit/TForm.h"
#include "toolkit/TImage.h"
#include "toolkit/TTimer.h"

class TForm3 : public TForm {
    Q_OBJECT
    Q_PROPERTY(TImage* Image1 MEMBER Image1)
    Q_PROPERTY(TBevel* Bevel1 MEMBER Bevel1)
    Q_PROPERTY(TTimer* Timer1 MEMBER Timer1)

public:
    TImage* Image1 = nullptr;
    TBevel* Bevel1 = nullptr;
    TTimer* Timer1 = nullptr;

    Q_INVOKABLE void Timer1Timer(TObject* Sender);
};

extern TForm3* Form3;
