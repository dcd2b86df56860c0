/*
 * Composes a frame in a buffer of one green byte per pixel, then copies its visible part into an
 * RGB32 image. The constructor turns the atlas into flat tables, so that a frame needs only
 * lookups and blends. Each render clears the surface, stamps the field's letters and blends the
 * glowing rows on top; the widening methods read whatever the last render left. Draws are tested
 * against the surface first, and the hidden margins take what spills over its edge.
 */
#include "about/RainRenderer.h"

#include "about/MessageRows.h"
#include "about/RainField.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

RainRenderer::RainRenderer(const GlyphAtlas& atlas)
{
    // Margins as wide as any glyph's reach: a draw that touches the surface at all then stays
    // inside the buffer, so no pixel needs clipping and the margins are simply never shown.
    const QRect reach = atlas.reach();
    // For a reach of -2 to 9 the margin is 12 + 9 = 21. A draw that just touches the left edge
    // starts at x = -9 and inks no further out than -11.
    m_marginX = reach.width() + std::max(std::abs(reach.left()), std::abs(reach.right()));
    m_marginY = reach.height() + std::max(std::abs(reach.top()), std::abs(reach.bottom()));
    m_stride = kWidth + 2 * m_marginX;
    m_pixels.assign(static_cast<size_t>(m_stride) * static_cast<size_t>(kHeight + 2 * m_marginY),
                    0);
    for (int level = 0; level < 256; ++level) {
        // Over black the second share of the blend is 0, so box pixels need one lookup and no
        // arithmetic: level 240 at cover 128 gives 120.
        for (int cover = 0; cover < 256; ++cover)
            m_scaled[level][cover] = blend(0, level, cover);
    }
    // Must come after the stride is set, because the spot offsets are computed from it.
    prepare(atlas);
}

void RainRenderer::prepare(const GlyphAtlas& atlas)
{
    for (int code = 0; code < 256; ++code) {
        const GlyphAtlas::Glyph& g = atlas.glyph(static_cast<quint8>(code));
        Shape& s = m_shapes[code];
        s.box = g.box;
        s.reach = g.reach;
        // Points into the atlas instead of copying, so the atlas must outlive this renderer and
        // stay unchanged.
        s.boxCover = g.boxCover.data();
        appendSpots(g.outside, s.outsideBegin, s.outsideEnd);
        appendSpots(g.ink, s.inkBegin, s.inkEnd);
    }
}

void RainRenderer::appendSpots(const std::vector<GlyphAtlas::Spot>& spots, int& begin, int& end)
{
    // The range is kept as indices, end exclusive, because the shared vectors still grow for later
    // glyphs and may move their storage.
    begin = static_cast<int>(m_spotOffset.size());
    for (const GlyphAtlas::Spot& spot : spots) {
        m_spotOffset.push_back(spot.dy * m_stride + spot.dx);
        m_spotCover.push_back(spot.cover);
    }
    end = static_cast<int>(m_spotOffset.size());
}

void RainRenderer::render(const RainField& field, const MessageRows& rows)
{
    clear();
    drawField(field);
    drawRows(rows);
}

void RainRenderer::clear()
{
    // Only the visible part is cleared. Leftovers in the margins are never shown, but on the
    // surface old glow would remain wherever no letter box covers it.
    for (int y = 0; y < kHeight; ++y)
        std::memset(&m_pixels[index(0, y)], 0, kWidth);
}

bool RainRenderer::touchesSurface(QPoint at, const QRect& reach)
{
    // The empty test is needed: an empty reach has its right edge one less than its left, and the
    // comparisons alone would accept it in the middle of the surface.
    return at.x() + reach.right() >= 0 && at.x() + reach.left() < kWidth &&
           at.y() + reach.bottom() >= 0 && at.y() + reach.top() < kHeight && !reach.isEmpty();
}

void RainRenderer::drawField(const RainField& field)
{
    for (int r = 1; r <= RainField::kRows; ++r) {
        for (int c = 1; c <= RainField::kColumns; ++c) {
            const QPoint at = cellOrigin(c, r);
            const Shape& shape = m_shapes[static_cast<quint8>(field.rainletter[c][r])];
            // Cells that reach no visible pixel (row 1, columns 42..47) change nothing shown.
            if (touchesSurface(at, shape.reach))
                drawCell(at, shape, field.rainbright[c][r]);
        }
    }
}

// The letter's opaque box turns black and takes the glyph at once; ink beyond the box blends
// over whatever lies there, as it does when the painter draws the box first, then the text.
void RainRenderer::drawCell(QPoint at, const Shape& shape, int level)
{
    const quint8* scale = m_scaled[level].data();
    const quint8* cover = shape.boxCover;
    quint8* line = &m_pixels[index(at.x() + shape.box.left(), at.y() + shape.box.top())];
    const int width = shape.box.width();
    for (int y = 0; y < shape.box.height(); ++y, line += m_stride, cover += width) {
        for (int x = 0; x < width; ++x)
            line[x] = scale[cover[x]];
    }
    if (shape.outsideBegin != shape.outsideEnd)
        blendSpots(at, shape.outsideBegin, shape.outsideEnd, level);
}

