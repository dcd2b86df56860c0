// Drawing of the player bar's buttons: raised or sunken faces, the glyphs in their three looks,
// and the focus rectangle. Free functions over a QPainter, apart from the widget's state.
#pragma once

#include <QColor>
#include <QPainter>
#include <QRect>

namespace playerbar {

enum class GlyphLook { Plain, Coloured, Disabled };

void paintButtonFace(QPainter& painter, const QRect& button, bool down);
// The glyph of button value `type`, centred, one pixel right and down while held.
void paintGlyph(QPainter& painter, const QRect& button, int type, GlyphLook look, bool down);
// A dotted rectangle 3 pixels inside the button.
void paintFocus(QPainter& painter, const QRect& button);

QColor glyphColour(int type, GlyphLook look);

} // namespace playerbar
