// The main window's behaviours: the objects of playback/ and mascot/ that the program's start
// makes for the main window, before its layout loads, and lends it their handlers, so that the
// layout's handler names (Timer1Timer, mp, CLICKrecent, Song1Click ... Timer3Timer,
// CLICKgorble) bind to them as to the window's own.
#pragma once

class Mascot;
class Opening;
class PlayerButtons;
class Progress;
class RecentList;
class TForm1;

// The parts of one main window; each belongs to the window and goes with it.
struct MainWindowParts {
    Progress* progress = nullptr;
    Opening* opening = nullptr;
    RecentList* recent = nullptr;
    PlayerButtons* buttons = nullptr;
    Mascot* mascot = nullptr;
};

// Makes the parts for form (constructed, its layout not yet loaded) and lends it their handlers.
MainWindowParts bindmainwindow(TForm1* form);
// The parts that bindmainwindow made for form.
MainWindowParts partsof(const TForm1* form);
