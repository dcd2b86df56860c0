// The pose of every frame. The player shows 1..8 once, then loops 9..15..9 back and forth, so
// neighbouring rows differ by small steps, 15 and 9 are turning points, and the crouch alternates
// in the dance rows to make him bounce on every tick.
#include "MascotPose.h"

namespace {

// clang-format off
const MascotPose kPoses[kMascotFrames] = {
    //  hipX crouch tilt turn lean head | left arm/elbow | right arm/elbow | feet
    // 0-3: standing, arms down; the hips turn and the knees start to bend.
    {  0.0,  0.0,   0,   0,  0,   0,     8,   -4,        8,   -4,     -6,  6},
    {  1.2,  0.8,   5,  12, -1,   2,    10,   -6,       10,   -6,     -6,  6},
    {  2.4,  2.2,   9,  24, -3,   3,    12,   -8,       12,   -8,     -7,  7},
    {  3.2,  4.0,  12,  32, -4,   4,    14,  -10,       16,  -12,     -8,  8},
    // 4-8: knees bent; the right arm rises, then the left follows.
    {  2.6,  5.2,   9,  24, -3,   3,    14,  -10,       45,  -35,     -8,  8},
    {  1.8,  5.8,   6,  16, -2,   1,    16,  -12,       80,  -45,     -8,  8},
    {  0.8,  6.0,   3,   8,  0,  -1,    22,  -18,      115,  -35,     -8,  8},
    {  0.0,  6.0,   0,   0,  1,  -3,    55,  -40,      140,  -20,     -8,  8},
    { -0.6,  6.0,  -2,  -6,  2,  -4,    95,  -40,      155,  -10,     -8,  8},
    // 9-15: dancing, one or both arms above the head; bounce on alternate frames.
    { -1.6,  4.0,  -6, -16,  3,  -6,   140,  -15,      160,   -5,     -9,  8},
    { -0.6,  7.0,  -3,  -8,  1,  -3,   150,  -35,      165,   -5,     -9,  8},
    {  0.8,  4.0,   2,   6, -1,   0,   150,  -60,      170,    0,     -8,  8},
    {  2.2,  7.0,   7,  16, -3,   3,   135,  -85,      172,    4,     -8,  9},
    {  3.2,  4.0,  10,  24, -4,   5,   105, -110,      168,    8,     -8,  9},
    {  3.8,  7.0,  12,  30, -5,   6,    70, -120,      160,   10,     -8,  9},
    {  4.0,  4.0,  12,  32, -5,   7,    45, -110,      155,   12,     -8,  9},
};
// clang-format on

} // namespace

const MascotPose& mascotPose(int frame)
{
    return kPoses[frame];
}
