#include "widgets/checkgrouppicker.h"

#include <QAccessibleWidget>
#include <QCheckBox>
#include <QFrame>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QVBoxLayout>

namespace {

// The open list. Enter closes it like Escape does; a press on the closed control
// only closes it, instead of reopening it at once.
class PickerPopup final : public QFrame
{
public:
    explicit PickerPopup(QWidget* owner) : QFrame(owner, Qt::Popup), m_owner(owner)
    {
        setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
    }

protected:
    // Receives the keys that the focused check box leaves unhandled. Escape has no case here
    // because the base class closes a popup on it.
    void keyPressEvent(QKeyEvent* event) override
    {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_F4:
            close();
            return;
        case Qt::Key_Up:
            focusNextPrevChild(false);
            return;
        case Qt::Key_Down:
            focusNextPrevChild(true);
            return;
        default:
            QFrame::keyPressEvent(event);
        }
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        // A popup also receives presses made outside it. Qt would close the popup and replay the
        // press to the control underneath, whose mousePressEvent would open the list again. The
        // attribute must be set before the base handler closes the popup.
        const QPoint onOwner = m_owner->mapFromGlobal(event->globalPosition().toPoint());
        if (m_owner->rect().contains(onOwner))
            setAttribute(Qt::WA_NoMouseReplay);
        QFrame::mousePressEvent(event);
    }
    void hideEvent(QHideEvent* event) override
    {
        // Cleared for the next opening, so that a later press elsewhere closes the list and still
        // reaches the widget under it.
        setAttribute(Qt::WA_NoMouseReplay, false);
        m_owner->update(); // the closed control draws itself unpressed again
        QFrame::hideEvent(event);
    }

private:
    QWidget* m_owner;
};

// A list row: a click anywhere on it ticks, not only on the box and caption.
class ItemBox final : public QCheckBox
{
public:
    using QCheckBox::QCheckBox;

protected:
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

// Told to screen readers as the drop-down list it looks like, its value the
// ticked captions it shows.
class PickerAccessible final : public QAccessibleWidget
{
public:
    explicit PickerAccessible(TCheckGroupPicker* picker)
        : QAccessibleWidget(picker, QAccessible::ComboBox)
    {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return static_cast<const TCheckGroupPicker*>(widget())->displayText();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* pickerAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String(TCheckGroupPicker::staticMetaObject.className()))
        return new PickerAccessible(static_cast<TCheckGroupPicker*>(object));
    return nullptr;
}

} // namespace

TCheckGroupPicker::TCheckGroupPicker(QWidget* parent)
    : QWidget(parent), m_popup(new PickerPopup(this))
{
    static const bool accessibleInstalled = (QAccessible::installFactory(pickerAccessible), true);
    Q_UNUSED(accessibleInstalled);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    auto* scroll = new QScrollArea(m_popup);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* content = new QWidget(scroll);
    m_list = new QVBoxLayout(content);
    m_list->setContentsMargins(4, 4, 4, 4);
    m_list->setSpacing(2);
    m_list->addStretch();
    scroll->setWidget(content);
    auto* layout = new QVBoxLayout(m_popup);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(scroll);
}

void TCheckGroupPicker::setItems(const QStringList& captions)
{
    qDeleteAll(m_boxes);
    m_boxes.clear();
    for (int i = 0; i < captions.size(); ++i) {
        auto* box = new ItemBox(captions[i]);
        // Inserting at i puts the row before the trailing stretch and keeps layout order equal to
        // index order. The layout also gives the box its parent.
        m_list->insertWidget(i, box);
        // clicked comes only from the user (mouse or Space), after the tick changed.
        connect(box, &QCheckBox::clicked, this, [this, i] {
            update();
            Q_EMIT checkGroupSelected(i);
        });
        m_boxes.append(box);
    }
    // The size hint depends on the longest caption, so the surrounding layout has to ask for it
    // again.
    updateGeometry();
    update();
}

QString TCheckGroupPicker::caption(int index) const
{
    return index >= 0 && index < m_boxes.size() ? m_boxes[index]->text() : QString();
}

bool TCheckGroupPicker::isChecked(int index) const
{
    return index >= 0 && index < m_boxes.size() && m_boxes[index]->isChecked();
}

void TCheckGroupPicker::setChecked(int index, bool checked)
{
    if (index < 0 || index >= m_boxes.size())
        return;
    m_boxes[index]->setChecked(checked);
    update();
}

void TCheckGroupPicker::setDropDownSize(const QSize& size)
{
    m_dropDownSize = size;
}

