/*
 * Keeps the state of the falling letters and draws no pixels itself. Drops light cells on their
 * way down, fading dims them afterwards, and letters change without touching brightness. The
 * random choices come from one shared generator, so the order of loops and calls decides the whole
 * pattern.
 */
#include "about/RainField.h"

#include "about/RainRandom.h"

qint32 RainField::randomLetter()
{
    return static_cast<qint32>(RainRandom::draw(223)) + 32; // 32..254
}

void RainField::seed()
{
    for (int r = 1; r <= kRows; ++r) {
        for (int c = 1; c <= kColumns; ++c) {
            rainletter[c][r] = randomLetter();
            rainbright[c][r] = static_cast<quint8>(RainRandom::draw(255));
        }
    }
}

void RainField::second1()
{
    for (int c = 1; c <= kColumns; ++c) {
        // A column that already has a drop draws nothing, which keeps the draw order stable.
        if (raindrop[c] == 0 && RainRandom::draw(90) > 87)
            raindrop[c] = 1;
    }
}

void RainField::eighthundred()
{
    for (int r = 1; r <= kRows; ++r) {
        for (int c = 1; c <= kColumns; ++c) {
            if (RainRandom::draw(3) == 2)
                rainletter[c][r] = randomLetter();
        }
    }
}

void RainField::rainer()
{
    // Drops move before the fade, so a cell lit on a fading tick ends that tick at 230, not 240.
    advanceDrops();
    fadephase = static_cast<quint8>(fadephase + 1);
    // From its initial 0 the phase runs 1, 2, 1, 2, so the very first tick fades.
    if (fadephase == 3)
        fadephase = 1;
    if (fadephase == 1)
        fade();
}

void RainField::advanceDrops()
{
    for (int c = 1; c <= kColumns; ++c) {
        if (raindrop[c] == 0)
            continue;
        // A drop starts at row 1 without lighting it; it ends one tick after reaching the bottom.
        const int next = raindrop[c] + 1;
        if (next > kRows) {
            raindrop[c] = 0;
            continue;
        }
        raindrop[c] = static_cast<quint8>(next);
        rainbright[c][next] = kDropLevel;
    }
}

void RainField::fade()
{
    for (int r = 1; r <= kRows; ++r) {
        for (int c = 1; c <= kColumns; ++c) {
            quint8& level = rainbright[c][r];
            // Stops at 0, where plain subtraction would wrap a level of 7 to 253. A drop's 240
            // needs 24 fades to go black.
            level = level > 10 ? static_cast<quint8>(level - 10) : 0;
        }
    }
}
