#pragma once

#include <QPoint>
#include <QSize>

class QWidget;

// The top-left corner that puts a window of the given size in the middle of
// its parent window; each half size is a whole number, its fraction dropped.
// The window's own position when it has no parent.
QPoint centredOnParent(const QWidget* window, const QSize& size);
