#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QCheckBox;
class QGridLayout;

// A group of check boxes laid out in columns, each item with a caption and a
// value. The items are ticked one by one or all at once; the group's object
// name is the name its ticks are stored under.
class TCheckGroup : public QWidget
{
    Q_OBJECT

public:
    struct Item
    {
        QString caption;
        QString value;
    };

    explicit TCheckGroup(QWidget* parent = nullptr);

    void setColumns(int columns);
    void setItems(const QList<Item>& items);

    int count() const { return int(m_boxes.size()); }
    QString caption(int index) const;
    QString value(int index) const;
    bool isChecked(int index) const;
    void setChecked(int index, bool checked);
    void checkAll();
    void uncheckAll();

    // The check box of one item, for keyboard and mouse access.
    QCheckBox* box(int index) const;

Q_SIGNALS:
    // The user or the program changed the tick of one item.
    void itemToggled(int index, bool checked);

private:
    void relayout();

    QGridLayout* m_layout;
    QList<Item> m_items;
    QList<QCheckBox*> m_boxes;
    int m_columns = 1;
};
