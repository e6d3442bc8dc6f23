/*
 * Drives a TGridView with mouse and key events and checks its selection, hit-testing, header and
 * sorting. Fixture shows the view over TinyModel. A header click makes the view work out its sort
 * keys and hand them to the model's sortBy, which notes them and reorders the rows, so tests can
 * compare the request, the view's keys and the resulting order. Grid rows count from 1, with 0 for
 * the header, while model rows count from 0. Tests check that the view is exposed before sending
 * it events.
 */
#include "widgets/gridview.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

namespace {

// Two columns of texts that sort case-blind by the keys it is given, and
// remember them.
class TinyModel final : public QAbstractTableModel, public SortableGrid
{
public:
    explicit TinyModel(QList<QStringList> rows) : m_rows(std::move(rows)) {}

    int rowCount(const QModelIndex& parent = {}) const override
    {
        // A table's cells have no children, so a valid parent must report 0 rows.
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : 2;
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        // value() gives an empty result for a row or column out of range, where indexing would not
        // be allowed.
        return m_rows.value(index.row()).value(index.column());
    }
    // Editable, so that only the view can keep a user from editing.
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
    }
    bool setData(const QModelIndex&, const QVariant&, int) override
    {
        // Counts each attempt and refuses it, so a count above 0 shows that the view let an edit
        // through.
        ++edits;
        return false;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        return section == 0 ? QStringLiteral("Group") : QStringLiteral("Saved Searches");
    }
    void sortBy(const QList<SortKey>& keys) override
    {
        // Noted before the sort, so that tests can count the requests and see the keys of each
        // one.
        sortedBy.append(keys);
        // The two layout signals must enclose the reordering, so that attached views know to read
        // the rows afresh.
        Q_EMIT layoutAboutToBeChanged();
        // Being stable, the sort leaves rows that tie on every key in their former order.
        // Descending order turns the comparison round, not the list, so ties keep their order
        // there too.
        std::stable_sort(
            m_rows.begin(), m_rows.end(), [&keys](const QStringList& a, const QStringList& b) {
                for (const SortKey& k : keys) {
                    // The first key on which the rows differ decides; later keys count only after
                    // a tie.
                    const int c = a[k.column].compare(b[k.column], Qt::CaseInsensitive);
                    if (c != 0)
                        return k.order == Qt::AscendingOrder ? c < 0 : c > 0;
                }
                // Equal rows must compare as false both ways, which the standard sort requires of
                // its comparison.
                return false;
            });
        Q_EMIT layoutChanged();
    }
    QStringList column(int col) const
    {
        QStringList out;
        for (const QStringList& row : m_rows)
            out << row[col];
        return out;
    }

    QList<QList<SortKey>> sortedBy;
    int edits = 0;

private:
    QList<QStringList> m_rows;
};

// Three groups differ at most in case, so they tie and reveal whether their order is kept. The
// empty group must sort before all others.
QList<QStringList> fiveRows()
{
    return {{"Shoes", "red shoes"},
            {"", "winter sale"},
            {"shoes", "blue shoes"},
            {"Bags", "tote"},
            {"Shoes", "sandals"}};
}

// A shown view over five rows.
struct Fixture
{
    Fixture() : model(fiveRows())
    {
        view.setModel(&model);
        // Fixed widths put column 0 at x 0 to 119 and column 1 at 120 to 279. In a view 400 wide
        // this leaves blank space on the right, which cellAt() relies on.
        view.setColumnWidth(0, 120);
        view.setColumnWidth(1, 160);
        view.resize(400, 300);
        view.show();
        exposed = QTest::qWaitForWindowExposed(&view);
    }

    // The centre of a data cell, given in grid rows.
    QPoint cellCentre(int col, int row) const
    {
        // Grid row 1 is model row 0. visualRect answers in viewport coordinates, which is why the
        // clicks are sent to the viewport and not to the view.
        return view.visualRect(model.index(row - 1, col)).center();
    }
    void clickCell(int col, int row, Qt::KeyboardModifiers mods = {})
    {
        QTest::mouseClick(view.viewport(), Qt::LeftButton, mods, cellCentre(col, row));
    }
    void clickHeader(int col, Qt::KeyboardModifiers mods = {})
    {
        QHeaderView* header = view.horizontalHeader();
        // The middle of the section is used because a press near its edge could start a column
        // resize instead of a click.
        const QPoint at(header->sectionViewportPosition(col) + header->sectionSize(col) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, mods, at);
    }

