/*
 * Defines the global window pointer, null until the window is created.
 */
#include "main_window/TForm2.h"

TForm2* Form2 = nullptr;
