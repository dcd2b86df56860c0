// The matrix of a QuickTime movie's picture track, as a phone or a camera writes it: the track
// header ('tkhd') of every track with a picture size says how the picture is to be turned or
// mirrored when it is shown. The first four of its nine numbers, a b c d, take part here (16.16
// fixed point, each -1, 0 or 1): 0 1 -1 0 is a phone held upright (a quarter turn clockwise),
// -1 0 0 -1 a half turn, 0 -1 1 0 three quarters, -1 0 0 1 a mirror image left to right.
#pragma once

#include <QString>

namespace movies {

struct Matrix {
    int a = 1;
    int b = 0;
    int c = 0;
    int d = 1;
};

// Writes the matrix into the header of each picture track of the file; false when the file
// has none or could not be rewritten.
bool setPictureMatrix(const QString& path, Matrix matrix);

} // namespace movies
