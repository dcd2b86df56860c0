// The critical-error window: black, with two pictures and a fixed text; its OK button ends the
// program. It has no close box; a close request that a window manager sends anyway counts as
// its OK, so the program ends either way.
#pragma once

#include "toolkit/TBevel.h"
#include "toolkit/TBitBtn.h"
#include "toolkit/TForm.h"
#include "toolkit/TImage.h"
#include "toolkit/TLabel.h"

class TForm7 : public TForm {
    Q_OBJECT
    Q_PROPERTY(TImage* Image2 MEMBER Image2)
    Q_PROPERTY(TImage* Image1 MEMBER Image1)
    Q_PROPERTY(TBevel* Bevel1 MEMBER Bevel1)
    Q_PROPERTY(TLabel* Label1 MEMBER Label1)
    Q_PROPERTY(TBitBtn* BitBtn1 MEMBER BitBtn1)

public:
    TImage* Image2 = nullptr;
    TImage* Image1 = nullptr;
    TBevel* Bevel1 = nullptr;
    TLabel* Label1 = nullptr;
    TBitBtn* BitBtn1 = nullptr;

    Q_INVOKABLE void BitBtn1Click(TObject* Sender);

protected:
    void closeRequested() override;
};

extern TForm7* Form7;
