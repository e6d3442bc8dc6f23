#pragma once

// clearUpperVectorHalves() lives with the program's other vector code.
#include "common/simd.h"
