#include "main_window/TForm1.h"

#include "about/TForm6.h"
#include "main_window/ButtonSets.h"
#include "main_window/TForm3.h"
#include "toolkit/TApplication.h"

TForm1* Form1 = nullptr;

// The start-up tick: runs once, after the main window has been shown at its layout size.
void TForm1::Timer2Timer(TObject*)
{
    Form3->Show();
    Timer2->setEnabled(false);
    setHeight(85);
    setClientHeight(51);
    setClientWidth(271);
    Tag = 0;
    PopupMenu1->Tag = 0;
    MediaPlayer1->setEnabledButtons(afterstartup);
    // The title label is spelled out one character at a time, all within this tick.
    const QString title = QStringLiteral("bazzo gorble's media player");
    Label1->setCaption(QString());
    for (const QChar c : title)
        Label1->setCaption(Label1->Caption() + c);
    Q_EMIT startupFinished();
}

void TForm1::closing(TObject*, TCloseAction&)
{
    Application->Terminate();
}

// The record button folds the lower bar open and shut, in steps; from the widened state the
// mascot column narrows in steps between them. Every step is a real resize.
void TForm1::paneltoggle()
{
    if (Tag == 1 || Tag == 2) {
        setClientHeight(71);
        if (Tag == 2)
            setClientWidth(323);
        setClientHeight(62);
        if (Tag == 2)
            setClientWidth(297);
        setClientHeight(51);
        if (Tag == 2)
            setClientWidth(271);
        Tag = 0;
    } else if (Tag == 0) {
        setClientHeight(61);
        setClientHeight(70);
        setClientHeight(79);
        Tag = 1;
    }
}

void TForm1::CLICKabout(TObject*, TMouseButton, TShiftState, int, int)
{
    Form6->ShowModal();
}
