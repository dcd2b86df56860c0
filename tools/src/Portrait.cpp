#include "Portrait.h"
