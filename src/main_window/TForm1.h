// The main window: the player strip with its progress bar and buttons, the lower bar with the
// recent, about and mascot links, and the mascot column. Its handlers are spread over the
// folders of the program: start-up and panel states here, opening, buttons, progress and the
// recent list in playback/, the mascot in mascot/.
#pragma once

#include "main_window/Unit1.h"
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

    // Player buttons and panel states.
    Q_INVOKABLE void mp(TObject* Sender, TMPBtnType Button, bool& DoDefault);
    void paneltoggle();
    Q_INVOKABLE void CLICKabout(TObject* Sender, TMouseButton Button, TShiftState Shift, int X,
                                int Y);

    // Opening media.
    void chooseandopen();
    // True when the path itself opened (not the fallback sound).
    bool letsopen(const QString& path, TMediaPlayer* player);
    void ResetPlayer(const QString& path, TMediaPlayer* player);
    void resetvideo(const QString& ext);
    // The sound opened in place of a file that fails: fallbackpath() unless set otherwise (a
    // test points it at a missing file to see both opens fail).
    void setfallbacksound(const QString& path) { m_fallbacksound = path; }

    // Progress display.
    void updategauge(TMediaPlayer* player, TGauge* gauge, TLabel* label);
    Q_INVOKABLE void Timer1Timer(TObject* Sender);
    // Lets Timer1 sleep until the display can next change (Progress.cpp).
    void planprogress();

    // Recent media.
    Q_INVOKABLE void CLICKrecent(TObject* Sender, TMouseButton Button, TShiftState Shift, int X,
                                 int Y);
    Q_INVOKABLE void Song1Click(TObject* Sender);
    Q_INVOKABLE void Song2Click(TObject* Sender);
    Q_INVOKABLE void Song3Click(TObject* Sender);
    Q_INVOKABLE void Song4Click(TObject* Sender);
    Q_INVOKABLE void Song5Click(TObject* Sender);
    Q_INVOKABLE void Song6Click(TObject* Sender);

    // Mascot.
    void putgorble(int index);
    Q_INVOKABLE void Timer3Timer(TObject* Sender);
    Q_INVOKABLE void CLICKgorble(TObject* Sender, TMouseButton Button, TShiftState Shift, int X,
                                 int Y);

protected:
    void resizeEvent(QResizeEvent* event) override;

Q_SIGNALS:
    // The start-up tick has run: the player takes files from outside from now on.
    void startupFinished();

private:
    void finishopen(const QString& path, TMediaPlayer* player);
    void opensong(int slot);

    QString m_fallbacksound = fallbackpath();
    bool m_progressheard = false; // planprogress follows the device's changes
};

extern TForm1* Form1;
