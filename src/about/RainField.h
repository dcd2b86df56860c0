// The falling-letters field behind the About box's credits: one letter and one green level per
// cell, one drop position per column. Arrays are 1-based, column first, then row; index 0 is
// unused so that loops and tests read like the field's own numbering.
#pragma once

#include <QtGlobal>

class RainField {
public:
    static constexpr int kColumns = 47;
    static constexpr int kRows = 16;
    static constexpr quint8 kDropLevel = 240;

    // Creation: row outer, column inner, letter then brightness (1504 draws).
    void seed();
    // Every 100 ms: a column without a drop starts one with a chance of 2 in 90.
    void second1();
    // Every 400 ms: each cell changes its letter with a chance of 1 in 3.
    void eighthundred();
    // Every 60 ms: drops move one row down, then every other tick the whole field fades.
    void rainer();

    qint32 rainletter[kColumns + 1][kRows + 1] = {};
    quint8 rainbright[kColumns + 1][kRows + 1] = {};
    quint8 raindrop[kColumns + 1] = {};
    quint8 fadephase = 0;

private:
    static qint32 randomLetter();
    void advanceDrops();
    void fade();
};
