// The parts of a path that the player shows and compares, and where its fallback sound lies.
#pragma once

#include <QString>

// The name part of a path (after its last "/") and that name's extension (from its last ".").
QString filenamepart(const QString& path);
QString extensionof(const QString& path);
// "Bazzo Gorble.wav" beside the executable, or in ../share/gorble-player/ from it.
QString fallbackpath();
