#include "about/GlyphAtlas.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

namespace {
constexpr int kCellWidth = 8;
constexpr int kCellHeight = 12;
constexpr int kFrameWidth = kCellWidth + 2 * GlyphAtlas::kFramePad;
constexpr int kFrameHeight = kCellHeight + 2 * GlyphAtlas::kFramePad;

// Windows-1252 for 0x80..0x9F. Its five unassigned codes keep their own code point, as the
// system's conversion does; the font then shows whatever it has for them.
constexpr char16_t kWindows1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Paints one character with its cell's top-left corner at the frame's pad.
QImage paintFrame(const QFont& font, int baseline, quint8 code, bool opaque)
{
    QImage frame(kFrameWidth, kFrameHeight, QImage::Format_RGB32);
    // Opaque capture: blue ground, red box, green ink, so box and ground can be told apart.
    frame.fill(opaque ? QColor(0, 0, 255) : QColor(0, 0, 0));
    QPainter p(&frame);
    p.setFont(font);
    p.setBackgroundMode(opaque ? Qt::OpaqueMode : Qt::TransparentMode);
    p.setBackground(QColor(255, 0, 0));
    p.setPen(QColor(0, 255, 0));
    p.drawText(QPoint(GlyphAtlas::kFramePad, GlyphAtlas::kFramePad + baseline),
               GlyphAtlas::textFor(code));
    return frame;
}

QRect boxOf(const QImage& opaqueFrame)
{
    QRect box;
    for (int y = 0; y < opaqueFrame.height(); ++y) {
        for (int x = 0; x < opaqueFrame.width(); ++x) {
            if (qRed(opaqueFrame.pixel(x, y)) > 0)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box.translated(-GlyphAtlas::kFramePad, -GlyphAtlas::kFramePad);
}
} // namespace

QFont GlyphAtlas::rainFont()
{
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setStyleHint(QFont::TypeWriter);
    // 10 pixels: the text cell that a draw paints opaque is then 12 lines tall, the row pitch,
    // so the next row's box does not cover a cell's bottom line (the underscore, the foot of
    // "|"); at 11 pixels it is 13 lines. Bold, as the regular strokes come out pale and thin
    // at this size.
    font.setPixelSize(10);
    font.setBold(true);
    // Grey antialiasing only: every pixel carries one coverage value, whatever the screen.
    font.setStyleStrategy(QFont::NoSubpixelAntialias);
    return font;
}

QChar GlyphAtlas::unicodeFor(quint8 code)
{
    if (code >= 0x80 && code <= 0x9F)
        return QChar(kWindows1252[code - 0x80]);
    return QChar(code);
}

GlyphAtlas::GlyphAtlas(const QFont& font) : m_baseline(QFontMetrics(font).ascent())
{
    for (int code = 1; code < 256; ++code) {
        capture(static_cast<quint8>(code), font);
        m_reach |= m_glyphs[code].reach;
    }
}

void GlyphAtlas::capture(quint8 code, const QFont& font)
{
    Glyph& g = m_glyphs[code];
    g.box = boxOf(paintFrame(font, m_baseline, code, true));
    const QImage ink = paintFrame(font, m_baseline, code, false);
    g.boxCover.assign(static_cast<size_t>(g.box.width()) * static_cast<size_t>(g.box.height()), 0);
    g.reach = g.box;
    for (int y = 0; y < kFrameHeight; ++y) {
        for (int x = 0; x < kFrameWidth; ++x) {
            const int cover = qGreen(ink.pixel(x, y));
            const int dx = x - kFramePad;
            const int dy = y - kFramePad;
            if (g.box.contains(dx, dy))
                g.boxCover[(dy - g.box.top()) * g.box.width() + dx - g.box.left()] = cover;
            if (cover == 0)
                continue;
            const Spot spot{dx, dy, static_cast<quint8>(cover)};
            g.ink.push_back(spot);
            if (!g.box.contains(dx, dy))
                g.outside.push_back(spot);
            g.reach |= QRect(dx, dy, 1, 1);
        }
    }
}
