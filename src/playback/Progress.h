// The progress display's arithmetic: a device's position and length, in whatever unit the
// device chose, turned into the bar's value and the label's percentage.
#pragma once

#include <QtGlobal>

// position / length of the bar's maximum, truncated toward zero; 0 for an empty medium.
int gaugeprogress(int position, int length, int maxvalue);
// position / length in whole percent, truncated toward zero; 0 for an empty medium.
qint64 gaugepercent(int position, int length);
