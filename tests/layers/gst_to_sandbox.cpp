// Compiled as part of the player's GStreamer room: must fail, only the decoder enters the
// sandbox.
#include "media/gst/GstSetup.h"

#include "media/sandbox/DecoderSandbox.h"
