/*
 * Checks GetColIndex, CheckNoDuplicate and CheckNoDuplicateIndex on small tables held in memory.
 * TinyGrid serves the rows of each case as a Grid, with the header as row 0, and counts how often
 * a cell is read. The column found by title is also passed on as an index, so that the two
 * duplicate checks must agree on each case.
 */
#include "common/gridhelpers.h"

#include <QTest>

namespace {

// Rows of cells, row 0 being the header; counts its cell reads.
class TinyGrid final : public Grid
{
public:
    explicit TinyGrid(QList<QStringList> rows) : m_rows(std::move(rows)) {}
    // The header row alone sets the width; a table without rows has no columns.
    int ColumnCount() const override { return m_rows.isEmpty() ? 0 : int(m_rows[0].size()); }
    int RowCount() const override { return int(m_rows.size()); }
    QString Cells(int col, int row) const override
    {
        ++reads;
        // value() returns an empty string for a row or column out of range, so column -1 reads as
        // an empty cell instead of stopping the test.
        return m_rows.value(row).value(col);
    }
    // Mutable because Cells() is const and still has to count.
    mutable int reads = 0;

private:
    QList<QStringList> m_rows;
};

const QStringList savedHeader{QStringLiteral("Group"), QStringLiteral("Saved Searches")};

} // namespace

using Rows = QList<QStringList>;

class TestGridHelpers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void getColIndex_data();
    void getColIndex();
    void checkNoDuplicate_data();
    void checkNoDuplicate();
    void headerOnlyReadsNoCell_data();
    void headerOnlyReadsNoCell();
};

void TestGridHelpers::getColIndex_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("expected");
    const Rows saved{savedHeader, {"", ""}};
    QTest::newRow("exact") << saved << "Saved Searches" << 1;
    QTest::newRow("lower case") << saved << "saved searches" << 1;
    // Blanks and tabs around the title asked for are ignored; a later case shows the same for the
    // header cell, line end included.
    QTest::newRow("upper case, blanks around") << saved << "  SAVED SEARCHES \t" << 1;
    QTest::newRow("first column") << saved << "group" << 0;
    QTest::newRow("no such title") << saved << "Phrase" << -1;
    QTest::newRow("header cell trimmed") << Rows{{" Group\r\n", "x"}} << "GROUP" << 0;
    QTest::newRow("only A to Z ignore case")
        << Rows{{QStringLiteral("été"), "x"}} << QStringLiteral("ÉTÉ") << -1;
    // Column 2 matches as well, since case is ignored, but the lowest index is expected.
    QTest::newRow("first match wins") << Rows{{"a", "b", "A"}} << "a" << 0;
    QTest::newRow("data rows not looked at") << Rows{{"a", "b"}, {"Phrase", "c"}} << "Phrase" << -1;
    QTest::newRow("no columns") << Rows{} << "Group" << -1;
}

void TestGridHelpers::getColIndex()
{
    QFETCH(Rows, rows);
    QFETCH(QString, title);
    QFETCH(int, expected);
    QCOMPARE(GetColIndex(TinyGrid(rows), title), expected);
}

void TestGridHelpers::checkNoDuplicate_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("colName");
    // True means that the text is not in the column yet and may be added.
    QTest::addColumn<bool>("expected");
    const Rows placeholder{savedHeader, {"", ""}};
    const Rows three{savedHeader, {"Fruit", "apple"}, {"", "sale"}, {"Shoes", "red shoes"}};
    QTest::newRow("placeholder, any text") << placeholder << "sale"
                                           << "Saved Searches" << true;
    // The placeholder row holds empty cells, so an empty text counts as already there, while any
    // other text is free.
    QTest::newRow("placeholder, empty text") << placeholder << ""
                                             << "Saved Searches" << false;
    QTest::newRow("present") << three << "sale"
                             << "Saved Searches" << false;
    QTest::newRow("last row") << three << "red shoes"
                              << "saved searches" << false;
    // Unlike column titles, cell texts are compared exactly: "Apple" is no duplicate of "apple",
    // nor " sale" of "sale".
    QTest::newRow("other letter case") << three << "Apple"
                                       << "Saved Searches" << true;
    QTest::newRow("not trimmed") << three << " sale"
                                 << "Saved Searches" << true;
    QTest::newRow("other column") << three << "Fruit"
                                  << "Saved Searches" << true;
    QTest::newRow("group column") << three << "Fruit"
                                  << "Group" << false;
    // The "sale" row has an empty group cell, and that is what the empty text matches.
    QTest::newRow("empty group present") << three << ""
                                         << "Group" << false;
    // The text stands in row 0 only, which is the header and must not be searched.
    QTest::newRow("header not a data row") << three << "Saved Searches"
                                           << "Saved Searches" << true;
    QTest::newRow("unknown column, text") << three << "sale"
                                          << "Phrase" << true;
    // An unknown column behaves as if its cells were all empty: "sale" matches none of them, the
    // empty text matches the first.
    QTest::newRow("unknown column, empty text") << three << ""
                                                << "Phrase" << false;
    // Without data rows there is nothing to match, so even the empty text is free, unlike with the
    // placeholder row.
    QTest::newRow("header only") << Rows{savedHeader} << ""
                                 << "Saved Searches" << true;
    QTest::newRow("no rows") << Rows{} << ""
                             << "Saved Searches" << true;
}

void TestGridHelpers::checkNoDuplicate()
{
    QFETCH(Rows, rows);
    QFETCH(QString, text);
    QFETCH(QString, colName);
    QFETCH(bool, expected);
    const TinyGrid grid(rows);
    QCOMPARE(CheckNoDuplicate(grid, text, colName), expected);
    // By index the same answers, with -1 standing for an unknown title.
    QCOMPARE(CheckNoDuplicateIndex(grid, text, GetColIndex(grid, colName)), expected);
}

void TestGridHelpers::headerOnlyReadsNoCell_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::newRow("header only") << Rows{savedHeader};
    QTest::newRow("no rows") << Rows{};
}

void TestGridHelpers::headerOnlyReadsNoCell()
{
    QFETCH(Rows, rows);
    const TinyGrid grid(rows);
    // The empty text is the telling one: TinyGrid gives an empty cell for a read past the last
    // row, which would match and turn the answer to false.
    QVERIFY(CheckNoDuplicate(grid, QString(), QStringLiteral("Group")));
    QVERIFY(CheckNoDuplicateIndex(grid, QString(), 0));
    // Both checks ran on the same grid, so one count covers them both.
    QCOMPARE(grid.reads, 0);
}

QTEST_MAIN(TestGridHelpers)
#include "tst_gridhelpers.moc"
