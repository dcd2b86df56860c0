// Compiled as part of the decoder's sandbox: must fail, it knows only the kernel.
#include "media/sandbox/DecoderSandbox.h"

#include "media/base/MciResults.h"
