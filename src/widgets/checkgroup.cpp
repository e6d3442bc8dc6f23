/*
 * Builds one check box per item and arranges them in a grid, filling columns from top to bottom.
 * Item and box share one index, which the accessors check against the list they read. A change of
 * items or columns runs the layout step again.
 */
#include "widgets/checkgroup.h"

#include <QCheckBox>
#include <QGridLayout>

TCheckGroup::TCheckGroup(QWidget* parent) : QWidget(parent), m_layout(new QGridLayout(this))
{
    m_layout->setContentsMargins(4, 4, 4, 4);
    m_layout->setHorizontalSpacing(12);
    m_layout->setVerticalSpacing(2);
}

void TCheckGroup::setColumns(int columns)
{
    m_columns = qMax(1, columns);
    relayout();
}

void TCheckGroup::setItems(const QList<Item>& items)
{
    qDeleteAll(m_boxes);
    m_boxes.clear();
    m_items = items;
    for (int i = 0; i < m_items.size(); ++i) {
        auto* box = new QCheckBox(m_items[i].caption, this);
        // The captured index stays right because setItems replaces the boxes all together. toggled
        // fires only when the tick really changes, so setting an equal state emits nothing.
        connect(box, &QCheckBox::toggled, this, [this, i](bool on) { Q_EMIT itemToggled(i, on); });
        m_boxes.append(box);
    }
    relayout();
}

// Rows are rounded up: 4 items in 3 columns give 2 rows, so item 3 lands in row 1, column 1 and
// the third column stays empty.
void TCheckGroup::relayout()
{
    // Items run down the first column, then the next, as in a newspaper.
    const int rows = (int(m_boxes.size()) + m_columns - 1) / m_columns;
    for (int i = 0; i < m_boxes.size(); ++i)
        m_layout->addWidget(m_boxes[i], rows ? i % rows : 0, rows ? i / rows : 0);
}

QString TCheckGroup::caption(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items[index].caption : QString();
}

QString TCheckGroup::value(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items[index].value : QString();
}

bool TCheckGroup::isChecked(int index) const
{
    return index >= 0 && index < m_boxes.size() && m_boxes[index]->isChecked();
}

void TCheckGroup::setChecked(int index, bool checked)
{
    if (index >= 0 && index < m_boxes.size())
        m_boxes[index]->setChecked(checked);
}

void TCheckGroup::checkAll()
{
    for (QCheckBox* box : std::as_const(m_boxes))
        box->setChecked(true);
}

void TCheckGroup::uncheckAll()
{
    for (QCheckBox* box : std::as_const(m_boxes))
        box->setChecked(false);
}

QCheckBox* TCheckGroup::box(int index) const
{
    return index >= 0 && index < m_boxes.size() ? m_boxes[index] : nullptr;
}
