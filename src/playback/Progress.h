// The progress display: the bar and the percentage label follow the open device's position.
// Its arithmetic turns a device's position and length, in whatever unit the device chose, into
// the bar's value and the label's percentage, and tells how far playing goes before either of
// them changes.
#pragma once

#include "toolkit/Types.h"

#include <QObject>
#include <QtGlobal>

class TForm1;
class TGauge;
class TLabel;
class TMediaPlayer;

// position / length of the bar's maximum, truncated toward zero; 0 for an empty medium.
int gaugeprogress(int position, int length, int maxvalue);
// position / length in whole percent, truncated toward zero; 0 for an empty medium.
qint64 gaugepercent(int position, int length);
// How far the position moves from here before the bar's value or the percentage shows
// something else, or the end of the medium comes (its mode changes there), whichever is
// first: at least 1. -1 when nothing ahead can change them (an empty medium).
qint64 gaugestepahead(int position, int length, int maxvalue);
// How long the progress timer may sleep from here: until a little before the display can next
// change while the device plays (early is harmless, late is not), -1 for until it is woken
// (a device that does not play, an empty medium).
qint64 gaugesleep(bool playing, int position, int length, int maxvalue);

// The main window's progress display, driven by its Timer1.
class Progress : public QObject {
    Q_OBJECT

public:
    explicit Progress(TForm1& form);

    void updategauge(TMediaPlayer* player, TGauge* gauge, TLabel* label);
    Q_INVOKABLE void Timer1Timer(TObject* Sender);
    // Lets Timer1 sleep until the display can next change.
    void planprogress();

private:
    TForm1& m_form;
    bool m_progressheard = false; // planprogress follows the device's changes
};
