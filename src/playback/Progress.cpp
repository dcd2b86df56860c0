// The progress bar and the percentage label follow the open device's position.
#include "main_window/TForm1.h"

#include <cmath>

void TForm1::updategauge(TMediaPlayer* player, TGauge* gauge, TLabel* label)
{
    if (player->DeviceID() == 0)
        return;
    const int p = player->Position();
    const int l = player->Length();
    // A medium of length 0 has nothing to show: it reads as not started (0 and 0%).
    if (l <= 0) {
        gauge->setProgress(0);
        label->setCaption(QStringLiteral("0%"));
        return;
    }
    gauge->setProgress(static_cast<int>(std::trunc(double(p) / double(l) * gauge->MaxValue())));
    // Bar and text come from two readings of the device, as it moves on while playing.
    const int p2 = player->Position();
    const int l2 = player->Length();
    const qint64 percent = l2 > 0 ? static_cast<qint64>(std::trunc(double(p2) / double(l2) * 100))
                                  : 0;
    label->setCaption(QString::number(percent) + QLatin1Char('%'));
}

void TForm1::Timer1Timer(TObject*)
{
    if (MediaPlayer1->Mode() == mpPlaying)
        updategauge(MediaPlayer1, Gauge1, Label2);
}
