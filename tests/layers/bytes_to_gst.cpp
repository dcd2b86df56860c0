// Compiled as part of the readers of file bytes: must fail, they never see GStreamer.
#include "media/bytes/WavHeader.h"

#include <gst/gst.h>