void RainRenderer::drawRows(const MessageRows& rows)
{
    for (int r = 1; r <= MessageRows::kRows; ++r) {
        const QByteArray& text = rows.rowtext[r];
        for (int i = 1; i <= text.size(); ++i) {
            // The cast keeps codes above 127 from becoming negative indices where char is signed.
            const quint8 code = static_cast<quint8>(text[i - 1]);
            // Spaces and NULs leave the rain showing through, glow included.
            if (code == ' ' || code == 0)
                continue;
            drawGlow(cellOrigin(i, r), m_shapes[code], rows.rowradius[r], rows.rowpeak[r],
                     rows.rowbase[r]);
        }
    }
}

// Rings from the outside in, each top to bottom and left to right, the centre last.
void RainRenderer::drawGlow(QPoint at, const Shape& shape, int radius, int peak, int base)
{
    // A copy shifts by at most the radius in either direction, so this one test can reject the
    // whole glow.
    if (!touchesSurface(at, shape.reach.adjusted(-radius, -radius, radius, radius)))
        return;
    for (int distance = radius; distance >= 0; --distance) {
        // With radius 2, peak 255 and base 55 the rings get 55, 155 and 255. They are diamonds of
        // 8, 4 and 1 copies, since the steps across and down add up to the distance.
        const int level = MessageRows::glowLevel(radius, peak, base, distance);
        for (int dy = -distance; dy <= distance; ++dy) {
            const int dx = distance - std::abs(dy);
            const QPoint left = at + QPoint(-dx, dy);
            if (touchesSurface(left, shape.reach))
                blendSpots(left, shape.inkBegin, shape.inkEnd, level);
            const QPoint right = at + QPoint(dx, dy);
            // At the top and bottom tips both copies coincide; drawing twice would blend the soft
            // edges twice and make them too strong.
            if (dx != 0 && touchesSurface(right, shape.reach))
                blendSpots(right, shape.inkBegin, shape.inkEnd, level);
        }
    }
}

void RainRenderer::blendSpots(QPoint at, int begin, int end, int level)
{
    quint8* origin = &m_pixels[index(at.x(), at.y())];
    const int* offset = m_spotOffset.data();
    const quint8* cover = m_spotCover.data();
    for (int i = begin; i < end; ++i) {
        quint8& dst = origin[offset[i]];
        // Full cover replaces the old level; partial cover mixes with it, which is why the order
        // of the draws shows in the result.
        dst = blend(dst, level, cover[i]);
    }
}

namespace {
// Packs a level as an opaque RGB32 pixel, so 240 becomes 0xFF00F000. The fixed top byte also lets
// widenChanges compare whole pixels.
quint32 green(quint8 level)
{
    return 0xFF000000u | (static_cast<quint32>(level) << 8);
}
} // namespace

void RainRenderer::widen(QImage& image) const
{
    Q_ASSERT(image.format() == QImage::Format_RGB32);
    const int width = std::min(image.width(), kWidth);
    const int height = std::min(image.height(), kHeight);
    for (int y = 0; y < height; ++y) {
        auto* out = reinterpret_cast<quint32*>(image.scanLine(y));
        const quint8* in = &m_pixels[index(0, y)];
        for (int x = 0; x < width; ++x)
            out[x] = green(in[x]);
    }
}

QRegion RainRenderer::widenChanges(QImage& image) const
{
    Q_ASSERT(image.format() == QImage::Format_RGB32);
    const int width = std::min(image.width(), kWidth);
    const int height = std::min(image.height(), kHeight);
    // Room for (175 + 11) / 12 = 15 bands, the last one 7 lines high. Band edges fall on the cell
    // rows, so band 0 is row 2 of the field.
    QRect rects[(kHeight + kBand - 1) / kBand];
    int count = 0;
    for (int top = 0; top < height; top += kBand) {
        // These start values cross over, so a band without a changed pixel keeps right below left
        // and adds no rectangle.
        int left = width;
        int right = -1;
        for (int y = top; y < std::min(top + kBand, height); ++y) {
            auto* out = reinterpret_cast<quint32*>(image.scanLine(y));
            const quint8* in = &m_pixels[index(0, y)];
            for (int x = 0; x < width; ++x) {
                const quint32 pixel = green(in[x]);
                if (out[x] == pixel)
                    continue;
                out[x] = pixel;
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
        if (right >= left)
            rects[count++] = QRect(left, top, right - left + 1, std::min(kBand, height - top));
    }
    QRegion changed;
    // The rectangles are already in order from top to bottom and do not overlap, as setRects
    // requires. A count of 0 gives an empty region.
    changed.setRects(rects, count);
    return changed;
}

QImage RainRenderer::image() const
{
    // The new image holds undefined pixels, so it needs the full widen, which writes every one of
    // them because the sizes match.
    QImage result(kWidth, kHeight, QImage::Format_RGB32);
    widen(result);
    return result;
}
