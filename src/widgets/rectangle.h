#pragma once

#include <QColor>
#include <QWidget>

// The filled, outlined rectangles of the windows that are laid out by the
// pixel, painted directly rather than through a style sheet, which would cost
// every window its style-sheet machinery.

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
