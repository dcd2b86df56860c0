// The program entry: creates the application and its windows and runs the event loop.
#pragma once

// Makes the program's own component classes known to the layout loader.
void registerprogramclasses();
// Creates the seven windows, hidden, in the program's order; the first is the main window.
void createforms();
int Project1(int argc, char** argv);
