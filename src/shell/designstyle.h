#pragma once

#include "common/fonts.h"

#include <QColor>
#include <QFont>
#include <QWidget>

// Pieces shared by the windows that are laid out by the pixel: their font and
// their filled, outlined rectangles, painted directly rather than through a
// style sheet, which would cost every window its style-sheet machinery.

// A rectangle filled with one colour and outlined inside its edges, its
// corners square or rounded.
class TRectangle : public QWidget
{
    Q_OBJECT

public:
    TRectangle(const QColor& fill, const QColor& outline, int outlineWidth,
               QWidget* parent = nullptr);

    void setCornerRadius(qreal radius);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_fill;
    QColor m_outline;
    int m_outlineWidth;
    qreal m_cornerRadius = 0;
};

// The top-left corner that puts a window of the given size in the middle of
// its parent window; each half size is a whole number, its fraction dropped.
// The window's own position when it has no parent.
QPoint centredOnParent(const QWidget* window, const QSize& size);
