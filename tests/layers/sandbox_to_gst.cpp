// Compiled as part of the decoder's sandbox: must fail, it knows no GStreamer.
#include "media/sandbox/DecoderSandbox.h"

#include <gst/gst.h>
