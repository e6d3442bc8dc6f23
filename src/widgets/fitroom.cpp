#include "widgets/fitroom.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionComboBox>
#include <QStyleOptionSpinBox>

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

namespace {

// The width of the field the box's text is edited in, as the box lays it out:
// a date edit with a calendar draws a drop-down arrow instead of spin buttons.
int editRoom(const QAbstractSpinBox* box)
{
    QRect field;
    const auto* dates = qobject_cast<const QDateTimeEdit*>(box);
    if (dates && dates->calendarPopup()) {
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.rect = box->rect();
        option.editable = true;
        field = box->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                             QStyle::SC_ComboBoxEditField, box);
    } else {
        QStyleOptionSpinBox option;
        option.initFrom(box);
        option.rect = box->rect();
        option.buttonSymbols = box->buttonSymbols();
        option.subControls = QStyle::SC_SpinBoxFrame | QStyle::SC_SpinBoxEditField |
                             QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
        field = box->style()->subControlRect(QStyle::CC_SpinBox, &option,
                                             QStyle::SC_SpinBoxEditField, box);
    }
    // The line edit keeps a small margin on either side of its text, and
    // the text margins a style may give it.
    int margins = 4;
    if (const auto* edit = box->findChild<QLineEdit*>())
        margins += edit->textMargins().left() + edit->textMargins().right();
    return field.width() - margins;
}

// The widest text the box shows: for a date, of the widest month's.
int widestText(const QAbstractSpinBox* box)
{
    const QFontMetrics metrics(box->font());
    const auto* dates = qobject_cast<const QDateTimeEdit*>(box);
    if (!dates)
        return metrics.horizontalAdvance(box->text());
    int widest = 0;
    for (int month = 1; month <= 12; ++month)
        widest = qMax(widest, metrics.horizontalAdvance(dates->locale().toString(
                                  QDate(2000, month, 28), dates->displayFormat())));
    return widest;
}

bool textFits(const QAbstractSpinBox* box)
{
    return widestText(box) <= editRoom(box);
}

} // namespace

bool fitSpinBox(QAbstractSpinBox* box, int smallestPixelSize)
{
    box->ensurePolished();
    if (textFits(box))
        return true;
    if (box->style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0) {
        // Owned by the box: a style set on a widget is not deleted with it.
        QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"));
        if (fusion) {
            fusion->setParent(box);
            box->setStyle(fusion);
            // The field inside keeps the style it was made with otherwise,
            // and with it that style's wider padding.
            for (QWidget* part : box->findChildren<QWidget*>())
                part->setStyle(fusion);
            // Some styles pad the field with text margins when they polish
            // it, and a new style leaves them in place.
            if (auto* field = box->findChild<QLineEdit*>())
                field->setTextMargins(0, 0, 0, 0);
        }
    }
    while (!textFits(box)) {
        const int size = pixelSize(box) - 1;
        if (size < smallestPixelSize)
            return false;
        QFont font = box->font();
        font.setPixelSize(size);
        box->setFont(font);
    }
    return true;
}
