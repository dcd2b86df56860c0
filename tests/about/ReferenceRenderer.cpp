/*
 * Paints one picture in two passes: the rain grid first, each character on an opaque black box,
 * then the message rows over it with a transparent background. Both passes take cell positions
 * from RainRenderer and characters from GlyphAtlas, so the two renderers share geometry and font.
 * The order matters, because a rain box drawn later would wipe out the message text.
 */
#include "ReferenceRenderer.h"

#include "about/GlyphAtlas.h"
#include "about/MessageRows.h"
#include "about/RainField.h"
#include "about/RainRenderer.h"

#include <QFontMetrics>
#include <QPainter>
#include <cstdlib>

namespace {
void drawChar(QPainter& p, int baseline, QPoint cell, quint8 code, int level)
{
    p.setPen(QColor(0, level, 0));
    p.drawText(cell + QPoint(0, baseline), GlyphAtlas::textFor(code));
}

void drawField(QPainter& p, int baseline, const RainField& field)
{
    // Every cell sits on an opaque black box.
    p.setBackgroundMode(Qt::OpaqueMode);
    p.setBackground(Qt::black);
    for (int r = 1; r <= RainField::kRows; ++r) {
        for (int c = 1; c <= RainField::kColumns; ++c) {
            drawChar(p, baseline, RainRenderer::cellOrigin(c, r),
                     static_cast<quint8>(field.rainletter[c][r]), field.rainbright[c][r]);
        }
    }
}

void drawGlow(QPainter& p, int baseline, QPoint cell, quint8 code, int R, int P, int B)
{
    // Rings go from the outside in, so brighter or dimmer inner copies end on top. With R = 2 the
    // passes draw the 8 offsets at distance 2, then the 4 at distance 1, then the centre.
    for (int k = 0; k <= R; ++k) {
        for (int dy = -R; dy <= R; ++dy) {
            for (int dx = -R; dx <= R; ++dx) {
                const int d = std::abs(dx) + std::abs(dy);
                if (d == R - k)
                    drawChar(p, baseline, cell + QPoint(dx, dy), code,
                             MessageRows::glowLevel(R, P, B, d));
            }
        }
    }
}

void drawRows(QPainter& p, int baseline, const MessageRows& rows)
{
    p.setBackgroundMode(Qt::TransparentMode);
    for (int r = 1; r <= MessageRows::kRows; ++r) {
        const QByteArray& text = rows.rowtext[r];
        for (int i = 1; i <= text.size(); ++i) {
            const auto code = static_cast<quint8>(text[i - 1]);
            if (code != ' ' && code != 0)
                drawGlow(p, baseline, RainRenderer::cellOrigin(i, r), code, rows.rowradius[r],
                         rows.rowpeak[r], rows.rowbase[r]);
        }
    }
}
} // namespace

QImage ReferenceRenderer::render(const RainField& field, const MessageRows& rows)
{
    // QImage leaves its pixels uninitialised, so the black fill has to come before the text.
    QImage image(RainRenderer::kWidth, RainRenderer::kHeight, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(QRect(0, 0, 326, 176), Qt::black);
    const QFont font = GlyphAtlas::rainFont();
    p.setFont(font);
    const int baseline = QFontMetrics(font).ascent();
    drawField(p, baseline, field);
    drawRows(p, baseline, rows);
    return image;
}
