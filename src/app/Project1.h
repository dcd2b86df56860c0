// The program entry: creates the application and its windows and runs the event loop.
#pragma once

#include <functional>

// Creates the seven windows, hidden, in the program's order; the first is the main window.
void createforms();
// Steps 2 and 3 of the entry, once the application object exists: the application's title and
// the seven windows.
void startprogram();

// What the desktop adds around the program's start: a file named on the command line, the
// media-key service. Without them the program starts exactly as before.
struct StartHooks {
    // Runs once the application object exists; true when a running player took over the
    // work, so that this one ends at once with status 0.
    std::function<bool()> handedover;
    // Runs once the seven windows exist, before the run loop.
    std::function<void()> formscreated;
};

int Project1(int argc, char** argv, const StartHooks& hooks = {});
