#pragma once

#include <QImage>

// The product picture of the About window, 400 × 354: a magnifier over a
// stack of posts under the product name. Drawn here, so it needs no file.
QImage productPicture();
