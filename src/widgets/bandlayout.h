#pragma once

#include <QList>
#include <QRect>
#include <QWidget>

// A band of a window whose controls sit at fixed places, laid out for the
// band's design width; as the band grows wider, a control anchored to the
// right moves and a stretching one widens by the same amount.
class Band : public QWidget
{
public:
    enum class Anchor
    {
        Left,
        Right,
        Stretch
    };

    Band(const char* name, int height, int designWidth, QWidget* parent);

    // Takes widget into the band under the object name, at place for the design width.
    template <typename W>
    W* add(W* widget, const char* name, QRect place, Anchor anchor = Anchor::Left)
    {
        addItem(widget, name, place, anchor);
        return widget;
    }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void addItem(QWidget* widget, const char* name, QRect place, Anchor anchor);

    struct Item
    {
        QWidget* widget;
        QRect place;
        Anchor anchor;
    };
    QList<Item> m_items;
    int m_designWidth;
};
