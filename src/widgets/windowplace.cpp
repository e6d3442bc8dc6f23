/*
 * Centres a window on its parent: left 100, parent width 801 and window width 300 give 100 + 400 -
 * 150 = 350.
 */
#include "widgets/windowplace.h"

#include <QWidget>

QPoint centredOnParent(const QWidget* window, const QSize& size)
{
    const QWidget* parent = window->parentWidget();
    if (!parent)
        return window->pos();
    const QRect area = parent->geometry();
    return {area.left() + area.width() / 2 - size.width() / 2,
            area.top() + area.height() / 2 - size.height() / 2};
}
