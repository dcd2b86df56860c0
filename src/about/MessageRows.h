// The sixteen text rows that glow over the rain: each row's 8-bit text and the green levels and
// radius of its glow. Row r lies over field row r, character i over column i. 1-based.
#pragma once

#include <QByteArray>
#include <QtGlobal>

class MessageRows {
public:
    static constexpr int kRows = 16;
    static constexpr int kBlankLength = 55;

    MessageRows() { blank(); }

    // Every row back to 55 spaces, peak 255, base 1, radius 1: nothing shows.
    void blank();

    // The green level of a glow ring at distance d from the centre: the base on the outermost
    // ring, the peak at the centre, linear in between and truncated toward zero.
    static int glowLevel(int radius, int peak, int base, int distance);

    QByteArray rowtext[kRows + 1];
    quint8 rowpeak[kRows + 1] = {};
    quint8 rowbase[kRows + 1] = {};
    quint8 rowradius[kRows + 1] = {};
};
