// The file that the desktop hands the player: a path or a file URI, as file managers pass them.
#pragma once

#include <QString>
#include <QStringList>

namespace desktop {

// A local path from a path or a "file:" URI, made absolute against the current folder; empty
// for a URI of another scheme ("http://...") or for an empty text.
QString localPath(const QString& pathOrUri);

// The file named on the command line: the first argument after the program's name (Qt has
// already taken its own options out), as a local path. An argument that is a URI of another
// scheme stays as it is, so that opening it fails as a chosen file that cannot be opened
// does. Empty when there is no argument; arguments after the first are ignored.
QString fileArgument(const QStringList& arguments);

} // namespace desktop
