// The video output window: created with the others and never shown; opening a sound
// file hides it.
#pragma once

#include "toolkit/TForm.h"

class TForm2 : public TForm {
    Q_OBJECT
};

extern TForm2* Form2;
