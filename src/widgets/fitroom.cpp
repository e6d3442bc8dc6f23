#include "widgets/fitroom.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

#include <algorithm>

namespace {

bool fits(const QList<WidgetRoom>& group)
{
    return std::all_of(group.begin(), group.end(), [](const WidgetRoom& room) {
        return room.widget->sizeHint().width() <= room.width;
    });
}

int pixelSize(const QWidget* widget)
{
    const int pixels = widget->font().pixelSize();
    return pixels > 0 ? pixels : widget->fontInfo().pixelSize();
}

} // namespace

bool shrinkToRoom(const QList<WidgetRoom>& group, int smallestPixelSize)
{
    if (group.isEmpty())
        return true;
    while (!fits(group)) {
        const int size = pixelSize(group.constFirst().widget) - 1;
        if (size < smallestPixelSize)
            return false;
        for (const WidgetRoom& room : group) {
            QFont font = room.widget->font();
            font.setPixelSize(size);
            room.widget->setFont(font);
        }
    }
    return true;
}

bool fitSpinBox(QAbstractSpinBox* box, int smallestPixelSize)
{
    const QList<WidgetRoom> alone{{box, box->width()}};
    if (fits(alone))
        return true;
    if (box->style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0) {
        // Owned by the box: a style set on a widget is not deleted with it.
        QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"));
        if (fusion) {
            fusion->setParent(box);
            box->setStyle(fusion);
        }
    }
    return shrinkToRoom(alone, smallestPixelSize);
}
