#include "main_window/TForm3.h"

TForm3* Form3 = nullptr;

// The timer never stops: later ticks close a window that is already hidden.
void TForm3::Timer1Timer(TObject*)
{
    Close();
}
