// The dancing mascot in the main window's mascot column: a run-up through frames 1 to 8, then
// the dance loop 9..15..9 for ever, one frame every tick, seen or not.
#include "main_window/TForm1.h"
#include "main_window/Unit1.h"

void TForm1::putgorble(int index)
{
    ImageList1->Draw(Image1->Canvas(), 0, 0, index);
    Image1->Repaint();
}

void TForm1::Timer3Timer(TObject*)
{
    mascotframe = mascotframe + mascotstep;
    if (mascotframe == 15)
        mascotstep = -1;
    if (mascotframe == 9)
        mascotstep = 1;
    putgorble(mascotframe);
    Image1->Repaint();
}

void TForm1::CLICKgorble(TObject*, TMouseButton, TShiftState, int, int)
{
    if (Tag == 2) {
        setClientWidth(271);
        Tag = 1;
        return;
    }
    setClientWidth(350);
    Tag = 2;
    mascotstep = 1;
    mascotframe = 1;
    putgorble(1);
}