    // Declared before the view, so it is built first and destroyed last, and the view does not
    // outlive its model.
    TinyModel model;
    TGridView view;
    bool exposed = false;
};

struct Click
{
    int column;
    bool shift;
};

// A click on a data cell, in grid rows.
struct CellClick
{
    int column;
    int row;
    bool shift;
};

// Qt makes cell editors children of the viewport, so a visible child there is taken as an open
// editor; hidden ones do not count.
bool editorOpen(const TGridView& view)
{
    const auto editors = view.viewport()->findChildren<QWidget*>();
    return std::any_of(editors.begin(), editors.end(), [](QWidget* w) { return w->isVisible(); });
}

} // namespace

using Clicks = QList<Click>;
using CellClicks = QList<CellClick>;
using Keys = QList<SortKey>;
// Only the element types are declared, since Qt derives the list types used as columns from them.
Q_DECLARE_METATYPE(Click)
Q_DECLARE_METATYPE(CellClick)

class TestGridView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readOnlyRectangularView();
    void insertAndDeleteDoNothing_data();
    void insertAndDeleteDoNothing();
    void selectedRowRange_data();
    void selectedRowRange();
    void cellAt();
    void headerComesWithTheGrid();
    void headerClicksSort_data();
    void headerClicksSort();
    void headerClickSelectsNothing();
    void setSortKeysDoesNotSort();
    void cellClickedOnDataCellsOnly();
};

void TestGridView::readOnlyRectangularView()
{
    Fixture f;
    QVERIFY(f.exposed);
    QVERIFY(f.view.horizontalHeader()->isVisible());
    QVERIFY(!f.view.verticalHeader()->isVisible());
    QCOMPARE(f.view.selectionMode(), QAbstractItemView::ContiguousSelection);
    QCOMPARE(f.view.selectionBehavior(), QAbstractItemView::SelectItems);
    // Tries the usual ways into an editor: a double click, F2 and plain typing. The model calls
    // its cells editable, so only the view's own settings can stop them.
    QTest::mouseDClick(f.view.viewport(), Qt::LeftButton, {}, f.cellCentre(1, 2));
    // Makes the cell current, so that the keys that follow have something to act on.
    f.clickCell(1, 2);
    QTest::keyClick(f.view.viewport(), Qt::Key_F2);
    QTest::keyClick(f.view.viewport(), Qt::Key_X);
    QVERIFY(!editorOpen(f.view));
    // Also catches an editor that opened and closed again before the check above.
    QCOMPARE(f.model.edits, 0);
}

void TestGridView::insertAndDeleteDoNothing_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("insert") << int(Qt::Key_Insert);
    QTest::newRow("delete") << int(Qt::Key_Delete);
}

void TestGridView::insertAndDeleteDoNothing()
{
    QFETCH(int, key);
    Fixture f;
    QVERIFY(f.exposed);
    f.clickCell(0, 2);
    // Extends the selection from row 2 to row 4 across both columns, so that a key that cleared or
    // moved it would be noticed.
    f.clickCell(1, 4, Qt::ShiftModifier);
    const QModelIndex current = f.view.currentIndex();
    QTest::keyClick(&f.view, Qt::Key(key));
    QCOMPARE(f.model.rowCount(), 5);
    QCOMPARE(f.model.column(1),
             (QStringList{"red shoes", "winter sale", "blue shoes", "tote", "sandals"}));
    QCOMPARE(f.view.selectedRowRange(), std::make_pair(2, 4));
    QCOMPARE(f.view.currentIndex(), current);
    QVERIFY(!editorOpen(f.view));
}

void TestGridView::selectedRowRange_data()
{
    QTest::addColumn<CellClicks>("clicks");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("bottom");
    // The pair 0, 0 can stand for no selection because grid rows start at 1.
    QTest::newRow("nothing selected") << CellClicks{} << 0 << 0;
    QTest::newRow("one cell") << CellClicks{{1, 3, false}} << 3 << 3;
    QTest::newRow("shift extends down") << CellClicks{{0, 2, false}, {1, 4, true}} << 2 << 4;
    // The smaller row comes first even when the selection was made upwards.
    QTest::newRow("shift extends up") << CellClicks{{1, 4, false}, {0, 2, true}} << 2 << 4;
    QTest::newRow("a new click starts anew")
        << CellClicks{{0, 2, false}, {1, 4, true}, {1, 5, false}} << 5 << 5;
}

