// Registration of the toolkit's component classes with the form loader, and the font helper
// that maps a layout's font to this system's stand-in.
#pragma once

#include <QFont>
#include <QString>

namespace tk {
void registerToolkitClasses();
// Height as layouts give it: negative is the character height in pixels.
QFont makeFont(const QString& name, int height, bool bold, bool italic);
} // namespace tk
