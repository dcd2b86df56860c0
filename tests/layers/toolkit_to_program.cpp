// Compiled as part of the toolkit layer: must fail, the toolkit cannot see the program.
#include "toolkit/TForm.h"
#include "main_window/TForm1.h"
