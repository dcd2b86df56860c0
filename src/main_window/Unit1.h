// State of the main window's unit that lives across events, and its plain routines.
#pragma once

#include <QString>
#include <array>

class TMediaPlayer;
class TPopupMenu;

// Opening media.
extern bool openedok;     // the last chooser flow opened the very file the user chose
extern QString lastext;   // extension of the last file opened as requested, dot included
extern QString lasterror; // the device's error text at the most recent failed open

// Recent media: full paths, oldest first; PopupMenu1's Tag counts the filled slots.
extern std::array<QString, 6> recentpaths;

// Mascot animation.
extern int mascotframe;
extern int mascotstep;

// Opens path in player; shows the error windows itself on failure.
bool tryopen(const QString& path, TMediaPlayer* player);
// Appends path to the recent list kept in menu (its items and Tag) and recentpaths.
void addrecent(const QString& path, TPopupMenu* menu);

// The name part of a path (after its last "/") and that name's extension (from its last ".").
QString filenamepart(const QString& path);
QString extensionof(const QString& path);
// "Bazzo Gorble.wav" beside the executable, or in ../share/gorble-player/ from it.
QString fallbackpath();

// Puts every value above back to its start value (for a fresh run inside one test process).
void resetUnit1();
