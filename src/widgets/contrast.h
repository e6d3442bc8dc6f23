#pragma once

#include <QColor>

class QWidget;

// Readability of text on a fill, measured as the Web Content Accessibility
// Guidelines measure it: relative luminance from linearised sRGB, and the
// ratio (lighter + 0.05) / (darker + 0.05), from 1 to 21.

// The smallest ratio at which body text counts as readable.
inline constexpr double kReadableContrast = 4.5;

double relativeLuminance(const QColor& colour);
double contrastRatio(const QColor& a, const QColor& b);

// Black or white, whichever stands out more on fill.
QColor readableTextOn(const QColor& fill);

// The colour disabled text takes on fill: text drawn toward the fill, far
// enough to look disabled, not so far that it cannot be read.
QColor disabledTextOn(const QColor& fill);

// Gives widget, and the controls on it, text and link colours that stand out
// on a fill that does not change with the desktop's colours. Windows that the
// widget opens, such as a calendar pop-up, keep the desktop's colours.
void setTextColoursForFill(QWidget* widget, const QColor& fill);

// The same for a caption on such a fill, a label, check box or radio button,
// whose text some styles draw in the text or button-text colour.
void setCaptionColoursForFill(QWidget* caption, const QColor& fill);
