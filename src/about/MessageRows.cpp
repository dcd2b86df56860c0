#include "about/MessageRows.h"

void MessageRows::blank()
{
    for (int r = 1; r <= kRows; ++r) {
        rowtext[r] = QByteArray(kBlankLength, ' ');
        rowpeak[r] = 255;
        rowbase[r] = 1;
        rowradius[r] = 1;
    }
}

int MessageRows::glowLevel(int radius, int peak, int base, int distance)
{
    if (radius == 0)
        return peak;
    // Double precision, fraction first: a peak of 200 over a base of 51 gives 125.5 -> 125 on
    // the middle ring of radius 2, and a peak below the base gives a glow brighter outside.
    const double share = static_cast<double>(radius - distance) / radius;
    return static_cast<int>(share * (peak - base) + base);
}
