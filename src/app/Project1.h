// The program entry: creates the application and its windows and runs the event loop.
#pragma once

// Makes the program's own component classes known to the layout loader.
void registerprogramclasses();
// Creates the seven windows, hidden, in the program's order; the first is the main window.
void createforms();
// Steps 2 and 3 of the entry, once the application object exists: the application's title and
// the seven windows.
void startprogram();
int Project1(int argc, char** argv);
