#include "widgets/rectangle.h"

#include "widgets/contrast.h"

#include <QCheckBox>
#include <QChildEvent>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>

TRectangle::TRectangle(const QColor& fill, const QColor& outline, int outlineWidth, QWidget* parent)
    : QWidget(parent), m_fill(fill), m_outline(outline), m_outlineWidth(outlineWidth)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setTextColoursForFill(this, fill);
}

bool TRectangle::event(QEvent* event)
{
    // Some styles draw captions in the text or button-text colour rather than
    // the window-text one: captions on a fixed fill take all three. Controls
    // with fields or bevels of their own keep the palette's.
    if (m_fill.isValid() && event->type() == QEvent::ChildPolished) {
        auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child());
        const bool caption = qobject_cast<QLabel*>(child) || qobject_cast<QRadioButton*>(child) ||
                             qobject_cast<QCheckBox*>(child);
        if (caption)
            setCaptionColoursForFill(child, m_fill);
    }
    return QWidget::event(event);
}

TRectangle::TRectangle(QPalette::ColorRole fill, const QColor& outline, int outlineWidth,
                       QWidget* parent)
    : QWidget(parent), m_fillRole(fill), m_outline(outline), m_outlineWidth(outlineWidth)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QColor TRectangle::fill() const
{
    return m_fill.isValid() ? m_fill : palette().color(m_fillRole);
}

void TRectangle::setCornerRadius(qreal radius)
{
    m_cornerRadius = radius;
    // The rounded corners let the parent show through.
    setAttribute(Qt::WA_OpaquePaintEvent, radius <= 0);
    update();
}

void TRectangle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_cornerRadius > 0) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(m_outline, m_outlineWidth));
        painter.setBrush(fill());
        const qreal inset = m_outlineWidth / 2.0;
        painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset),
                                m_cornerRadius, m_cornerRadius);
        return;
    }
    painter.fillRect(rect(), m_outline);
    painter.fillRect(
        rect().adjusted(m_outlineWidth, m_outlineWidth, -m_outlineWidth, -m_outlineWidth), fill());
}
