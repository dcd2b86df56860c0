// The progress bar and the percentage label follow the open device's position.
#include "playback/Progress.h"

#include "main_window/TForm1.h"

#include <cmath>

// A medium of length 0 has nothing to show: it reads as not started (0 and 0%).
int gaugeprogress(int position, int length, int maxvalue)
{
    if (length <= 0)
        return 0;
    return static_cast<int>(std::trunc(double(position) / double(length) * maxvalue));
}

qint64 gaugepercent(int position, int length)
{
    if (length <= 0)
        return 0;
    return static_cast<qint64>(std::trunc(double(position) / double(length) * 100));
}

void TForm1::updategauge(TMediaPlayer* player, TGauge* gauge, TLabel* label)
{
    if (player->DeviceID() == 0)
        return;
    const int p = player->Position();
    const int l = player->Length();
    gauge->setProgress(gaugeprogress(p, l, gauge->MaxValue()));
    // Bar and text come from two readings of the device, as it moves on while playing.
    const int p2 = player->Position();
    const int l2 = player->Length();
    // The text changes once per hundredth of the file, the ticks come every 16 ms: setting the
    // same text again would only have the label laid out and painted anew.
    const QString caption = QString::number(gaugepercent(p2, l2)) + QLatin1Char('%');
    if (caption != label->Caption())
        label->setCaption(caption);
}

void TForm1::Timer1Timer(TObject*)
{
    if (MediaPlayer1->Mode() == mpPlaying)
        updategauge(MediaPlayer1, Gauge1, Label2);
}