// Joins the captions in item order, whatever order they were ticked in: with items A, B and C,
// ticking C and then A gives "A, C". With nothing ticked the text is empty.
QString TCheckGroupPicker::displayText() const
{
    QStringList ticked;
    for (const QCheckBox* box : m_boxes) {
        if (box->isChecked())
            ticked << box->text();
    }
    return ticked.join(QStringLiteral(", "));
}

QCheckBox* TCheckGroupPicker::box(int index) const
{
    return index >= 0 && index < m_boxes.size() ? m_boxes[index] : nullptr;
}

bool TCheckGroupPicker::isPopupVisible() const
{
    return m_popup->isVisible();
}

void TCheckGroupPicker::showPopup()
{
    if (m_popup->isVisible())
        return;
    QSize size = m_dropDownSize;
    // A size counts as empty when either dimension is 0 or less, which includes the default QSize
    // of -1 by -1. The fitted popup is at least as wide as the closed control.
    if (size.isEmpty())
        size = m_popup->sizeHint().expandedTo(QSize(width(), 0));
    QPoint at = mapToGlobal(QPoint(0, height()));
    // Keep the list on the screen: open upwards when there is no room below.
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        // With a screen area from 0 to 1039, a control at y 1000 that is 24 high and a list of
        // 200, the list would end at 1224, so it opens at 800. If it fits neither way, it stays
        // below.
        if (at.y() + size.height() > area.bottom() &&
            mapToGlobal(QPoint()).y() - size.height() >= area.top())
            at.setY(mapToGlobal(QPoint()).y() - size.height());
        // The inner qMax keeps the upper bound from falling under the lower one, as qBound
        // requires; a list wider than the screen then starts at the left edge.
        at.setX(qBound(area.left(), at.x(), qMax(area.left(), area.right() - size.width())));
    }
    m_popup->setFixedSize(size);
    m_popup->setGeometry(QRect(at, size));
    m_popup->show();
    update();
    // Focus goes into the list so that the arrow keys and Space work at once.
    if (!m_boxes.isEmpty())
        m_boxes.constFirst()->setFocus(Qt::PopupFocusReason);
}

void TCheckGroupPicker::hidePopup()
{
    m_popup->hide();
}

QSize TCheckGroupPicker::sizeHint() const
{
    QStyleOptionComboBox opt;
    opt.initFrom(this);
    const QFontMetrics& fm = fontMetrics();
    // Room for eight letters at least, so that an empty or short list still gives a usable width.
    // Only the longest single caption counts, not the joined text, which paintEvent shortens.
    int textWidth = fm.horizontalAdvance(QLatin1Char('x')) * 8;
    for (const QCheckBox* box : m_boxes)
        textWidth = qMax(textWidth, fm.horizontalAdvance(box->text()));
    return style()->sizeFromContents(QStyle::CT_ComboBox, &opt, QSize(textWidth, fm.height()),
                                     this);
}

QSize TCheckGroupPicker::minimumSizeHint() const
{
    QStyleOptionComboBox opt;
    opt.initFrom(this);
    const QFontMetrics& fm = fontMetrics();
    return style()->sizeFromContents(QStyle::CT_ComboBox, &opt,
                                     QSize(fm.horizontalAdvance(QLatin1Char('x')) * 3, fm.height()),
                                     this);
}

void TCheckGroupPicker::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionComboBox opt;
    opt.initFrom(this);
    opt.editable = false;
    opt.frame = true;
    // Makes the style draw the control as open; showPopup and the popup's hideEvent both request
    // the repaint that this state needs.
    if (m_popup->isVisible())
        opt.state |= QStyle::State_On;
    painter.drawComplexControl(QStyle::CC_ComboBox, opt);
    // The style decides how much room the arrow and frame leave, so the text is shortened to this
    // rectangle and not to the widget's width.
    const QRect textRect =
        style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
    opt.currentText = fontMetrics().elidedText(displayText(), Qt::ElideRight, textRect.width());
    painter.drawControl(QStyle::CE_ComboBoxLabel, opt);
}

void TCheckGroupPicker::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        showPopup();
    else
        QWidget::mousePressEvent(event);
}

void TCheckGroupPicker::keyPressEvent(QKeyEvent* event)
{
    // Down without Alt is passed on to the base class and does not open the list.
    const bool altDown = event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier);
    if (altDown || event->key() == Qt::Key_F4 || event->key() == Qt::Key_Space)
        showPopup();
    else
        QWidget::keyPressEvent(event);
}
