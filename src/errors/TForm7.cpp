/*
 * A close request clicks BitBtn1, so both ways out share one path.
 */
#include "errors/TForm7.h"

#include "toolkit/TApplication.h"

TForm7* Form7 = nullptr;

void TForm7::BitBtn1Click(TObject*)
{
    Application->Terminate();
}

void TForm7::closeRequested()
{
    BitBtn1->Click();
}
