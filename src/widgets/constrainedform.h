#pragma once

#include <QDialog>
#include <QRect>

// Optional least and greatest position and size of a window. A limit counts only
// when it is above 0; nothing checks that a least value is below its greatest.
struct TFormConstraints
{
    int MaxHeight = 0;
    int MaxLeft = 0;
    int MaxWidth = 0;
    int MaxTop = 0;
    int MinHeight = 0;
    int MinLeft = 0;
    int MinWidth = 0;
    int MinTop = 0;
};

// The rectangle within the limits: each value raised to its least, then cut to its
// greatest (so the greatest wins when they cross); the right and bottom edges are
// not limited.
QRect clampBounds(const TFormConstraints& limits, int ALeft, int ATop, int AWidth, int AHeight);

// A dialog whose position and size stay within its Constraints(), whether the
// program or the user moves or resizes it. Position and size are those of the
// client area, as geometry() gives them. Changing a limit does not move or
// resize the window; the limit applies from the window's next change of bounds.
class TConstrainedForm : public QDialog
{
    Q_OBJECT

public:
    explicit TConstrainedForm(QWidget* parent = nullptr);

    TFormConstraints& Constraints() { return m_constraints; }
    const TFormConstraints& Constraints() const { return m_constraints; }

    // Clamps the rectangle to the limits and applies it.
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);

    // Qt's ways of placing the window, each through SetBounds. move() places the
    // window frame, as QWidget::move does.
    void setGeometry(int x, int y, int w, int h);
    void setGeometry(const QRect& rect);
    void resize(int w, int h);
    void resize(const QSize& size);
    void move(int x, int y);
    void move(const QPoint& pos);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    // Keeps Qt's own least and greatest size, which bound the user's resizing,
    // in step with the size limits.
    void syncSizeLimits();
    // Brings back within the limits a change of bounds that did not pass SetBounds.
    void enforceLimits();

    TFormConstraints m_constraints;
    QSize m_qtMinimum{0, 0};
    QSize m_qtMaximum{QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    bool m_applying = false;
};
