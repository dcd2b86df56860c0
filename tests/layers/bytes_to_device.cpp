// Compiled as part of the readers of file bytes: must fail, they know nothing of the device.
#include "media/bytes/MediaProbe.h"
#include "media/device/MciDevice.h"
