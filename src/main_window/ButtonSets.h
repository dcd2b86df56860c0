// The enabled-button sets the program assigns to the player bar (as the layout writes them).
#pragma once

#include "media/TMediaPlayer.h"

constexpr ButtonSet afterstartup{btRecord, btEject};              // 384
constexpr ButtonSet afteropen{btPlay, btRecord, btEject};         // 385
constexpr ButtonSet afterplay{btStop, btRecord, btEject};         // 388
constexpr ButtonSet afterstop{btPlay, btBack, btRecord, btEject}; // 449
