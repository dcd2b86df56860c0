// The parts of bench-about. Each prints its figures; none judges them.
#pragma once

// Frame medians of the fast renderer and of plain text draws, credits on screen.
void benchFrames();
// Share of one core that the About box with its five timers takes in a real event loop, hidden
// and then open, over `seconds` each.
void benchCpuShare(int seconds);
