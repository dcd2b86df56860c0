// The critical-error window: black, with two pictures and a fixed text; its OK button ends the
// program.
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
};

extern TForm7* Form7;
