#pragma once

#include <QColor>
#include <QPalette>
#include <QWidget>

// The filled, outlined rectangles of the windows that are laid out by the
// pixel, painted directly rather than through a style sheet, which would cost
// every window its style-sheet machinery.

// A rectangle filled with one colour and outlined inside its edges, its
// corners square or rounded. A fixed fill gives the rectangle, and the
// controls on it, text colours that stand out on it; a fill taken from the
// palette follows the desktop's colours, and so does its text.
class TRectangle : public QWidget
{
    Q_OBJECT

public:
    TRectangle(const QColor& fill, const QColor& outline, int outlineWidth,
               QWidget* parent = nullptr);
    TRectangle(QPalette::ColorRole fill, const QColor& outline, int outlineWidth,
               QWidget* parent = nullptr);

    void setCornerRadius(qreal radius);

    // The colour the rectangle is filled with now.
    QColor fill() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    QColor m_fill; // invalid when the palette gives the fill
    QPalette::ColorRole m_fillRole = QPalette::Window;
    QColor m_outline;
    int m_outlineWidth;
    qreal m_cornerRadius = 0;
};
