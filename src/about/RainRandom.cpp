#include "about/RainRandom.h"

quint32 RainRandom::draw(quint32 n)
{
    s_state = s_state * kMultiplier + 1u; // wraps modulo 2^32 by unsigned arithmetic
    return static_cast<quint32>((static_cast<quint64>(s_state) * n) >> 32);
}
