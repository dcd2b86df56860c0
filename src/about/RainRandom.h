// The program's one pseudo-random generator: a 32-bit linear congruential generator that starts
// at state 0 and is never seeded, so the About box's field comes out the same at every start.
// The About box is its only user; the state is program-wide like the field it feeds.
#pragma once

#include <QtGlobal>

class RainRandom {
public:
    // A uniform integer in 0..n-1: advance the state, then keep the upper 32 bits of state * n.
    static quint32 draw(quint32 n);

    static quint32 state() { return s_state; }
    // Tests start each case from a known state; the program itself never calls this.
    static void resetForTests(quint32 state = 0) { s_state = state; }

    static constexpr quint32 kMultiplier = 134775813u;

private:
    static inline quint32 s_state = 0;
};
