#pragma once

#include <QList>
#include <QPoint>
#include <QTableView>

#include <utility>

// One key of a sort: a column and its direction.
struct SortKey
{
    int column;
    Qt::SortOrder order;

    friend bool operator==(const SortKey&, const SortKey&) = default;
};

// A table model that sorts its rows by several keys, the first deciding first.
// How it compares texts (letter case, empty cells) is the model's own affair.
class SortableGrid
{
public:
    virtual ~SortableGrid() = default;
    virtual void sortBy(const QList<SortKey>& keys) = 0;
};

// A read-only view of a table whose header row is the view's header: grid row 0
// is the header, grid row r is model row r - 1. The user selects one rectangle of
// cells and sorts by clicking column headers: a click sorts by that column
// alone, a further click reverses it, Shift+click adds the column as a further
// key or reverses it when it already is one. Insert and Delete do nothing.
// QTableView's own sorting stays off: setSortingEnabled() would let a header
// click select its column again.
class TGridView : public QTableView
{
    Q_OBJECT

public:
    explicit TGridView(QWidget* parent = nullptr);

    // The top and bottom grid rows of the selection, or {0, 0} when none.
    std::pair<int, int> selectedRowRange() const;

    // The (column, grid row) under a point of the viewport; row 0 on the header,
    // (-1, -1) where there is no cell.
    QPoint cellAt(QPoint viewportPos) const;

    const QList<SortKey>& sortKeys() const { return m_sortKeys; }
    // Replaces the keys and their marks without sorting, as after the rows were
    // replaced.
    void setSortKeys(const QList<SortKey>& keys);

Q_SIGNALS:
    // A click on a data cell, in grid coordinates.
    void cellClicked(int col, int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void headerClicked(int column);

    QList<SortKey> m_sortKeys;
    bool m_headerShown = false;
    Qt::KeyboardModifiers m_headerClickModifiers;
};
