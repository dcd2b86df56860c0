/*
 * Defines the global window pointer, null until something assigns it.
 */
#include "main_window/TForm4.h"

TForm4* Form4 = nullptr;
