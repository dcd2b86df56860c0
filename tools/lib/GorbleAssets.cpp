/*
 * Builds a fresh list of the seven picture paths on each call; the fallback sound's name stays
 * out.
 */
#include "GorbleAssets.h"

namespace GorbleAssets {

QStringList resourcePaths()
{
    return {QString::fromLatin1(splash),      QString::fromLatin1(icon),
            QString::fromLatin1(error),       QString::fromLatin1(criticalTitle),
            QString::fromLatin1(criticalMan), QString::fromLatin1(okGlyph),
            QString::fromLatin1(mascot)};
}

} // namespace GorbleAssets
