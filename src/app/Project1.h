// The program entry: creates the application and its windows and runs the event loop.
#pragma once

int Project1(int argc, char** argv);
