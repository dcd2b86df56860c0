// Compiled as part of the toolkit layer: must fail, the toolkit cannot see the program.
#include "main_window/TForm1.h"
#include "toolkit/TForm.h"
