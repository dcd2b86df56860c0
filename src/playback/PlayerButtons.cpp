// The player buttons: play and stop keep the bar's own actions; back, record and eject are
// the program's own.
#include "main_window/ButtonSets.h"
#include "main_window/TForm1.h"

void TForm1::mp(TObject*, TMPBtnType Button, bool& DoDefault)
{
    DoDefault = true;
    if (Button == btBack || Button == btRecord || Button == btEject) {
        DoDefault = false;
        if (Button == btEject) {
            chooseandopen();
        } else if (Button == btRecord) {
            paneltoggle();
        } else {
            MediaPlayer1->Wait = true;
            MediaPlayer1->Rewind();
            MediaPlayer1->setEnabledButtons(MediaPlayer1->EnabledButtons() & ~(1 << btBack));
        }
    }
    if (Button == btPlay)
        MediaPlayer1->setEnabledButtons(afterplay);
    if (Button == btStop)
        MediaPlayer1->setEnabledButtons(afterstop);
}
