// The enabled-button sets the program assigns to the player bar (bit n for button value n).
#pragma once

#include "media/TMediaPlayer.h"

#include <initializer_list>

constexpr int buttonset(std::initializer_list<TMPBtnType> buttons)
{
    int set = 0;
    for (TMPBtnType b : buttons)
        set |= 1 << b;
    return set;
}

constexpr int afterstartup = buttonset({btRecord, btEject});              // 384
constexpr int afteropen = buttonset({btPlay, btRecord, btEject});         // 385
constexpr int afterplay = buttonset({btStop, btRecord, btEject});         // 388
constexpr int afterstop = buttonset({btPlay, btBack, btRecord, btEject}); // 449
