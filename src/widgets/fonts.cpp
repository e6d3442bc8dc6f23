/*
 * Builds a font sized in pixels, not points, hinted as sans-serif.
 */
#include "widgets/fonts.h"

QFont designFont(int pixelSize, bool bold)
{
    QFont font(QStringLiteral("Verdana"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}
