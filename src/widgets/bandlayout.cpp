/*
 * Controls keep the rectangle given for the design width, and each resize computes their geometry
 * afresh from it, so repeated resizing adds up no drift.
 */
#include "widgets/bandlayout.h"

Band::Band(const char* name, int height, int designWidth, QWidget* parent)
    : QWidget(parent), m_designWidth(designWidth)
{
    setObjectName(QLatin1String(name));
    setFixedHeight(height);
}

void Band::addItem(QWidget* widget, const char* name, QRect place, Anchor anchor)
{
    widget->setParent(this);
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(place);
    m_items.append({widget, place, anchor});
}

void Band::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Negative below the design width: at 380 of 400, a right-anchored control moves 20 pixels
    // left and a stretching one narrows by 20.
    const int delta = width() - m_designWidth;
    for (const Item& item : std::as_const(m_items)) {
        QRect place = item.place;
        if (item.anchor == Anchor::Right)
            place.translate(delta, 0);
        else if (item.anchor == Anchor::Stretch)
            place.setWidth(place.width() + delta);
        item.widget->setGeometry(place);
    }
}