void TestGridView::selectedRowRange()
{
    QFETCH(CellClicks, clicks);
    QFETCH(int, top);
    QFETCH(int, bottom);
    Fixture f;
    QVERIFY(f.exposed);
    for (const CellClick& click : std::as_const(clicks))
        f.clickCell(click.column, click.row, click.shift ? Qt::ShiftModifier : Qt::NoModifier);
    QCOMPARE(f.view.selectedRowRange(), std::make_pair(top, bottom));
}

void TestGridView::cellAt()
{
    Fixture f;
    QVERIFY(f.exposed);
    QHeaderView* header = f.view.horizontalHeader();
    // The header lies beside the viewport, not inside it, so the point is mapped through global
    // coordinates and comes out with a negative y.
    const auto onHeader = [&](int x) {
        return f.view.viewport()->mapFromGlobal(
            header->viewport()->mapToGlobal(QPoint(x, header->height() / 2)));
    };
    QCOMPARE(f.view.cellAt(f.cellCentre(1, 3)), QPoint(1, 3));
    QCOMPARE(f.view.cellAt(f.cellCentre(0, 1)), QPoint(0, 1));
    QCOMPARE(f.view.cellAt(f.cellCentre(1, 5)), QPoint(1, 5));
    // The header answers as row 0: x 10 falls in column 0, and x 130 in column 1, which starts at
    // 120.
    QCOMPARE(f.view.cellAt(onHeader(10)), QPoint(0, 0));
    QCOMPARE(f.view.cellAt(onHeader(130)), QPoint(1, 0));
    QCOMPARE(f.view.cellAt(onHeader(330)), QPoint(-1, -1)); // right of the last column
    const QRect last = f.view.visualRect(f.model.index(4, 0));
    QCOMPARE(f.view.cellAt(QPoint(10, last.bottom() + 20)), QPoint(-1, -1)); // below the rows
    // Level with the first row but past the last column, which ends at 280.
    QCOMPARE(f.view.cellAt(QPoint(330, 5)), QPoint(-1, -1));
    // A point above the viewport is not enough to count as the header; this one lies far beyond
    // it.
    QCOMPARE(f.view.cellAt(QPoint(-5, -500)), QPoint(-1, -1));
}

// The header waits for the grid's first showing; the rows must still start
// under it, and a later hide of the header is the caller's to keep.
void TestGridView::headerComesWithTheGrid()
{
    TinyModel model(fiveRows());
    TGridView view;
    view.setModel(&model);
    view.resize(400, 300);
    QHeaderView* header = view.horizontalHeader();
    // Placed as it shows, before its first paint.
    view.show();
    // Checked straight after show(), with no event loop run in between, so the layout must already
    // be right and not mended by a later event.
    QVERIFY(header->isVisible());
    QVERIFY(header->height() > 0);
    // QRect's bottom() is the last line inside the rectangle, so the rows start one below it.
    QCOMPARE(view.viewport()->y(), header->geometry().bottom() + 1);
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCOMPARE(view.visualRect(model.index(0, 0)).top(), 0);

    header->hide();
    view.hide();
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // isHidden tells whether the header itself was hidden, so this proves that the second showing
    // did not bring it back.
    QVERIFY(header->isHidden());
}

