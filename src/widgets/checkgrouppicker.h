#pragma once

#include <QList>
#include <QSize>
#include <QStringList>
#include <QWidget>

class QCheckBox;
class QFrame;
class QVBoxLayout;

// A compact drop-down, closed like a combo box showing the ticked captions, whose
// popup lists the items with check boxes in one column. The object name is the
// name its ticks are stored under.
class TCheckGroupPicker : public QWidget
{
    Q_OBJECT

public:
    explicit TCheckGroupPicker(QWidget* parent = nullptr);

    // Replaces the items; every new item starts unticked.
    void setItems(const QStringList& captions);
    int count() const { return int(m_boxes.size()); }
    QString caption(int index) const;
    bool isChecked(int index) const;
    // Changes the tick without raising checkGroupSelected.
    void setChecked(int index, bool checked);

    // The size of the open popup; an empty size fits the popup to its items.
    void setDropDownSize(const QSize& size);
    QSize dropDownSize() const { return m_dropDownSize; }

    // The ticked captions as the closed control shows them.
    QString displayText() const;

    void showPopup();
    void hidePopup();
    bool isPopupVisible() const;
    // The check box of one item in the popup, for keyboard and mouse access.
    QCheckBox* box(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // The user ticked or unticked item index; the new state is already set.
    void checkGroupSelected(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QFrame* m_popup;
    QVBoxLayout* m_list;
    QList<QCheckBox*> m_boxes;
    QSize m_dropDownSize;
};
