// Compiled as part of the decoder's sandbox: must fail, it knows no Qt.
#include "media/sandbox/DecoderSandbox.h"

#include <QString>
