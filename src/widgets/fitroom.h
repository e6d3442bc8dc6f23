#pragma once

#include <QList>

class QAbstractSpinBox;
class QWidget;

// Windows laid out by the pixel keep their places under every style, though
// some styles draw larger indicators, paddings and buttons than others.

// A widget and the width it may take before it reaches the next control.
struct WidgetRoom
{
    QWidget* widget;
    int width;
};

// Shrinks the font of every widget of the group by the same steps, down to
// smallestPixelSize, until each one's size hint fits its room; a group shares
// one size so that its captions still look alike. Returns whether all fit.
bool shrinkToRoom(const QList<WidgetRoom>& group, int smallestPixelSize = 9);

// A spin box whose style's buttons leave no room for its text takes Fusion's
// narrower frame and buttons, which follow the same palette; its font then
// shrinks as shrinkToRoom() does. Returns whether it fits its own width.
bool fitSpinBox(QAbstractSpinBox* box, int smallestPixelSize = 9);
