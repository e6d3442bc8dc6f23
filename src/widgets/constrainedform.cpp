#include "widgets/constrainedform.h"

#include <QMoveEvent>
#include <QResizeEvent>
#include <QShowEvent>

namespace {

// The order matters when limits cross: with least 300 and greatest 200, a value of 250 is raised
// to 300 and then cut to 200.
int clampValue(int value, int least, int greatest)
{
    if (least > 0 && value < least)
        value = least;
    if (greatest > 0 && value > greatest)
        value = greatest;
    return value;
}

// Qt's bound for one dimension: the clamped values never leave it.
int qtMinimum(int least, int greatest)
{
    if (least <= 0)
        return 0;
    return greatest > 0 ? qMin(least, greatest) : least;
}

int qtMaximum(int greatest)
{
    return greatest > 0 ? qMin(greatest, QWIDGETSIZE_MAX) : QWIDGETSIZE_MAX;
}

} // namespace

QRect clampBounds(const TFormConstraints& limits, int ALeft, int ATop, int AWidth, int AHeight)
{
    AWidth = clampValue(AWidth, limits.MinWidth, limits.MaxWidth);
    AHeight = clampValue(AHeight, limits.MinHeight, limits.MaxHeight);
    ALeft = clampValue(ALeft, limits.MinLeft, limits.MaxLeft);
    ATop = clampValue(ATop, limits.MinTop, limits.MaxTop);
    return QRect(ALeft, ATop, AWidth, AHeight);
}

TConstrainedForm::TConstrainedForm(QWidget* parent) : QDialog(parent) {}

void TConstrainedForm::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    const QRect bounds = clampBounds(m_constraints, ALeft, ATop, AWidth, AHeight);
    const bool wasApplying = m_applying;
    m_applying = true;
    syncSizeLimits();
    QDialog::setGeometry(bounds);
    m_applying = wasApplying;
}

// QWidget's version is not virtual, so a call through a QWidget pointer skips this one;
// enforceLimits then corrects the result.
void TConstrainedForm::setGeometry(int x, int y, int w, int h)
{
    SetBounds(x, y, w, h);
}

void TConstrainedForm::setGeometry(const QRect& rect)
{
    SetBounds(rect.x(), rect.y(), rect.width(), rect.height());
}

void TConstrainedForm::resize(int w, int h)
{
    SetBounds(geometry().x(), geometry().y(), w, h);
}

void TConstrainedForm::resize(const QSize& size)
{
    resize(size.width(), size.height());
}

void TConstrainedForm::move(int x, int y)
{
    // With the frame at 100,100 and the client area at 108,130 the offset is 8,30, so move(0, 0)
    // asks for a client position of 8,30, and the limits apply to that.
    const QPoint frameToClient = geometry().topLeft() - pos();
    SetBounds(x + frameToClient.x(), y + frameToClient.y(), width(), height());
}

void TConstrainedForm::move(const QPoint& pos)
{
    move(pos.x(), pos.y());
}

void TConstrainedForm::syncSizeLimits()
{
    const QSize least(qtMinimum(m_constraints.MinWidth, m_constraints.MaxWidth),
                      qtMinimum(m_constraints.MinHeight, m_constraints.MaxHeight));
    const QSize greatest(qtMaximum(m_constraints.MaxWidth), qtMaximum(m_constraints.MaxHeight));
    // Only on a change, so that a layout's own least size is not overridden needlessly.
    if (least != m_qtMinimum) {
        m_qtMinimum = least;
        setMinimumSize(least);
    }
    if (greatest != m_qtMaximum) {
        m_qtMaximum = greatest;
        setMaximumSize(greatest);
    }
}

void TConstrainedForm::enforceLimits()
{
    if (m_applying)
        return;
    const QRect now = geometry();
    if (clampBounds(m_constraints, now.x(), now.y(), now.width(), now.height()) != now)
        SetBounds(now.x(), now.y(), now.width(), now.height());
}

void TConstrainedForm::showEvent(QShowEvent* event)
{
    // The window manager learns the size limits before the window appears.
    m_applying = true;
    syncSizeLimits();
    m_applying = false;
    enforceLimits();
    QDialog::showEvent(event);
}

void TConstrainedForm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    enforceLimits();
}

void TConstrainedForm::moveEvent(QMoveEvent* event)
{
    QDialog::moveEvent(event);
    enforceLimits();
}
