// Names of the pictures compiled into the program (the resource ":/assets/...") and the layout
// of the mascot sheet. The fallback sound is not a resource: it lies beside the executable.
#pragma once

#include <QString>
#include <QStringList>

namespace GorbleAssets {

inline constexpr auto splash = ":/assets/splash.bmp";
inline constexpr auto icon = ":/assets/icon.png";
inline constexpr auto error = ":/assets/error.jpg";
inline constexpr auto criticalTitle = ":/assets/critical_title.jpg";
inline constexpr auto criticalMan = ":/assets/critical_man.jpg";
inline constexpr auto okGlyph = ":/assets/ok_glyph.bmp";
inline constexpr auto mascot = ":/assets/mascot.png";
inline constexpr auto fallbackSoundName = "Bazzo Gorble.wav";

// mascot.png: frames of 77 x 77, four to a row in index order; frame i is at
// ((i % 4) * 77, (i / 4) * 77).
inline constexpr int mascotFrameSize = 77;
inline constexpr int mascotFrameCount = 16;
inline constexpr int mascotColumns = 4;

// Every resource path above, in that order.
QStringList resourcePaths();

} // namespace GorbleAssets
