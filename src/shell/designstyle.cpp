/*
 * Paints flat outlined rectangles and works out centred window positions.
 */
#include "shell/designstyle.h"

#include <QPainter>

TRectangle::TRectangle(const QColor& fill, const QColor& outline, int outlineWidth, QWidget* parent)
    : QWidget(parent), m_fill(fill), m_outline(outline), m_outlineWidth(outlineWidth)
{
    // paintEvent covers the whole widget, so Qt needn't erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TRectangle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_outline);
    // Painted over the outline colour: 100 by 40 with outline 2 leaves 96 by 36.
    painter.fillRect(
        rect().adjusted(m_outlineWidth, m_outlineWidth, -m_outlineWidth, -m_outlineWidth), m_fill);
}

QPoint centredOnParent(const QWidget* window, const QSize& size)
{
    const QWidget* parent = window->parentWidget();
    if (!parent)
        return window->pos();
    const QRect area = parent->geometry();
    return {area.left() + area.width() / 2 - size.width() / 2,
            area.top() + area.height() / 2 - size.height() / 2};
}
