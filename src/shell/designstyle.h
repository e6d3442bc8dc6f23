#pragma once

#include "common/fonts.h"

#include <QColor>
#include <QFont>
#include <QWidget>

// Pieces shared by the notice and the About window, which are laid out by the
// pixel: their font and their filled, outlined rectangles.

// A rectangle filled with one colour and outlined inside its edges.
class TRectangle : public QWidget
{
    Q_OBJECT

public:
    TRectangle(const QColor& fill, const QColor& outline, int outlineWidth,
               QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_fill;
    QColor m_outline;
    int m_outlineWidth;
};

// The top-left corner that puts a window of the given size in the middle of
// its parent window; each half size is a whole number, its fraction dropped.
// The window's own position when it has no parent.
QPoint centredOnParent(const QWidget* window, const QSize& size);
