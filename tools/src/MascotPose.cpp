#include "MascotPose.h"
