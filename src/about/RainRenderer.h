// Composes the About box's picture: the rain field, every cell a letter on its opaque black
// box, then the glowing message rows drawn transparently on top. Every colour of the picture is
// pure green, so it is composed as one green byte per pixel and widened to RGB only for display.
// The pixels equal what the painter gives when it draws the same characters one by one.
#pragma once

#include "about/GlyphAtlas.h"

#include <QImage>
#include <QRegion>
#include <array>
#include <vector>

class MessageRows;
class RainField;

class RainRenderer {
public:
    // The picture's size: the About box's image (its layout says the same) and every buffer.
    static constexpr int kWidth = 325;
    static constexpr int kHeight = 175;

    explicit RainRenderer(const GlyphAtlas& atlas);

    // Rebuilds the whole picture from the field and the rows; allocates nothing.
    void render(const RainField& field, const MessageRows& rows);

    quint8 level(int x, int y) const { return m_pixels[index(x, y)]; }
    // Writes the picture as RGB(0, level, 0) into an RGB32 image from its top-left corner; what
    // lies outside the image or outside the picture is left alone.
    void widen(QImage& image) const;
    // The same, writing only the pixels that differ from what the image holds. Returns what
    // changed, as one rectangle per band of kBand lines, for a repaint of just that.
    QRegion widenChanges(QImage& image) const;
    static constexpr int kBand = 12;
    QImage image() const;

    // Top-left corner of the character cell of column (or character) c in row r, both 1-based.
    static QPoint cellOrigin(int c, int r) { return {8 * c - 9, 12 * r - 24}; }

private:
    struct Shape {
        QRect box;
        QRect reach;
        const quint8* boxCover = nullptr;
        int outsideBegin = 0;
        int outsideEnd = 0;
        int inkBegin = 0;
        int inkEnd = 0;
    };

    void prepare(const GlyphAtlas& atlas);
    void appendSpots(const std::vector<GlyphAtlas::Spot>& spots, int& begin, int& end);
    void clear();
    void drawField(const RainField& field);
    void drawRows(const MessageRows& rows);
    void drawCell(QPoint at, const Shape& shape, int level);
    void drawGlow(QPoint at, const Shape& shape, int radius, int peak, int base);
    void blendSpots(QPoint at, int begin, int end, int level);
    static bool touchesSurface(QPoint at, const QRect& reach);
    int index(int x, int y) const { return (y + m_marginY) * m_stride + x + m_marginX; }

    // The painter's own blend of a glyph pixel of coverage `cover` in `level` over `dst`: both
    // shares are rounded apart, which is what its text drawing does, to the level.
    static int scaled(int value, int factor)
    {
        const int t = value * factor;
        return (t + (t >> 8) + 0x80) >> 8;
    }
    static quint8 blend(int dst, int level, int cover)
    {
        return static_cast<quint8>(scaled(level, cover) + scaled(dst, 255 - cover));
    }

    std::array<Shape, 256> m_shapes{};
    std::vector<int> m_spotOffset;
    std::vector<quint8> m_spotCover;
    std::vector<std::array<quint8, 256>> m_scaled = std::vector<std::array<quint8, 256>>(256);
    std::vector<quint8> m_pixels;
    int m_marginX = 0;
    int m_marginY = 0;
    int m_stride = 0;
};
