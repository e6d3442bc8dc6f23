#pragma once

#include <QFont>

// The windows' type: Verdana at a size in device-independent pixels; where
// Verdana is missing the system substitutes a similar sans-serif face.
QFont designFont(int pixelSize, bool bold = false);
