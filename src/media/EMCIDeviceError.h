// Raised by the player's device operations: "No MCI device open" when an operation needs an
// open device and there is none, and the failure's text when an open fails.
#pragma once

#include "toolkit/Exception.h"

class EMCIDeviceError : public Exception {
public:
    using Exception::Exception;
};
