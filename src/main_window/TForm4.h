// An empty window, created with the others and never shown.
#pragma once

#include "toolkit/TForm.h"

class TForm4 : public TForm {
    Q_OBJECT
};

extern TForm4* Form4;
