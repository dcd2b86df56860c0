// The dancing mascot in the main window's mascot column: a run-up through frames 1 to 8, then
// the dance loop 9..15..9 for ever, one frame every tick, seen or not.
#include "main_window/TForm1.h"
#include "main_window/Unit1.h"

#include <QResizeEvent>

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

// While the column lies outside the window nobody sees the dance: the timer is held, its ticks
// served in batches with the other unseen ones, and widening the window serves what it owes
// before the column is painted, so the frame shown is the one the ticks have reached. Until
// the start-up tick has set the step it ticks on its own, so that no tick of before it comes
// after it.
void TForm1::resizeEvent(QResizeEvent* event)
{
    TForm::resizeEvent(event);
    if (Timer3 && Image1 && Timer2)
        Timer3->setHeld(!Timer2->Enabled() && Image1->x() >= width());
}