void TestGridView::headerClicksSort_data()
{
    QTest::addColumn<Clicks>("clicks");
    QTest::addColumn<Keys>("keys");
    const SortKey groupUp{0, Qt::AscendingOrder};
    const SortKey groupDown{0, Qt::DescendingOrder};
    const SortKey phraseUp{1, Qt::AscendingOrder};
    const SortKey phraseDown{1, Qt::DescendingOrder};
    QTest::newRow("a click sorts ascending") << Clicks{{1, false}} << Keys{phraseUp};
    QTest::newRow("a further click reverses") << Clicks{{1, false}, {1, false}} << Keys{phraseDown};
    QTest::newRow("and back again") << Clicks{{1, false}, {1, false}, {1, false}} << Keys{phraseUp};
    // The direction is not carried over: column 0 was descending, yet column 1 starts ascending.
    QTest::newRow("another column starts anew")
        << Clicks{{0, false}, {0, false}, {1, false}} << Keys{phraseUp};
    QTest::newRow("shift adds a key") << Clicks{{0, false}, {1, true}} << Keys{groupUp, phraseUp};
    // A column that is already a key is reversed where it stands, so Group goes descending but
    // still ranks first.
    QTest::newRow("shift reverses a key in place")
        << Clicks{{0, false}, {1, true}, {0, true}} << Keys{groupDown, phraseUp};
    QTest::newRow("shift reverses the added key")
        << Clicks{{0, false}, {1, true}, {1, true}} << Keys{groupUp, phraseDown};
    // The phrase was only the second key, so a plain click counts as a new start and leaves it
    // ascending.
    QTest::newRow("plain click after shift keeps one key")
        << Clicks{{0, false}, {1, true}, {1, false}} << Keys{phraseUp};
    // Group was the first key, so the same plain click reverses it and drops the other key.
    QTest::newRow("plain click on the first key reverses it alone")
        << Clicks{{0, false}, {1, true}, {0, false}} << Keys{groupDown};
    QTest::newRow("shift on no keys") << Clicks{{0, true}} << Keys{groupUp};
}

void TestGridView::headerClicksSort()
{
    QFETCH(Clicks, clicks);
    QFETCH(Keys, keys);
    Fixture f;
    QVERIFY(f.exposed);
    for (const Click& click : std::as_const(clicks))
        f.clickHeader(click.column, click.shift ? Qt::ShiftModifier : Qt::NoModifier);
    // Each click, with shift or without, must cause exactly one sort.
    QCOMPARE(f.model.sortedBy.size(), clicks.size());
    QCOMPARE(f.model.sortedBy.constLast(), keys);
    // The view's own keys must match those last given to the model.
    QCOMPARE(f.view.sortKeys(), keys);
}

void TestGridView::headerClickSelectsNothing()
{
    Fixture f;
    QVERIFY(f.exposed);
    f.clickHeader(0);
    QCOMPARE(f.view.selectedRowRange(), std::make_pair(0, 0));
    // The three shoe groups tie, so they keep their first order; the phrases below confirm it with
    // red, blue and sandals.
    QCOMPARE(f.model.column(0), (QStringList{"", "Bags", "Shoes", "shoes", "Shoes"}));
    QCOMPARE(f.model.column(1),
             (QStringList{"winter sale", "tote", "red shoes", "blue shoes", "sandals"}));
    // A selection made before stays as it was.
    f.clickCell(1, 2);
    // In a plain QTableView a header click with shift would extend the selection; here the one
    // selected cell must remain the only one.
    f.clickHeader(1, Qt::ShiftModifier);
    QCOMPARE(f.view.selectionModel()->selectedIndexes().size(), 1);
}

void TestGridView::setSortKeysDoesNotSort()
{
    Fixture f;
    QVERIFY(f.exposed);
    f.view.setSortKeys({{1, Qt::DescendingOrder}});
    // Setting the keys records an order without asking the model for it; the click that follows
    // makes the first request.
    QCOMPARE(f.model.sortedBy.size(), 0);
    f.clickHeader(1);
    QCOMPARE(f.model.sortedBy.constLast(), (Keys{{1, Qt::AscendingOrder}}));
}

void TestGridView::cellClickedOnDataCellsOnly()
{
    Fixture f;
    QVERIFY(f.exposed);
    QSignalSpy clicked(&f.view, &TGridView::cellClicked);
    f.clickCell(1, 3);
    f.clickHeader(0);
    const QRect last = f.view.visualRect(f.model.index(4, 0));
    QTest::mouseClick(f.view.viewport(), Qt::LeftButton, {}, QPoint(10, last.bottom() + 20));
    // Of the three clicks, on a cell, on the header and below the last row, only the first may be
    // signalled.
    QCOMPARE(clicked.size(), 1);
    // The signal gives the column first, then the row counted in grid rows.
    QCOMPARE(clicked.at(0), (QVariantList{1, 3}));
}

QTEST_MAIN(TestGridView)
#include "tst_gridview.moc"
