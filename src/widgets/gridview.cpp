#include "widgets/gridview.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleOptionHeader>

#include <algorithm>

namespace {

// Draws a sort mark on every column that is a sort key, not only on one.
class SortHeader final : public QHeaderView
{
public:
    SortHeader(const QList<SortKey>& keys, QWidget* parent)
        : QHeaderView(Qt::Horizontal, parent), m_keys(keys)
    {}

protected:
    void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override
    {
        QHeaderView::initStyleOptionForIndex(option, logicalIndex);
        // The base class may have set a mark for its own single sort column; cleared, so that
        // m_keys alone decides.
        option->sortIndicator = QStyleOptionHeader::None;
        for (const SortKey& key : m_keys) {
            // Qt's styles draw an ascending sort with the SortDown mark.
            if (key.column == logicalIndex)
                option->sortIndicator = key.order == Qt::AscendingOrder
                                            ? QStyleOptionHeader::SortDown
                                            : QStyleOptionHeader::SortUp;
        }
    }

private:
    const QList<SortKey>& m_keys;
};

Qt::SortOrder reversed(Qt::SortOrder order)
{
    return order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
}

} // namespace

TGridView::TGridView(QWidget* parent) : QTableView(parent)
{
    auto* header = new SortHeader(m_sortKeys, this);
    setHorizontalHeader(header);
    // A header click sorts; it must not select the column as well, or a following
    // "delete selected rows" would take every row.
    disconnect(header, SIGNAL(sectionPressed(int)), this, SLOT(selectColumn(int)));
    disconnect(header, SIGNAL(sectionEntered(int)), this, SLOT(_q_selectColumn(int)));
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    header->viewport()->installEventFilter(this);
    connect(header, &QHeaderView::sectionClicked, this, &TGridView::headerClicked);
    // Shown with the grid: a visible header is measured as soon as a model is
    // set, and Qt measures sections in bold, a face a window made at start
    // but not yet shown does not need.
    header->hide();

    verticalHeader()->hide();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);

    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        Q_EMIT cellClicked(index.column(), index.row() + 1);
    });
}

void TGridView::showEvent(QShowEvent* event)
{
    if (!m_headerShown) {
        m_headerShown = true;
        horizontalHeader()->show();
    }
    QTableView::showEvent(event);
}

std::pair<int, int> TGridView::selectedRowRange() const
{
    if (!selectionModel())
        return {0, 0};
    const QItemSelection selection = selectionModel()->selection();
    if (selection.isEmpty())
        return {0, 0};
    int top = selection.constFirst().top();
    int bottom = selection.constFirst().bottom();
    // Spans all ranges, with any unselected rows between them: ranges over model rows 2 to 4 and
    // row 6 give {3, 7}.
    for (const QItemSelectionRange& range : selection) {
        top = qMin(top, range.top());
        bottom = qMax(bottom, range.bottom());
    }
    return {top + 1, bottom + 1};
}

QPoint TGridView::cellAt(QPoint viewportPos) const
{
    const QHeaderView* header = horizontalHeader();
    if (header->isVisible()) {
        // The header lies outside the viewport, so a point on it has a negative y here. Going
        // through the view, the common parent, turns it into the header's own coordinates.
        const QPoint onView = viewport()->mapTo(this, viewportPos);
        const QPoint onHeader = header->viewport()->mapFrom(this, onView);
        if (header->viewport()->rect().contains(onHeader)) {
            const int column = header->logicalIndexAt(onHeader);
            // Beside the last column the header has no section, and logicalIndexAt() gives -1.
            return column < 0 ? QPoint(-1, -1) : QPoint(column, 0);
        }
    }
    if (!viewport()->rect().contains(viewportPos))
        return QPoint(-1, -1);
    const QModelIndex index = indexAt(viewportPos);
    return index.isValid() ? QPoint(index.column(), index.row() + 1) : QPoint(-1, -1);
}

void TGridView::setSortKeys(const QList<SortKey>& keys)
{
    m_sortKeys = keys;
    horizontalHeader()->viewport()->update();
}

void TGridView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Insert || event->key() == Qt::Key_Delete) {
        // Accepted without acting, so the key does not travel on to the parent widget either.
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

bool TGridView::eventFilter(QObject* watched, QEvent* event)
{
    // sectionClicked does not say whether Shift was held: take it from the release.
    if (watched == horizontalHeader()->viewport() && event->type() == QEvent::MouseButtonRelease)
        m_headerClickModifiers = static_cast<QMouseEvent*>(event)->modifiers();
    return QTableView::eventFilter(watched, event);
}

void TGridView::headerClicked(int column)
{
    // The model must inherit SortableGrid beside its Qt base; with another model, or none, a click
    // changes nothing.
    auto* sortable = dynamic_cast<SortableGrid*>(model());
    if (!sortable || column < 0)
        return;
    // From keys 2 ascending, 5 ascending: Shift+click on 5 reverses it in its place, giving 2
    // ascending, 5 descending. A plain click on 2 gives 2 descending alone, but one on 5 gives 5
    // ascending alone, since only the first key is compared.
    QList<SortKey> keys = m_sortKeys;
    if (m_headerClickModifiers & Qt::ShiftModifier) {
        auto it = std::find_if(keys.begin(), keys.end(),
                               [column](const SortKey& k) { return k.column == column; });
        if (it != keys.end())
            it->order = reversed(it->order);
        else
            keys.append({column, Qt::AscendingOrder});
    } else if (!keys.isEmpty() && keys.constFirst().column == column) {
        keys = {{column, reversed(keys.constFirst().order)}};
    } else {
        keys = {{column, Qt::AscendingOrder}};
    }
    m_sortKeys = keys;
    horizontalHeader()->viewport()->update();
    sortable->sortBy(m_sortKeys);
}
