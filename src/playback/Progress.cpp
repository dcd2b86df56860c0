#include "playback/Progress.h"

#include "main_window/TForm1.h"

#include <algorithm>
#include <cmath>
#include <limits>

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

namespace {

// The figure a position shows on a scale of `scale` (the bar's maximum, or 100), computed as
// the display computes it, in floating point.
qint64 figure(qint64 position, int length, int scale)
{
    return static_cast<qint64>(std::trunc(double(position) / double(length) * scale));
}

// The first position after `position` whose figure differs: searched between the position and
// a little past the exact step, so that rounding in the display's arithmetic cannot make the
// answer late.
qint64 nextstep(qint64 position, int length, int scale)
{
    const qint64 now = figure(position, length, scale);
    qint64 low = position; // shows `now`
    // (now + 1) * length / scale rounded up, plus two for the display's rounding.
    qint64 high = std::max(position + 1, ((now + 1) * length + scale - 1) / scale + 2);
    while (figure(high, length, scale) == now) // only for a figure far off its scale
        high += high - position;
    while (high - low > 1) {
        const qint64 middle = low + (high - low) / 2;
        (figure(middle, length, scale) == now ? low : high) = middle;
    }
    return high;
}

} // namespace

qint64 gaugestepahead(int position, int length, int maxvalue)
{
    if (length <= 0)
        return -1;
    qint64 ahead = nextstep(position, length, 100);
    if (maxvalue > 0)
        ahead = std::min(ahead, nextstep(position, length, maxvalue));
    if (position < length)
        ahead = std::min<qint64>(ahead, length);
    return ahead - position;
}

void Progress::updategauge(TMediaPlayer* player, TGauge* gauge, TLabel* label)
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

Progress::Progress(TForm1& form) : QObject(&form), m_form(form) {}

void Progress::Timer1Timer(TObject*)
{
    if (m_form.MediaPlayer1->Mode() == mpPlaying)
        updategauge(m_form.MediaPlayer1, m_form.Gauge1, m_form.Label2);
    planprogress();
}

qint64 gaugesleep(bool playing, int position, int length, int maxvalue)
{
    const qint64 ahead = playing ? gaugestepahead(position, length, maxvalue) : -1;
    // A sixty-fourth of the way and 2 ms for the sound card's clock running fast against the
    // system's, and for the age of the position read.
    return ahead < 0 ? -1 : std::max<qint64>(0, ahead - ahead / 64 - 2);
}

// The ticks of Timer1 change the display only while the device plays, and then only when the
// position reaches the next step of the bar or of the percentage: the timer sleeps until a
// little before that moment, and the tick that comes then finds nothing new or the new figure,
// and plans again. Anything that changes the mode, the file, the length or the position
// elsewhere than playing takes it wakes the timer for its next grid tick. The plan reads the
// device without a command, so the result of the last command stays as it was.
void Progress::planprogress()
{
    TMediaPlayer* player = m_form.MediaPlayer1;
    TTimer* timer = m_form.Timer1;
    if (!m_progressheard) { // before the first tick the timer has never slept
        m_progressheard = true;
        const auto wake = [timer] { timer->wake(); };
        connect(player, &TMediaPlayer::modeChanged, timer, wake);
        connect(player, &TMediaPlayer::fileChanged, timer, wake);
        connect(player, &TMediaPlayer::lengthChanged, timer, wake);
        connect(player, &TMediaPlayer::positionMoved, timer, wake);
    }
    const qint64 ms = gaugesleep(player->PeekMode() == mpPlaying, player->PeekPosition(),
                                 player->PeekLength(), m_form.Gauge1->MaxValue());
    timer->sleep(ms < 0 ? TTimer::kForever : ms);
}
