// A drawing surface over a bitmap: a brush for fills, and pictures drawn onto it.
#pragma once

#include "Types.h"

#include <QImage>

class TCanvas {
public:
    explicit TCanvas(QImage* bitmap) : m_bitmap(bitmap) {}

    enum TBrushStyle { bsSolid, bsClear };

    TColor BrushColor = tk::clWhite;
    TBrushStyle BrushStyle = bsSolid;

    // Fills left..right-1, top..bottom-1 with the brush.
    void FillRect(int left, int top, int right, int bottom);
    void Draw(int x, int y, const QImage& picture);
    // The part `source` of picture, its top-left corner at (x, y).
    void Draw(int x, int y, const QImage& picture, const QRect& source);

private:
    QImage* m_bitmap;
};
