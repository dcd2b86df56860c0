// A drawing surface over a bitmap: brush, font colour, fills, text and pictures.
#pragma once

#include "Types.h"

#include <QFont>
#include <QImage>

class TCanvas {
public:
    explicit TCanvas(QImage* bitmap) : m_bitmap(bitmap) {}

    enum TBrushStyle { bsSolid, bsClear };

    TColor BrushColor = tk::clWhite;
    TBrushStyle BrushStyle = bsSolid;
    TColor FontColor = tk::clWindowText;
    QFont Font;

    // Fills left..right-1, top..bottom-1 with the brush.
    void FillRect(int left, int top, int right, int bottom);
    // Text with its cell's top-left corner at (x, y); a solid brush boxes it opaquely.
    void TextOut(int x, int y, const QString& text);
    void Draw(int x, int y, const QImage& picture);
    QImage* bitmap() const { return m_bitmap; }

private:
    QImage* m_bitmap;
};
