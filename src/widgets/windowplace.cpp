#include "widgets/windowplace.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>

QPoint centredOnParent(const QWidget* window, const QSize& size)
{
    const QWidget* parent = window->parentWidget();
    if (!parent)
        return window->pos();
    const QRect area = parent->geometry();
    return {area.left() + area.width() / 2 - size.width() / 2,
            area.top() + area.height() / 2 - size.height() / 2};
}

namespace {

QRect roomOnScreen(const QWidget* window)
{
    const QWidget* shown = window->parentWidget() ? window->parentWidget() : window;
    const QScreen* screen = shown->screen();
    return screen ? screen->availableGeometry() : QRect();
}

// What the title bar and borders add to the window's size, as far as the
// window system has told; nothing before it has.
QSize frameExtra(const QWidget* window)
{
    return (window->frameGeometry().size() - window->size()).expandedTo(QSize(0, 0));
}

} // namespace

QSize sizeOnScreen(const QWidget* window, const QSize& size)
{
    const QRect room = roomOnScreen(window);
    return room.isEmpty() ? size : size.boundedTo(room.size());
}

QPoint placeOnScreen(const QWidget* window, const QPoint& topLeft, const QSize& size)
{
    const QRect room = roomOnScreen(window);
    if (room.isEmpty())
        return topLeft;
    const QSize framed = size + frameExtra(window);
    // qBound would assert when the window is the larger.
    const int x = std::max(room.left(), std::min(topLeft.x(), room.right() + 1 - framed.width()));
    const int y = std::max(room.top(), std::min(topLeft.y(), room.bottom() + 1 - framed.height()));
    return {x, y};
}
