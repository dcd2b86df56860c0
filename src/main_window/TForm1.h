// The main window: the player strip with its progress bar and buttons, the lower bar with the
// recent, about and mascot links, and the mascot column. The window itself runs its start-up
// tick, its close and its panel states; its other handlers are those of the objects that the
// program's start lends it before its layout loads (TForm::addHandlers): opening, the player
// buttons, progress and the recent list of playback/, the mascot of mascot/.
#pragma once

#include "media/TMediaPlayer.h"
#include "toolkit/TBevel.h"
#include "toolkit/TButton.h"
#include "toolkit/TForm.h"
#include "toolkit/TGauge.h"
#include "toolkit/TImage.h"
#include "toolkit/TImageList.h"
#include "toolkit/TLabel.h"
#include "toolkit/TMenuItem.h"
#include "toolkit/TOpenDialog.h"
#include "toolkit/TPopupMenu.h"
#include "toolkit/TShape.h"
#include "toolkit/TTimer.h"

class TForm1 : public TForm {
    Q_OBJECT
    Q_PROPERTY(TShape* Shape6 MEMBER Shape6)
    Q_PROPERTY(TShape* Shape1 MEMBER Shape1)
    Q_PROPERTY(TGauge* Gauge1 MEMBER Gauge1)
    Q_PROPERTY(TLabel* Label1 MEMBER Label1)
    Q_PROPERTY(TLabel* Label2 MEMBER Label2)
    Q_PROPERTY(TShape* Shape2 MEMBER Shape2)
    Q_PROPERTY(TShape* Shape3 MEMBER Shape3)
    Q_PROPERTY(TShape* Shape4 MEMBER Shape4)
    Q_PROPERTY(TShape* Shape5 MEMBER Shape5)
    Q_PROPERTY(TImage* Image1 MEMBER Image1)
    Q_PROPERTY(TMediaPlayer* MediaPlayer1 MEMBER MediaPlayer1)
    Q_PROPERTY(TButton* videomode MEMBER videomode)
    Q_PROPERTY(TOpenDialog* OpenDialog1 MEMBER OpenDialog1)
    Q_PROPERTY(TTimer* Timer1 MEMBER Timer1)
    Q_PROPERTY(TTimer* Timer2 MEMBER Timer2)
    Q_PROPERTY(TTimer* Timer3 MEMBER Timer3)
    Q_PROPERTY(TPopupMenu* PopupMenu1 MEMBER PopupMenu1)
    Q_PROPERTY(TImageList* ImageList1 MEMBER ImageList1)

public:
    TShape* Shape6 = nullptr;
    TShape* Shape1 = nullptr;
    TGauge* Gauge1 = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TShape* Shape2 = nullptr;
    TShape* Shape3 = nullptr;
    TShape* Shape4 = nullptr;
    TShape* Shape5 = nullptr;
    TImage* Image1 = nullptr;
    TMediaPlayer* MediaPlayer1 = nullptr;
    TButton* videomode = nullptr;
    TOpenDialog* OpenDialog1 = nullptr;
    TTimer* Timer1 = nullptr;
    TTimer* Timer2 = nullptr;
    TTimer* Timer3 = nullptr;
    TPopupMenu* PopupMenu1 = nullptr;
    TImageList* ImageList1 = nullptr;

    // Start-up and shut-down.
    Q_INVOKABLE void Timer2Timer(TObject* Sender);
    Q_INVOKABLE void closing(TObject* Sender, TCloseAction& Action);

    // Panel states.
    void paneltoggle();
    Q_INVOKABLE void CLICKabout(TObject* Sender, TMouseButton Button, TShiftState Shift, int X,
                                int Y);

Q_SIGNALS:
    // The start-up tick has run: the mascot dances on and the player takes files from outside
    // from now on.
    void startupFinished();
};

extern TForm1* Form1;
