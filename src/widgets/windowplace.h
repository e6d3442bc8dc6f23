#pragma once

#include <QPoint>
#include <QSize>

class QWidget;

// The top-left corner that puts a window of the given size in the middle of
// its parent window; each half size is a whole number, its fraction dropped.
// The window's own position when it has no parent.
QPoint centredOnParent(const QWidget* window, const QSize& size);

// The size, no larger than the room for windows on the screen the window
// shows on (its parent's, when it has one): a size read from the settings
// file may be anything.
QSize sizeOnScreen(const QWidget* window, const QSize& size);

// The top-left corner nearest to topLeft that keeps a window of the given
// size, title bar and borders included, within that room; the room's top-left
// corner when the window is larger than the room.
QPoint placeOnScreen(const QWidget* window, const QPoint& topLeft, const QSize& size);
