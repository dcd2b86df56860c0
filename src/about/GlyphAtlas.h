// The rain's letters as coverage masks, rendered once from the font so that every frame can be
// composed from bytes instead of text draws. Each code also records the opaque background box
// that the text draw paints under the glyph, exactly as the painter paints it for this font.
#pragma once

#include <QFont>
#include <QRect>
#include <QString>
#include <vector>

class GlyphAtlas {
public:
    // One pixel of a glyph, relative to its cell's top-left corner; cover 1..255.
    struct Spot {
        int dx = 0;
        int dy = 0;
        quint8 cover = 0;
    };

    struct Glyph {
        QRect box;                    // opaque background box; empty for zero-width characters
        QRect reach;                  // box and ink together: what a draw can touch
        std::vector<quint8> boxCover; // coverage at every box pixel, row by row
        std::vector<Spot> outside;    // ink that falls outside the box
        std::vector<Spot> ink;        // every inked pixel, for the transparent draws
    };

    explicit GlyphAtlas(const QFont& font = rainFont());

    const Glyph& glyph(quint8 code) const { return m_glyphs[code]; }
    // Distance from a cell's top edge to the text baseline.
    int baseline() const { return m_baseline; }
    // Union of every glyph's reach: how far any draw can spill out of its cell.
    QRect reach() const { return m_reach; }

    // The rain's font: a monospace face whose text cell fits the 8 x 12 pitch of the rain.
    static QFont rainFont();
    // The character that an 8-bit code shows: Latin-1, with 128..159 read as Windows-1252.
    static QChar unicodeFor(quint8 code);
    static QString textFor(quint8 code) { return QString(unicodeFor(code)); }

    static constexpr int kFramePad = 12; // room around the cell when capturing a glyph

private:
    void capture(quint8 code, const QFont& font);

    std::vector<Glyph> m_glyphs = std::vector<Glyph>(256);
    int m_baseline = 0;
    QRect m_reach;
};
