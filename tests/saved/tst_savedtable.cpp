/*
 * Checks SavedTable, a table model of group and phrase rows with a filter, sorting, a duplicate
 * test and work done on other threads. Most tests run one table through a change and compare it
 * with something simpler: a list written by hand, FilterPattern applied cell by cell, a plain
 * stable sort, or a fresh table given the same rows. shownRows reads what the filter lets through
 * and allRows every stored row, both as "group|phrase" texts that rowsOf turns into rows.
 * Snapshots, growths and read-ahead are made from the rows of one moment, so their tests change
 * the table afterwards and check that neither side disturbs the other.
 */
#include "addressspace.h"
#include "bigtable.h"
#include "boundedthread.h"
#include "common/casefold.h"
#include "rows.h"
#include "saved/filter/filterpattern.h"
#include "saved/model/savedtable.h"
#include "saved/model/savedtablegrid.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

#include <thread>

namespace {

using SortKeys = QList<std::pair<int, Qt::SortOrder>>;

// The usual choice of columns for a filter: a row is shown when either its group or its phrase
// matches.
const QList<int> both{SavedTable::GroupColumn, SavedTable::PhraseColumn};

// The rows a filter must show, found the slow, sure way: every cell tested
// with FilterPattern on its own.
QStringList patternRows(const QList<SavedSearch>& rows, const QString& typed,
                        const QList<int>& columns)
{
    // The pattern is made once and used for every cell, so typed text means the same in all rows.
    const FilterPattern pattern(typed);
    // The second argument tells whether the cell holds a "<" and so may have tags to strip before
    // matching.
    const auto matches = [&](const QString& cell) {
        return pattern.matchesCell(cell, cell.contains(u'<'));
    };
    QStringList out;
    for (const SavedSearch& row : rows) {
        // With no columns this shows no row, whereas the table then shows every row, so it can
        // stand as the expected answer when at least one column is given.
        if ((columns.contains(SavedTable::GroupColumn) && matches(row.group)) ||
            (columns.contains(SavedTable::PhraseColumn) && matches(row.phrase)))
            out << row.group + u'|' + row.phrase;
    }
    return out;
}

} // namespace

// Qt Test runs each slot by itself and calls a slot ending in _data first to get the rows for the
// slot of the same name. No state is kept in the class: each test makes its own tables, so tests
// can be added or moved freely.
class TestSavedTable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void emptyTable();
    void appendFillsOnlyThePlaceholder();
    void appendIsOneBatch();
    void duplicatesAreFoundInHiddenRows();
    void appendNewPhrasesAndDefaults();
    void deleteRows_data();
    void deleteRows();
    void deleteUnderFilterKeepsHiddenRows();
    void removingMostRowsKeepsTheDuplicateTest_data();
    void removingMostRowsKeepsTheDuplicateTest();
    void phraseLines();
    void filter_data();
    void filter();
    void filterNonAsciiAndLiterals();
    void filterShowsAppendedRowsUntilNextFilter();
    void filterAnswersAsThePattern_data();
    void filterAnswersAsThePattern();
    void typingOnAndBackAnswersAsAFreshTable();
    void largeTableAnswersAsThePattern();
    void appendedRowsAnswerAsAFreshTable_data();
    void appendedRowsAnswerAsAFreshTable();
    void clearFiltersTidiesUp();
    void clearFiltersAfterBlankRowsCame();
    void counts_data();
    void counts();
    void sort_data();
    void sort();
    void sortKeepsTheFilter();
    void sortMatchesAPlainSort();
    void setRowsTakesWidths();
    void gridCountsTheHeaderRow();
    void importSkipsPhrasesOfHiddenRows();
    void duplicatesFoundAfterDeletingACopy();
    void snapshotKeepsTheRowsItWasTaken_data();
    void snapshotKeepsTheRowsItWasTaken();
    void adoptedContentFindsDuplicates();
    void growthAddsAsAppendNewPhrases_data();
    void growthAddsAsAppendNewPhrases();
    void growthRefusedOnceTheRowsChanged_data();
    void growthRefusedOnceTheRowsChanged();
    void growthTakenUnderANewFilter();
    void growthCopiesTheIndexWhileTheTableChanges();
    void readAheadAnswersAsWithout_data();
    void readAheadAnswersAsWithout();
    void readAheadWithoutAThread();
    void readListIndexedOnItsOwnThread_data();
    void readListIndexedOnItsOwnThread();
};

// A table without rows still shows one blank placeholder row. That is why rowCount is 1 while
// hasNoPhrases holds, and why the grid, which adds a header row, counts 2. Cells takes the column
// first, then the row.
void TestSavedTable::emptyTable()
{
    SavedTable table;
    const SavedTableGrid grid(table);
    QCOMPARE(grid.RowCount(), 2);
    QCOMPARE(grid.ColumnCount(), 2);
    QCOMPARE(table.columnCount(), 2);
    QCOMPARE(grid.Cells(0, 0), QStringLiteral("Group"));
    QCOMPARE(grid.Cells(1, 0), QStringLiteral("Saved Searches"));
    QCOMPARE(shownRows(table), QStringList{"|"});
    QVERIFY(table.hasNoPhrases());
    QCOMPARE(table.columnWidths(), (QList<int>{170, 290}));
    QCOMPARE(table.rowCount(), 1);
    QCOMPARE(table.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Saved Searches"));
    QVERIFY(!(table.flags(table.index(0, 0)) & Qt::ItemIsEditable));
}

void TestSavedTable::appendFillsOnlyThePlaceholder()
{
    SavedTable table;
    // The first append fills the placeholder, so one row is left instead of a blank one followed
    // by "Shoes|sale".
    table.append("Shoes", "sale");
    QCOMPARE(shownRows(table), QStringList{"Shoes|sale"});
    table.append("", "boots");
    QCOMPARE(shownRows(table), (QStringList{"Shoes|sale", "|boots"}));

    // A first row without phrase, as a foreign file may bring, is kept.
    SavedTable foreign;
    foreign.setRows(rowsOf({"g|", "|b"}), {});
    foreign.append("", "c");
    QCOMPARE(shownRows(foreign), (QStringList{"g|", "|b", "|c"}));
}

void TestSavedTable::appendIsOneBatch()
{
    SavedTable table;
    // This row takes the placeholder before the spies are set, so the batch below is a plain
    // append behind an existing row.
    table.append("", "first");
    QSignalSpy inserted(&table, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(&table, &QAbstractItemModel::modelReset);
    QList<SavedSearch> rows;
    for (int i = 0; i < 1000; ++i)
        rows.append({"", QString::number(i)});
    table.appendRows(rows);
    // Either signal will do, but one in all: a signal for each row would count 1000 here and make
    // every attached view update as often.
    QCOMPARE(inserted.size() + reset.size(), 1);
    QCOMPARE(table.rowCount(), 1001);
}

void TestSavedTable::duplicatesAreFoundInHiddenRows()
{
    SavedTable table;
    table.appendRows(rowsOf({"|sale", "|boots"}));
    table.applyFilter("boo", both);
    QCOMPARE(shownRows(table), QStringList{"|boots"});
    QVERIFY(table.hasPhrase("sale"));
    // The duplicate test is case-sensitive, unlike the filter: "Sale" is a new phrase beside
    // "sale".
    QVERIFY(!table.hasPhrase("Sale"));
    // Row numbers count shown rows. Row 0 is "boots" here although "sale" is stored before it.
    table.deleteRows(0, 0);
    QVERIFY(!table.hasPhrase("boots"));
    QVERIFY(table.hasPhrase("sale"));
}

void TestSavedTable::appendNewPhrasesAndDefaults()
{
    SavedTable table;
    table.append("", "a");
    // The result is the number of rows added: "a" is held, the empty phrase is skipped, and the
    // second "b" repeats the first, which leaves "b" and "c".
    QCOMPARE(table.appendNewPhrases({"a", "", "b", "b", "c"}), 2);
    QCOMPARE(shownRows(table), (QStringList{"|a", "|b", "|c"}));

    SavedTable defaults;
    // An entry is split at its first bar and both sides are trimmed, so "x|a|b" has group "x" and
    // phrase "a|b". Without a bar all of it is the phrase, and "empty|" brings no row because its
    // phrase is empty.
    const QStringList entries{"ecommerce sites|amazon.com", " keywords|free shipping ", "no group",
                              "empty|", "x|a|b"};
    defaults.appendDefaults(entries);
    QCOMPARE(shownRows(defaults), (QStringList{"ecommerce sites|amazon.com",
                                               "keywords|free shipping", "|no group", "x|a|b"}));
    // A second run finds all four phrases held and adds nothing.
    defaults.appendDefaults(entries);
    QCOMPARE(defaults.rowCount(), 4);
}

void TestSavedTable::deleteRows_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<QStringList>("expected");
    // A selection of -1 to -1 means that no row is selected. The single row is then deleted all
    // the same, while a table of two rows stays as it is. Deleting the last row brings the
    // placeholder back.
    QTest::newRow("single row, no selection") << QStringList{"g|a"} << -1 << -1 << QStringList{"|"};
    QTest::newRow("rows 1 to 2 of five")
        << QStringList{"|a", "|b", "|c", "|d", "|e"} << 1 << 2 << QStringList{"|a", "|d", "|e"};
    QTest::newRow("all rows") << QStringList{"|a", "|b"} << 0 << 1 << QStringList{"|"};
    QTest::newRow("no selection") << QStringList{"|a", "|b"} << -1 << -1 << QStringList{"|a", "|b"};
    // The range is cut at the last row: 2 to 9 of three rows deletes just "c".
    QTest::newRow("past the end") << QStringList{"|a", "|b", "|c"} << 2 << 9
                                  << QStringList{"|a", "|b"};
}

void TestSavedTable::deleteRows()
{
    QFETCH(QStringList, rows);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(QStringList, expected);
    SavedTable table;
    table.appendRows(rowsOf(rows));
    table.deleteRows(first, last);
    QCOMPARE(shownRows(table), expected);
    QCOMPARE(table.columnWidths(), (QList<int>{170, 290}));
}

void TestSavedTable::deleteUnderFilterKeepsHiddenRows()
{
    SavedTable table;
    table.appendRows(rowsOf({"|red", "|blue", "|green"}));
    table.applyFilter("blue", both);
    QCOMPARE(shownRows(table), QStringList{"|blue"});
    // Shown row 0 is stored row 1, so "blue" must go and not "red".
    table.deleteRows(0, 0);
    // No placeholder appears while hidden rows are left: the view is empty, not the table.
    QCOMPARE(table.rowCount(), 0);
    QCOMPARE(allRows(table), (QStringList{"|red", "|green"}));
}

// The two ways of removing rows are joined with an index made before or after, since an index made
// before points at texts that then move, while one made after is built from the moved texts.
void TestSavedTable::removingMostRowsKeepsTheDuplicateTest_data()
{
    QTest::addColumn<bool>("indexFirst");
    QTest::addColumn<bool>("byClearFilters");
    QTest::newRow("deleted, index made before") << true << false;
    QTest::newRow("deleted, index made after") << false << false;
    QTest::newRow("blank rows cleared, index made before") << true << true;
}

void TestSavedTable::removingMostRowsKeepsTheDuplicateTest()
{
    // Enough text goes with the removed rows that the table lets it go and
    // moves the texts left: the duplicate test must follow them.
    QFETCH(bool, indexFirst);
    QFETCH(bool, byClearFilters);
    constexpr int kRows = 20000;
    constexpr int kKept = 100;
    // With ClearFilters the padding is all blanks, which makes the rows to be removed blank
    // phrases; otherwise it is letters and the rows are removed by number.
    const QString padding(100, byClearFilters ? u' ' : u'x');
    QList<SavedSearch> rows;
    for (int i = 0; i < kRows; ++i) {
        // The last 100 rows stay, from 19900 on, so the texts left lie at the far end of what was
        // stored.
        const bool kept = i >= kRows - kKept;
        rows.append({QStringLiteral("g"), kept || !byClearFilters
                                              ? QStringLiteral("phrase %1 ").arg(i) + padding
                                              : padding});
    }
    SavedTable table;
    table.setRows(rows, {});
    // Asking hasPhrase once makes the index while all 20000 rows are still there.
    if (indexFirst)
        QVERIFY(table.hasPhrase(rows.back().phrase));
    // Both branches remove the same first 19900 rows, numbers 0 to 19899, and so share the checks
    // below.
    if (byClearFilters)
        table.ClearFilters();
    else
        table.deleteRows(0, kRows - kKept - 1);
    QCOMPARE(table.totalRows(), kKept);
    // Former row 19900 is now row 0; its text must have moved along unchanged, trailing padding
    // included.
    QCOMPARE(table.storedText(SavedTable::PhraseColumn, 0), rows[kRows - kKept].phrase);
    QVERIFY(table.hasPhrase(rows[kRows - kKept].phrase));
    QVERIFY(table.hasPhrase(rows.back().phrase));
    if (!byClearFilters)
        QVERIFY(!table.hasPhrase(rows.front().phrase));
    // One phrase is held and one is new. The new row comes at index 100, right behind the kept
    // ones.
    QCOMPARE(table.appendNewPhrases({rows.back().phrase, QStringLiteral("new one")}), 1);
    QCOMPARE(table.storedText(SavedTable::PhraseColumn, kKept), QStringLiteral("new one"));
    // Looks for "phrase 19999", so the filter too must read the texts where they now are.
    table.applyFilter(QStringLiteral("phrase %1").arg(kRows - 1), both);
    QCOMPARE(table.rowCount(), 1);
}

void TestSavedTable::phraseLines()
{
    SavedTable table;
    table.setRows(rowsOf({"g|a", "h|", "|b", "|c"}), {});
    // The range takes in rows 0 to 2, but "h|" has no phrase and gives no line. Each line ends
    // with CR LF, the last one too. Without arguments all rows are taken, and -1 to -1 gives an
    // empty text.
    QCOMPARE(table.phraseLines(0, 2), QStringLiteral("a\r\nb\r\n"));
    QCOMPARE(table.phraseLines(1, 1), QString());
    QCOMPARE(table.phraseLines(-1, -1), QString());
    QCOMPARE(table.phraseLines(), QStringLiteral("a\r\nb\r\nc\r\n"));
}

void TestSavedTable::filter_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<int>>("columns");
    QTest::addColumn<QStringList>("expected");
    // The same four rows as in filter(); the two lists must be kept alike, because some cases
    // expect every row back.
    const QStringList rows{"Shoes|red boots", "hats|Push ups", "|sh<b>oe</b>s", "other|x"};
    QTest::newRow("either column, any case")
        << "sh" << both << QStringList{"Shoes|red boots", "hats|Push ups", "|sh<b>oe</b>s"};
    QTest::newRow("group only") << "sh" << QList<int>{0} << QStringList{"Shoes|red boots"};
    QTest::newRow("no column") << "sh" << QList<int>{} << rows;
    QTest::newRow("tags stripped") << "shoes" << QList<int>{1} << QStringList{"|sh<b>oe</b>s"};
    // The "<b>" in the third phrase holds the typed characters, but tags are taken out before
    // matching.
    QTest::newRow("tag text not matched") << "b>" << QList<int>{1} << QStringList{};
    QTest::newRow("blank inside kept") << "s h" << both << QStringList{};
    // A star stands for any run of characters within one cell: "r", "ed boo", "ts".
    QTest::newRow("star") << "r*ts" << both << QStringList{"Shoes|red boots"};
    QTest::newRow("question mark") << "b??ts" << both << QStringList{"Shoes|red boots"};
    // Stars alone match every cell, even though the column still counts as filtered.
    QTest::newRow("only stars") << "**" << QList<int>{1} << rows;
    // "Push ups" has no blank after its last letter, and the typed blank is not trimmed away, so
    // nothing matches.
    QTest::newRow("trailing blank against trimmed cell") << "ups " << both << QStringList{};
    // A list that names just an unknown column matches nothing, while an empty list shows every
    // row.
    QTest::newRow("unknown column") << "sh" << QList<int>{-1} << QStringList{};
    QTest::newRow("literal quote and operators") << "\"=" << both << QStringList{};
}

void TestSavedTable::filter()
{
    QFETCH(QString, typed);
    QFETCH(QList<int>, columns);
    QFETCH(QStringList, expected);
    SavedTable table;
    table.appendRows(rowsOf({"Shoes|red boots", "hats|Push ups", "|sh<b>oe</b>s", "other|x"}));
    table.applyFilter(typed, columns);
    QCOMPARE(shownRows(table), expected);
    for (int col : {0, 1})
        QCOMPARE(table.isFiltered(col), columns.contains(col));
    // Whatever the filter hides, totalRows goes on counting stored rows.
    QCOMPARE(table.totalRows(), 4);
}

void TestSavedTable::filterNonAsciiAndLiterals()
{
    SavedTable table;
    table.appendRows(rowsOf({QStringLiteral("|ÉTÉ sale"), "|say \"hi\"", "|a<b", "|x!=y"}));
    // Case is ignored beyond ASCII too: the typed lower-case letters find the capitals.
    table.applyFilter(QStringLiteral("été"), both);
    QCOMPARE(shownRows(table), QStringList{QStringLiteral("|ÉTÉ sale")});
    table.applyFilter("\"hi", both);
    QCOMPARE(shownRows(table), QStringList{"|say \"hi\""});
    // A "<" that no ">" closes does not start a tag, so it stays in the cell and can be found.
    table.applyFilter("a<", both);
    QCOMPARE(shownRows(table), QStringList{"|a<b"});
    table.applyFilter("!=", both);
    QCOMPARE(shownRows(table), QStringList{"|x!=y"});
}

void TestSavedTable::filterShowsAppendedRowsUntilNextFilter()
{
    SavedTable table;
    table.appendRows(rowsOf({"|one", "|two"}));
    table.applyFilter("one", both);
    table.append("", "three");
    // "three" does not match "one", yet it is shown so that a user sees what was just added;
    // applying the same filter again hides it.
    QCOMPARE(shownRows(table), (QStringList{"|one", "|three"}));
    table.applyFilter("one", both);
    QCOMPARE(shownRows(table), QStringList{"|one"});
    // Typed text of blanks alone counts as no filter, and every row comes back in stored order.
    table.applyFilter("  ", both);
    QCOMPARE(shownRows(table), (QStringList{"|one", "|two", "|three"}));
    QVERIFY(!table.isFiltered(1));
}

void TestSavedTable::filterAnswersAsThePattern_data()
{
    // Plain ASCII typed text is looked for in a lowered copy of the phrases;
    // these cells are where such a copy could answer otherwise.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("expected");
    const QString digits = QStringLiteral("|0123456789abcdefghijklmnopqrstuvwxyz tail");
    const QString emoji = QStringLiteral("|x\U0001F600ab");
    QTest::newRow("letter case") << "ABC" << QStringList{"|xaBcx", digits};
    // "|xxab" is followed by "|cdxx": if the phrases lay end to end without a break, "b" and "c"
    // would meet and give a false match.
    QTest::newRow("not across two phrases") << "bc" << QStringList{"|xaBcx", digits};
    QTest::newRow("at the end of a long phrase") << "tail" << QStringList{digits};
    // The digits take places 0 to 9 and the letters go on from 10, so "efgh" lies at 14 to 17 and
    // crosses from the first sixteen characters into the next.
    QTest::newRow("across sixteen characters") << "efgh" << QStringList{digits};
    // mid(1) drops the bar, and the added "s" makes the typed text one character longer than the
    // phrase it otherwise equals.
    QTest::newRow("longer than the phrase") << digits.mid(1) + u's' << QStringList{};
    // Lowering a letter adds 0x20. Done to "@" (0x40) that would give the backtick (0x60), and to
    // "[" (0x5B) the brace (0x7B), so the row with a backtick and a brace must not be found by
    // either.
    QTest::newRow("at sign is no letter") << "@" << QStringList{};
    QTest::newRow("bracket is no letter") << "[" << QStringList{"|a[b"};
    QTest::newRow("blank before, cell trimmed") << " ab" << QStringList{};
    QTest::newRow("blank inside") << "a b" << QStringList{"|  a b  "};
    QTest::newRow("tags stripped") << "shoes" << QStringList{"|sh<b>oe</b>s"};
    QTest::newRow("tag text not matched") << "<b>" << QStringList{};
    // The cell holds a letter outside ASCII that folds to a plain "k", so typed ASCII must find it
    // although the cell has no "k" of its own. The long s below is the same case.
    QTest::newRow("Kelvin sign folds to k") << "kel" << QStringList{QStringLiteral("|\u212Aelvin")};
    QTest::newRow("long s folds to s") << "sun" << QStringList{QStringLiteral("|\u017Fun")};
    // Folding goes letter by letter, so one sharp s does not become two letters and "Straße" is
    // left out.
    QTest::newRow("sharp s is not ss") << "strasse" << QStringList{"|STRASSE"};
    QTest::newRow("sharp s typed")
        << QStringLiteral("straße") << QStringList{QStringLiteral("|Straße")};
    QTest::newRow("accents") << QStringLiteral("été") << QStringList{QStringLiteral("|ÉTÉ")};
    // The emoji takes two UTF-16 units just before "ab", and neither half may upset the match
    // beside it.
    QTest::newRow("ASCII beside a surrogate pair")
        << "ab" << QStringList{"|xaBcx", "|xxab", digits, emoji};
    QTest::newRow("surrogate pair typed") << QStringLiteral("\U0001F600") << QStringList{emoji};
    QTest::newRow("group") << "grp" << QStringList{"grp|zz"};
    QTest::newRow("star") << "a*b" << QStringList{"|xaBcx", "|xxab",    digits, "|a`b{",
                                                  "|a[b",   "|  a b  ", emoji};
}

void TestSavedTable::filterAnswersAsThePattern()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, expected);
    const QList<SavedSearch> rows =
        rowsOf({"|xaBcx", "|xxab", "|cdxx", "|0123456789abcdefghijklmnopqrstuvwxyz tail", "|a`b{",
                "|a[b", "|  a b  ", "|sh<b>oe</b>s", QStringLiteral("|\u212Aelvin"),
                QStringLiteral("|\u017Fun"), "|STRASSE", QStringLiteral("|Straße"),
                QStringLiteral("|ÉTÉ"), QStringLiteral("|x\U0001F600ab"), "grp|zz"});
    SavedTable table;
    table.setRows(rows, {});
    table.applyFilter(typed, both);
    QCOMPARE(shownRows(table), expected);
    // The list written by hand is itself checked against FilterPattern, so a wrong expectation
    // cannot pass along with a wrong table.
    QCOMPARE(expected, patternRows(rows, typed, both));
}

void TestSavedTable::typingOnAndBackAnswersAsAFreshTable()
{
    // Each answer may come from an earlier one; a fresh table has none.
    const QList<SavedSearch> rows = bigTable(3000, 11);
    SavedTable table;
    table.setRows(rows, {});
    // The order matters: text grows, shrinks again, changes case and gains or loses wildcards.
    // Going from "a" to "ab" can narrow the rows shown before, while "ab" back to "a" cannot, and
    // "x*yz" after "x*y" does the same with a star.
    const QStringList typing{"a",
                             "ab",
                             "abc",
                             "ab",
                             "a",
                             "",
                             "A",
                             "b a",
                             "b",
                             "x*y",
                             "x*yz",
                             "x*y",
                             "b?",
                             "b",
                             QStringLiteral("é"),
                             QStringLiteral("éa"),
                             "ab",
                             ""};
    // The second pass types the same texts over the phrase column alone, so an answer remembered
    // for both columns must not be used again.
    for (const QList<int>& columns : {both, QList<int>{SavedTable::PhraseColumn}}) {
        for (const QString& typed : typing) {
            table.applyFilter(typed, columns);
            SavedTable fresh;
            fresh.setRows(rows, {});
            fresh.applyFilter(typed, columns);
            QCOMPARE(shownRows(table), shownRows(fresh));
            QCOMPARE(table.groupCount(), fresh.groupCount());
            QCOMPARE(table.savedCount(), fresh.savedCount());
        }
    }
    // A sort puts rows elsewhere: what was remembered no longer holds.
    table.applyFilter("ab", both);
    table.sortRows({{SavedTable::PhraseColumn, Qt::DescendingOrder}});
    // Taken under "ab" after the sort; typing "a" and then "ab" again must come back to the same
    // number.
    const int groups = table.groupCount();
    table.applyFilter("a", both);
    table.applyFilter("ab", both);
    QStringList expected = patternRows(rows, "ab", both);
    // The expected rows come in the old order, so they are sorted here as the table was: by the
    // folded text behind the first bar, greatest first.
    std::sort(expected.begin(), expected.end(), [](const QString& a, const QString& b) {
        return compareFolded(QStringView(a).mid(a.indexOf(u'|') + 1),
                             QStringView(b).mid(b.indexOf(u'|') + 1)) > 0;
    });
    QCOMPARE(shownRows(table), expected);
    QCOMPARE(table.groupCount(), groups);
}

void TestSavedTable::largeTableAnswersAsThePattern()
{
    // Long enough to be read by more than one thread, and for the table to
    // make ahead what its filter needs once the event loop runs; with a
    // non-ASCII letter now and then.
    const QList<SavedSearch> rows = bigTable(120000, 5);
    SavedTable table;
    table.setRows(rows, {});
    const QStringList typing{"a",     "ab", "Ab", "group 0042", "9 ", QStringLiteral("é,"),
                             "a*z?q", "x",  "xy", "a",          "7"};
    // The first round runs on the rows in the order they were set, the second on the sorted rows.
    for (int round = 0; round < 2; ++round) {
        // Read from the table at the start of each round, so that the expected rows follow the
        // order the table has by then.
        const QList<SavedSearch> inOrder = rowsOf(allRows(table));
        for (const QString& typed : typing) {
            table.applyFilter(typed, both);
            const QStringList expected = patternRows(inOrder, typed, both);
            QCOMPARE(table.rowCount(), expected.size());
            QCOMPARE(shownRows(table), expected);
        }
        table.ClearFilters();
        // Every row is back, which also means that no phrase here is blank, as clearing the filter
        // would have removed it.
        QCOMPARE(table.rowCount(), rows.size());
        QCOMPARE(table.groupCount(), 500);
        table.sortRows({{SavedTable::PhraseColumn, Qt::AscendingOrder}});
        // Lets the event loop run, so that the second round can meet what the table made ahead for
        // the sorted rows.
        QTest::qWait(300);
    }
}

// An Add extends what the filter keeps of every row (the lowered copy of the
// phrases, the list of every row and its group count) instead of making it
// again: answers and counts must stay those of a table made with the rows.
void TestSavedTable::appendedRowsAnswerAsAFreshTable_data()
{
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<bool>("deleteLonely"); // the only row of group "lonely" goes first
    QTest::addColumn<bool>("filtered");     // a filter is on when the rows come
    // Enters each case twice, with and without a filter on, and adds ", filtered" to the name of
    // the second.
    const auto add = [](const char* name, const QStringList& added, bool deleteLonely = false) {
        for (const bool filtered : {false, true})
            QTest::addRow("%s%s", name, filtered ? ", filtered" : "")
                << added << deleteLonely << filtered;
    };
    add("existing group", {"group 0001|new words"});
    // Groups are compared trimmed and without regard to case, so " GROUP 0001 " must not raise the
    // group count.
    add("existing group, other case and blanks", {" GROUP 0001 |new words"});
    add("new group", {"brand new|words"});
    // Both rows are new, but "fresh" and "FRESH" are one group, so the count may rise by one at
    // most.
    add("new group twice", {"fresh|a words", "FRESH|b words"});
    add("no group", {"|words"});
    add("tagged", {"group 0002|<b>bold</b> words"});
    add("non-ASCII", {QStringLiteral("|été words")});
    add("blank phrase", {"group 0003|   "});
    add("empty phrase among others", {"x|a words", "y|"});
    // The group's one row is gone before "Lonely" comes, so the group has to count as new again,
    // where in the next case it is still there.
    add("group whose rows were deleted", {"Lonely|back again"}, true);
    add("group that keeps its rows", {"Lonely|back again"});
}

void TestSavedTable::appendedRowsAnswerAsAFreshTable()
{
    QFETCH(QStringList, added);
    QFETCH(bool, deleteLonely);
    QFETCH(bool, filtered);
    // The lonely row is put first, so that deleting row 0 removes it. rows is changed along with
    // the table, as the fresh table is made from it.
    QList<SavedSearch> rows = rowsOf({"lonely|only row"}) + bigTable(3000, 7);
    SavedTable table;
    table.setRows(rows, {});
    if (deleteLonely) {
        table.deleteRows(0, 0);
        rows.removeFirst();
    }
    // The copy of the phrases made, the list of every row and its groups
    // remembered.
    table.applyFilter("a", both);
    table.ClearFilters();
    QVERIFY(table.groupCount() > 0);
    // With this filter on, the rows are added while the remembered list of every row is not the
    // one shown.
    if (filtered)
        table.applyFilter("wo", both);
    table.appendRows(rowsOf(added));
    rows += rowsOf(added);

    SavedTable fresh;
    fresh.setRows(rows, {});
    // Rows added under a filter are shown until the next one is applied, so the two tables can be
    // compared at this point just when no filter is on.
    if (!filtered) {
        QCOMPARE(shownRows(table), shownRows(fresh));
        QCOMPARE(table.groupCount(), fresh.groupCount());
    }
    // Starts with texts that find the old and the new rows, then tags, groups, wildcards and the
    // empty text, and ends on "wo" again so that an earlier answer may be reused.
    const QStringList typing{
        "a", "wo", "wor", QStringLiteral("é"), "bold", "<b>", "group", "0001", "lon", "x*",
        "?", "",   "wo"};
    for (const QString& typed : typing) {
        table.applyFilter(typed, both);
        fresh.applyFilter(typed, both);
        QCOMPARE(shownRows(table), shownRows(fresh));
        QCOMPARE(table.groupCount(), fresh.groupCount());
        QCOMPARE(table.savedCount(), fresh.savedCount());
    }
}

void TestSavedTable::clearFiltersAfterBlankRowsCame()
{
    // Clearing remembers the list of every row; new rows make it stale.
    SavedTable table;
    table.setRows(rowsOf({"|a", "|b"}), {});
    table.applyFilter("a", both);
    table.ClearFilters();
    // The first new row has a blank phrase, so the second clearing must remove it, and its group
    // "g" with it, which leaves a group count of 0.
    table.appendRows(rowsOf({"g|  ", "|c"}));
    table.applyFilter("c", both);
    table.ClearFilters();
    QCOMPARE(shownRows(table), (QStringList{"|a", "|b", "|c"}));
    QCOMPARE(table.groupCount(), 0);
}

void TestSavedTable::clearFiltersTidiesUp()
{
    SavedTable table;
    // "g| " and "h|" have no phrase beyond blanks, and neither is shown by the filter; clearing
    // the filter removes such rows from the table, not just from view.
    table.setRows(rowsOf({"g| ", "|a", "h|"}), {100, 200});
    table.applyFilter("a", both);
    table.ClearFilters();
    QCOMPARE(shownRows(table), QStringList{"|a"});
    QVERIFY(!table.isFiltered(0));

    SavedTable blank;
    blank.setRows(rowsOf({"g| ", "h|"}), {100, 200});
    // Here no row survives, and the table becomes a new one: the placeholder comes back, and the
    // widths 100 and 200 give way to the defaults.
    blank.ClearFilters();
    QCOMPARE(shownRows(blank), QStringList{"|"});
    QCOMPARE(blank.columnWidths(), (QList<int>{170, 290}));
}

void TestSavedTable::counts_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("saved");
    QTest::addColumn<int>("groups");
    QTest::newRow("empty") << QStringList{} << "" << 0 << 0;
    // Trimmed and without case the three spellings are one group. "|d" has none: it adds to the
    // saved searches but not to the groups.
    QTest::newRow("one group in three spellings")
        << QStringList{"Shoes|a", " shoes|b", "SHOES|c", "|d"} << "" << 4 << 1;
    QTest::newRow("non-ASCII case")
        << QStringList{QStringLiteral("Été|a"), QStringLiteral("été|b")} << "" << 2 << 1;
    // A first row with an empty phrase makes both counts 0, even though the second row has a group
    // and a phrase.
    QTest::newRow("first phrase empty") << QStringList{"g|", "h|b"} << "" << 0 << 0;
    // Both counts go by the rows shown: three of the ten phrases hold an "x".
    QTest::newRow("filter shows 3 of 10") << QStringList{"a|x1", "b|x2", "c|x3", "d|y",  "e|y1",
                                                         "f|y2", "g|y3", "h|y4", "i|y5", "j|y6"}
                                          << "x" << 3 << 3;
}

void TestSavedTable::counts()
{
    QFETCH(QStringList, rows);
    QFETCH(QString, typed);
    QFETCH(int, saved);
    QFETCH(int, groups);
    SavedTable table;
    table.setRows(rowsOf(rows), {});
    if (!typed.isEmpty())
        table.applyFilter(typed, both);
    QCOMPARE(table.savedCount(), saved);
    QCOMPARE(table.groupCount(), groups);
}

void TestSavedTable::sort_data()
{
    QTest::addColumn<QList<std::pair<int, Qt::SortOrder>>>("keys");
    QTest::addColumn<QStringList>("expected");
    using Keys = QList<std::pair<int, Qt::SortOrder>>;
    // "b|apple" and "a|Apple" are equal without case, so they keep the order they were given in.
    // The empty phrase comes last.
    QTest::newRow("phrase ascending")
        << Keys{{1, Qt::AscendingOrder}}
        << QStringList{"b|apple", "a|Apple", "|banana", "b|cherry", "a|"};
    // Turning the order round leaves the equal pair as it was and the empty phrase at the end.
    QTest::newRow("phrase descending")
        << Keys{{1, Qt::DescendingOrder}}
        << QStringList{"b|cherry", "|banana", "b|apple", "a|Apple", "a|"};
    // Empty cells come last for each key: "a|" closes its group, and "|banana", without a group,
    // closes the list.
    QTest::newRow("group, then phrase")
        << Keys{{0, Qt::AscendingOrder}, {1, Qt::AscendingOrder}}
        << QStringList{"a|Apple", "a|", "b|apple", "b|cherry", "|banana"};
    // Within one group the given order stays: "cherry" was set before "apple".
    QTest::newRow("group descending, stable within")
        << Keys{{0, Qt::DescendingOrder}}
        << QStringList{"b|cherry", "b|apple", "a|", "a|Apple", "|banana"};
}

void TestSavedTable::sort()
{
    // QFETCH is a macro, and the comma in the pair type would split its arguments, so the type
    // goes in by its alias.
    QFETCH(SortKeys, keys);
    QFETCH(QStringList, expected);
    SavedTable table;
    table.setRows(rowsOf({"b|cherry", "a|", "|banana", "b|apple", "a|Apple"}), {});
    table.sortRows(keys);
    QCOMPARE(shownRows(table), expected);
}

void TestSavedTable::sortKeepsTheFilter()
{
    SavedTable table;
    table.appendRows(rowsOf({"|b1", "|c", "|a1", "|d"}));
    table.applyFilter("1", both);
    table.sortRows({{1, Qt::AscendingOrder}});
    QCOMPARE(shownRows(table), (QStringList{"|a1", "|b1"}));
    // The hidden rows are sorted along with the shown ones, so removing the filter later shows one
    // sorted list.
    QCOMPARE(allRows(table), (QStringList{"|a1", "|b1", "|c", "|d"}));
}

// Random tables of short texts that share long beginnings, hold letters of
// both cases, accents, letters beyond Latin-1, NUL, U+FFFF and empty cells, sorted by random keys
// and checked against a plain comparison of whole case-folded texts.
void TestSavedTable::sortMatchesAPlainSort()
{
    // NUL and U+FFFF are the lowest and highest UTF-16 units; a sort that used either as an end
    // mark or a filler would put these texts in the wrong place.
    const QString alphabet =
        QStringLiteral("aAbB\u00e9\u00c9\u00ff\u0100\u0101 ") + QChar(0) + QChar(0xFFFF);
    // A fixed seed gives the same tables on every run, so a failure can be repeated.
    QRandomGenerator random(7);
    // bounded leaves out its upper end, so the length runs from 0 to longest, and 0 gives the
    // empty cells.
    const auto text = [&](int longest) {
        QString out;
        const int length = int(random.bounded(longest + 1));
        for (int i = 0; i < length; ++i)
            out += alphabet[random.bounded(int(alphabet.size()))];
        return out;
    };
    // Small tables are sorted whole; large ones go through the radix passes,
    // whose numbers hold only the texts' leading letters.
    for (int round = 0; round < 204; ++round) {
        QList<SavedSearch> rows;
        // 200 tables of 1 to 40 rows, then four of 20000.
        const int count = round < 200 ? 1 + int(random.bounded(40)) : 20000;
        for (int i = 0; i < count; ++i)
            rows.append({text(2), text(11)});
        SortKeys keys;
        // One or two keys; both may name the same column, and then the second has nothing left to
        // decide.
        for (int k = 0, n = 1 + int(random.bounded(2)); k < n; ++k)
            keys.append({int(random.bounded(2)),
                         random.bounded(2) ? Qt::AscendingOrder : Qt::DescendingOrder});

        // Each row with its texts folded once, for the comparison.
        std::vector<std::pair<SavedSearch, QStringList>> expected;
        for (const SavedSearch& row : rows)
            expected.push_back({row, {row.group.toCaseFolded(), row.phrase.toCaseFolded()}});
        // It has to be the stable sort: rows equal under all keys must keep the order they were
        // set in, as the table promises.
        std::stable_sort(expected.begin(), expected.end(), [&](const auto& a, const auto& b) {
            for (const auto& [column, order] : keys) {
                const QString& x = a.second[column];
                const QString& y = b.second[column];
                // When just one of the two is empty, the other goes first, whichever way the key
                // is ordered; the order is looked at further down, for differing texts.
                if (x.isEmpty() != y.isEmpty())
                    return y.isEmpty();
                const int cmp = QString::compare(x, y);
                if (cmp != 0)
                    return order == Qt::AscendingOrder ? cmp < 0 : cmp > 0;
            }
            return false;
        });
        SavedTable table;
        table.setRows(rows, {});
        table.sortRows(keys);
        QStringList want;
        for (const auto& [row, folded] : expected)
            want << row.group + u'|' + row.phrase;
        QCOMPARE(allRows(table), want);
    }
}

void TestSavedTable::setRowsTakesWidths()
{
    SavedTable table;
    // A width of -1 does not set one, so the second column stays at 290.
    table.setRows(rowsOf({"|a"}), {120, -1});
    QCOMPARE(table.columnWidths(), (QList<int>{120, 290}));
    table.setRows({}, {});
    QCOMPARE(shownRows(table), QStringList{"|"});
    // SetDataGrid brings back both default widths, which a table given no rows need not do.
    table.SetDataGrid();
    QCOMPARE(table.columnWidths(), (QList<int>{170, 290}));
}

void TestSavedTable::gridCountsTheHeaderRow()
{
    SavedTable table;
    table.appendRows(rowsOf({"g|red", "|blue", "h|green"}));
    table.applyFilter("re", {SavedTable::PhraseColumn});
    QCOMPARE(shownRows(table), (QStringList{"g|red", "h|green"}));

    const SavedTableGrid shown(table);
    // The header is grid row 0, so two shown rows make three, and shown row 1 is found at grid row
    // 2.
    QCOMPARE(shown.RowCount(), 3);
    QCOMPARE(shown.Cells(1, 1), QStringLiteral("red"));
    QCOMPARE(shown.Cells(0, 2), QStringLiteral("h"));
    // Cells beyond the last row or before the first column read as empty text.
    QCOMPARE(shown.Cells(1, 3), QString());
    QCOMPARE(shown.Cells(-1, 1), QString());

    // Rows::All looks past the filter: the hidden "blue" is at grid row 2, between the two that
    // are shown.
    const SavedTableGrid all(table, SavedTableGrid::Rows::All);
    QCOMPARE(all.RowCount(), 4);
    QCOMPARE(all.Cells(1, 0), QStringLiteral("Saved Searches"));
    QCOMPARE(all.Cells(1, 2), QStringLiteral("blue"));
    QCOMPARE(SavedTableGrid::tableRow(1), 0);
}

void TestSavedTable::importSkipsPhrasesOfHiddenRows()
{
    SavedTable table;
    table.appendRows(rowsOf({"g|red", "|blue"}));
    table.applyFilter("red", both);
    QCOMPARE(shownRows(table), QStringList{"g|red"});
    // "blue" is hidden but held, so the import counts just "green".
    QCOMPARE(table.appendNewPhrases({"blue", "green"}), 1);
    QCOMPARE(allRows(table), (QStringList{"g|red", "|blue", "|green"}));
}

void TestSavedTable::duplicatesFoundAfterDeletingACopy()
{
    // A file may hold one phrase twice; deleting either copy leaves the other found.
    SavedTable table;
    // setRows keeps repeated phrases, unlike appendNewPhrases, so both copies are in the table.
    table.setRows(rowsOf({"|dup", "|x", "|dup"}), {});
    QVERIFY(table.hasPhrase("dup"));
    table.deleteRows(0, 0);
    QVERIFY(table.hasPhrase("dup"));
    // With the first copy gone, the second has moved up to row 1; deleting it is what finally
    // makes the phrase unknown.
    table.deleteRows(1, 1);
    QVERIFY(!table.hasPhrase("dup"));
    QVERIFY(table.hasPhrase("x"));
}

namespace {

// Starts at row 1 to leave out the header, and writes rows in the form allRows gives, so the two
// lists can be compared.
QStringList gridRows(const Grid& grid)
{
    QStringList rows;
    for (int row = 1; row < grid.RowCount(); ++row)
        rows << grid.Cells(0, row) + u'|' + grid.Cells(1, row);
    return rows;
}

} // namespace

// A background save writes a snapshot while the window goes on changing the
// table: whatever the change, the snapshot must stay the table it was.
void TestSavedTable::snapshotKeepsTheRowsItWasTaken_data()
{
    // The number picks the branch of the switch in the test itself, so a new case needs both a row
    // here and a branch there.
    QTest::addColumn<int>("change");
    QTest::newRow("append") << 0;
    QTest::newRow("sort") << 1;
    QTest::newRow("delete") << 2;
    QTest::newRow("clear") << 3;
    QTest::newRow("import") << 4;
    QTest::newRow("filter then clear filters") << 5;
    QTest::newRow("import grown on a worker") << 6;
    // The second sort works in the room the first left, the first having
    // left the snapshot's chunks to it.
    QTest::newRow("sort twice") << 7;
}

void TestSavedTable::snapshotKeepsTheRowsItWasTaken()
{
    QFETCH(int, change);
    // Over two chunks, so that both a full and the last chunk are shared.
    QStringList texts;
    // The multiplication puts the phrases out of order (0, 7919, 5831 and so on), so a sort really
    // has to move rows.
    for (int i = 0; i < int(ChunkedList<SavedRow>::kChunkSize) + 100; ++i)
        texts << QStringLiteral("g%1|phrase %2").arg(i % 7).arg((i * 7919) % 10007);
    // The blank phrase gives ClearFilters something to remove; without it the filter case would
    // leave the table as it was, and the check that it changed would fail.
    texts << QStringLiteral("g1| ");
    SavedTable table;
    table.setRows(rowsOf(texts), {});
    // Copied into plain texts before the change, so it cannot follow the table.
    const QStringList before = allRows(table);
    const SavedTable::Snapshot snapshot = table.snapshot();

    switch (change) {
    case 0:
        table.append("new", "added");
        break;
    case 1:
        table.sortRows({{SavedTable::PhraseColumn, Qt::DescendingOrder}});
        break;
    case 2:
        table.deleteRows(0, 4200);
        break;
    case 3:
        table.SetDataGrid();
        break;
    case 4:
        table.appendNewPhrases({"one", "two"});
        break;
    case 5:
        table.applyFilter("phrase 1", both);
        table.ClearFilters();
        break;
    case 6: {
        // The growth is made and taken on this thread; what counts is that the table then takes
        // over rows made apart from it.
        SavedTable::Growth growth = table.growth();
        growth.addNewPhrases({"one", "two"});
        QVERIFY(table.takeGrowth(std::move(growth)));
        break;
    }
    case 7:
        table.sortRows({{SavedTable::PhraseColumn, Qt::DescendingOrder}});
        table.sortRows({{SavedTable::GroupColumn, Qt::AscendingOrder}});
        break;
    }
    // First makes sure that the change did something, as an untouched table would prove nothing
    // about the snapshot.
    QVERIFY(allRows(table) != before);
    QCOMPARE(gridRows(snapshot), before);
    QCOMPARE(snapshot.Cells(1, 0), QStringLiteral("Saved Searches"));
}

void TestSavedTable::adoptedContentFindsDuplicates()
{
    SavedTable table;
    QSignalSpy changed(&table, &SavedTable::rowsChanged);
    // The content is made apart and handed over whole, so the table reports one change for all its
    // rows. The width -1 stands for the default.
    table.adopt(SavedTable::Content(rowsOf({"a|one", "|two", "b|three"}), {40, -1}));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(allRows(table), (QStringList{"a|one", "|two", "b|three"}));
    QCOMPARE(table.columnWidths(), (QList<int>{40, SavedTable::DefaultPhraseWidth}));
    QVERIFY(table.hasPhrase("two"));
    // "one" is found among the adopted rows, so just "four" is added.
    QCOMPARE(table.appendNewPhrases({"one", "four"}), 1);
    table.adopt(SavedTable::Content({}, {}));
    QVERIFY(table.hasNoPhrases());
}

// An import grows the table on a worker; taking the growth must leave the
// table exactly as adding the phrases on the window's thread would.
void TestSavedTable::growthAddsAsAppendNewPhrases_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("phrases");

    QStringList big;
    for (int i = 0; i < int(ChunkedList<SavedRow>::kChunkSize) + 10; ++i)
        big << QStringLiteral("g%1|phrase %2").arg(i % 5).arg(i);
    // "a" and "b" are added; the empty phrase and the second "a" are not.
    QTest::newRow("empty table") << QStringList() << QString() << QStringList{"a", "", "b", "a"};
    QTest::newRow("nothing new") << QStringList{"|a", "g|b"} << QString()
                                 << QStringList{"b", "a", ""};
    // Phrases count as the same when they are exactly equal: "c" is new beside "<i>c</i>", and "D"
    // beside "d". Four are added.
    QTest::newRow("rows held and repeated")
        << QStringList{"|a", "g|b", "|<i>c</i>"} << QString()
        << QStringList{"b", "c", "<i>c</i>", "d", "D", "d", "<b>e</b>"};
    // "blue" and "red" are held, one hidden and one shown, so "green" alone is new.
    QTest::newRow("phrases of hidden rows")
        << QStringList{"g|red", "|blue"} << QStringLiteral("red")
        << QStringList{"blue", "green", "red"};
    QTest::newRow("over a chunk") << big << QStringLiteral("phrase 1")
                                  << QStringList{"phrase 4100", "new 1", "phrase 1", "new 2"};
    // Rows are made a step behind the duplicate test, a few thousand at a time.
    QStringList many;
    // Every third phrase is one the table may hold, and the others repeat after 7000, so held, new
    // and repeated phrases are mixed all through.
    for (int i = 0; i < 3 * int(ChunkedList<SavedRow>::kChunkSize); ++i)
        many << (i % 3 == 0 ? QStringLiteral("phrase %1").arg(i % 5000)
                            : QStringLiteral("new %1").arg(i % 7000));
    many << ""
         << "new 1";
    QTest::newRow("many, held and repeated") << big << QString() << many;
    // Enough phrases for the duplicate test and the rows to run on several
    // cores at once: copies of one phrase far apart, the empty phrase among
    // them, which no row is made of, and a table that holds an empty phrase.
    QStringList lots;
    // The new phrases start over after 150000: "new 1" is at 1 and again at 150001. The first copy
    // has to win even if another core reaches the second one earlier.
    for (int i = 0; i < 240000; ++i)
        lots << (i % 4 == 0 ? QStringLiteral("phrase %1").arg(i % 6000)
                            : QStringLiteral("new %1").arg(i % 150000));
    // Place 123456 puts the empty phrase deep inside the list, so the rows behind it must close up
    // by one.
    lots[123456] = QString();
    lots << ""
         << "new 7";
    QTest::newRow("on every core") << big << QString() << lots;
    QTest::newRow("on every core, an empty phrase held")
        << big + QStringList{"g|"} << QStringLiteral("phrase 2") << lots;
}

void TestSavedTable::growthAddsAsAppendNewPhrases()
{
    QFETCH(QStringList, rows);
    QFETCH(QString, filter);
    QFETCH(QStringList, phrases);
    // Both tables are filled in the same way, so any difference later comes from how the phrases
    // were added.
    const auto fill = [&](SavedTable& table) {
        if (!rows.isEmpty())
            table.setRows(rowsOf(rows), {});
        if (!filter.isEmpty())
            table.applyFilter(filter, both);
    };
    SavedTable added;
    fill(added);
    const int count = added.appendNewPhrases(phrases);

    SavedTable grown;
    fill(grown);
    SavedTable::Growth growth = grown.growth();
    growth.addNewPhrases(phrases);
    QCOMPARE(growth.added(), count);
    QSignalSpy changed(&grown, &SavedTable::rowsChanged);
    QVERIFY(grown.takeGrowth(std::move(growth)));
    // One signal for the whole growth, and none when nothing was added, though the growth is still
    // accepted.
    QCOMPARE(changed.count(), count > 0 ? 1 : 0);

    QCOMPARE(allRows(grown), allRows(added));
    QCOMPARE(shownRows(grown), shownRows(added));
    QCOMPARE(grown.savedCount(), added.savedCount());
    QCOMPARE(grown.groupCount(), added.groupCount());
    // "absent" is in neither table unless it was added by mistake; it checks the answer no as well
    // as yes.
    for (const QString& phrase : phrases + QStringList{"absent"})
        QCOMPARE(grown.hasPhrase(phrase), added.hasPhrase(phrase));
    // The grown table goes on as any other.
    QCOMPARE(grown.appendNewPhrases({"later", phrases.value(0)}), 1);
    grown.applyFilter(QStringLiteral("e"), both);
    // The other table gets "later" too, so both hold the same rows when the new filter is applied.
    added.appendNewPhrases({"later"});
    added.applyFilter(QStringLiteral("e"), both);
    QCOMPARE(shownRows(grown), shownRows(added));
}

// A change of the rows while the worker grew the table makes its growth
// stale: taking it would undo the change.
void TestSavedTable::growthRefusedOnceTheRowsChanged_data()
{
    // As above, the number picks a branch in the test. The last case changes nothing in the table;
    // there the growth itself is stopped.
    QTest::addColumn<int>("change");
    QTest::newRow("append") << 0;
    QTest::newRow("sort") << 1;
    QTest::newRow("delete") << 2;
    QTest::newRow("clear") << 3;
    QTest::newRow("another growth taken") << 4;
    QTest::newRow("stopped") << 5;
}

void TestSavedTable::growthRefusedOnceTheRowsChanged()
{
    QFETCH(int, change);
    SavedTable table;
    table.setRows(rowsOf({"g|b", "|a", "|c"}), {});
    // The table's index made first, so that the growth reads it while the
    // table changes its own.
    QVERIFY(table.hasPhrase("b"));
    SavedTable::Growth growth = table.growth();
    // Its token goes to the growth in every case but asks for a stop in case 5 alone.
    std::stop_source stop;
    switch (change) {
    case 0:
        table.append("", "added");
        break;
    case 1:
        table.sortRows({{SavedTable::PhraseColumn, Qt::AscendingOrder}});
        break;
    case 2:
        table.deleteRows(0, 0);
        break;
    case 3:
        table.SetDataGrid();
        break;
    case 4: {
        SavedTable::Growth first = table.growth();
        first.addNewPhrases({"first"});
        QVERIFY(table.takeGrowth(std::move(first)));
        break;
    }
    case 5:
        stop.request_stop();
        break;
    }
    // "b" was held by the rows the growth started from, and the other three were not. "added"
    // counts as new even in the case where the table has just been given it, so the result is 3.
    growth.addNewPhrases({"x", "y", "b", "added"}, stop.get_token());
    // The growth went by the rows it was made from, whatever the table did.
    if (change != 5)
        QCOMPARE(growth.added(), 3);
    const QStringList before = allRows(table);
    QSignalSpy changed(&table, &SavedTable::rowsChanged);
    // A refused growth must leave no trace: the rows stay the same, no signal comes, and "x" is
    // not found.
    QVERIFY(!table.takeGrowth(std::move(growth)));
    QCOMPARE(allRows(table), before);
    QCOMPARE(changed.count(), 0);
    QVERIFY(!table.hasPhrase("x"));
    // And the table by its own rows.
    QCOMPARE(table.hasPhrase("b"), change != 2 && change != 3);
    // Each phrase is known just in the case that put it there, which shows that the table's own
    // index followed the table and not the growth.
    QCOMPARE(table.hasPhrase("added"), change == 0);
    QCOMPARE(table.hasPhrase("first"), change == 4);
}

void TestSavedTable::growthTakenUnderANewFilter()
{
    // Filtering only hides rows: the growth still holds, and the rows it
    // adds are shown beside the ones the new filter lets through.
    SavedTable table;
    table.setRows(rowsOf({"g|red", "|blue", "|green"}), {});
    SavedTable::Growth growth = table.growth();
    // "blue" is held, so one row is added, the fourth.
    growth.addNewPhrases({"blue", "black"});
    table.applyFilter("re", both);
    QVERIFY(table.takeGrowth(std::move(growth)));
    // "black" does not match "re" but is shown as a row just added, while "blue" is hidden by the
    // new filter.
    QCOMPARE(shownRows(table), (QStringList{"g|red", "|green", "|black"}));
    QCOMPARE(table.totalRows(), 4);
    table.ClearFilters();
    QCOMPARE(shownRows(table), (QStringList{"g|red", "|blue", "|green", "|black"}));
}

// What is read ahead on another thread is only used for the rows it was
// read from: whatever happens after it began, the table answers as one that
// never read ahead.
void TestSavedTable::readAheadAnswersAsWithout_data()
{
    // An empty change leaves the table alone. blankPhrase decides whether a row has a blank
    // phrase, and eventLoop whether the finished work gets a chance to be taken before the next
    // step.
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("blankPhrase");
    QTest::addColumn<bool>("eventLoop");
    QTest::newRow("nothing") << QString() << true << false;
    QTest::newRow("append") << "append" << true << false;
    QTest::newRow("sort") << "sort" << true << false;
    QTest::newRow("delete") << "delete" << true << false;
    QTest::newRow("read ahead again after a change") << "again" << true << false;
    // Every row is then shown, and the list of every row is the shown list.
    QTest::newRow("nothing, no blank phrase") << QString() << false << false;
    QTest::newRow("append, no blank phrase") << "append" << false << false;
    QTest::newRow("sort, no blank phrase") << "sort" << false << false;
    // What was made is taken once the work ends, through the event loop.
    QTest::newRow("append, taken when made") << "append" << false << true;
    QTest::newRow("delete, taken when made") << "delete" << true << true;
    QTest::newRow("again, taken when made") << "again" << false << true;
}

void TestSavedTable::readAheadAnswersAsWithout()
{
    QFETCH(QString, change);
    QFETCH(bool, blankPhrase);
    QFETCH(bool, eventLoop);
    // Bounded: what is not taken by then is taken at the next key.
    const auto turns = [eventLoop] {
        if (eventLoop)
            QTest::qWait(100);
    };
    QStringList texts;
    for (int i = 0; i < 3000; ++i)
        texts << QStringLiteral("g%1|phrase %2").arg(i % 9).arg((i * 7919) % 4001);
    // An accented group and phrase and a tagged phrase, for the filters "élan" and "bold" below.
    texts << QStringLiteral("Été|élan") << QStringLiteral("|<b>bold</b> phrase");
    if (blankPhrase)
        texts << QStringLiteral("g1| ");
    // Runs one and the same script on either table, the calls to readAhead being the single
    // difference, and collects all that can be seen as texts.
    const auto steps = [&](SavedTable& table, bool ahead) {
        table.setRows(rowsOf(texts), {});
        if (ahead)
            table.readAhead();
        turns();
        if (change == u"append") {
            table.appendRows(rowsOf({"new|phrase 17", "|<i>phrase</i>", "Été|ÉLAN 2"}));
        } else if (change == u"sort") {
            table.sortRows({{SavedTable::PhraseColumn, Qt::DescendingOrder}});
        } else if (change == u"delete") {
            table.deleteRows(5, 900);
        } else if (change == u"again") {
            // The first read-ahead is out of date once this row is there; the second has to
            // include it.
            table.append("late", "phrase late");
            if (ahead)
                table.readAhead();
            turns();
        }
        QStringList seen;
        // Each filter leaves its typed text in the list as well, so a failed comparison tells near
        // which one the tables parted.
        for (const QString& typed : QStringList{"phrase 1", "ph", "élan", "bold", "*7", "g1"}) {
            table.applyFilter(typed, both);
            seen << typed << shownRows(table) << QString::number(table.groupCount());
        }
        table.ClearFilters();
        seen << shownRows(table) << QString::number(table.groupCount());
        // Sorting at the end checks that what was read ahead for sorting fits the rows too,
        // whatever came before.
        table.sortRows({{SavedTable::GroupColumn, Qt::AscendingOrder},
                        {SavedTable::PhraseColumn, Qt::AscendingOrder}});
        seen << allRows(table);
        return seen;
    };
    SavedTable ahead;
    SavedTable without;
    // Both lists are made by the same steps, so equal lists mean that reading ahead changed no
    // answer.
    QCOMPARE(steps(ahead, true), steps(without, false));
}

void TestSavedTable::readAheadWithoutAThread()
{
    // The sanitizer reserves a large address range for itself, which the lowered limit does not
    // allow.
    if (builtWithAddressSanitizer())
        QSKIP("the address sanitizer does not run under a lowered address space");
    SavedTable table;
    table.setRows(rowsOf({"g|red", "|blue", "g|green"}), {});
    {
        // Too little room for a thread's stack.
        const AddressSpaceLimit limit(4 * 1024 * 1024);
        QVERIFY(limit.isSet());
        table.readAhead();
    }
    // Reading ahead is a help and not a condition: the filter has to answer from the table's rows
    // even if no thread could be started.
    table.applyFilter("re", both);
    QCOMPARE(shownRows(table), (QStringList{"g|red", "g|green"}));
    // A try that failed must not stand in the way of a later one.
    table.readAhead();
    table.applyFilter("bl", both);
    QCOMPARE(shownRows(table), QStringList{"|blue"});
}

// The worker copies the table's index while the window changes the table:
// each keeps to its own rows (run under the sanitizers too).
void TestSavedTable::growthCopiesTheIndexWhileTheTableChanges()
{
    QStringList rows;
    for (int i = 0; i < 50000; ++i)
        rows << QStringLiteral("g|phrase %1").arg(i);
    SavedTable table;
    table.setRows(rowsOf(rows), {});
    // Makes the index before the growth is taken, so that there is one for the worker to copy.
    QVERIFY(table.hasPhrase("phrase 0"));
    SavedTable::Growth growth = table.growth();
    const QStringList phrases{"phrase 1", "new", "phrase 49999", "later"};
    // The worker holds growth and phrases by reference, so neither may be touched here until join
    // returns.
    BoundedThread worker("the worker adding phrases", [&] { growth.addNewPhrases(phrases); });
    // Both calls change the table's own index while the worker may be reading it: one phrase goes
    // in, and the rows of "phrase 0" to "phrase 9" go out.
    table.appendNewPhrases({"later", "phrase 2"});
    table.deleteRows(0, 9);
    worker.join();
    // The growth still sees the 50000 rows it began with: "phrase 1" and "phrase 49999" are held,
    // "new" and "later" are not.
    QCOMPARE(growth.added(), 2);
    QVERIFY(!table.takeGrowth(std::move(growth)));
    QVERIFY(table.hasPhrase("later"));
    // Deleted with the first ten rows; "phrase 10" is the first one left.
    QVERIFY(!table.hasPhrase("phrase 1"));
    QVERIFY(table.hasPhrase("phrase 10"));
    QVERIFY(!table.hasPhrase("new"));
}

// A large list read from a file is indexed for the duplicate test on a
// thread of its own after the read: whatever comes first, the table answers
// as one whose index was made with its rows.
void TestSavedTable::readListIndexedOnItsOwnThread_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("nothing") << QString();
    QTest::newRow("sort") << "sort";
    QTest::newRow("append") << "append";
    QTest::newRow("delete") << "delete";
    QTest::newRow("import") << "import";
    QTest::newRow("filter, then clear it") << "filter";
}

void TestSavedTable::readListIndexedOnItsOwnThread()
{
    QFETCH(QString, change);
    // Enough rows to be indexed apart, copies of a phrase among them, and a
    // blank phrase that clearing the filter removes.
    QStringList texts;
    // The numbers start over at 45000, so "phrase 0" to "phrase 14999" are there twice and the
    // rest once.
    for (int i = 0; i < 60000; ++i)
        texts << QStringLiteral("g%1|phrase %2").arg(i % 7).arg(i % 45000);
    texts << QStringLiteral("g1| ");
    const QList<SavedSearch> rows = rowsOf(texts);
    // One phrase with a second copy, the last number, one past the end, one that an import may
    // bring, the blank one and the empty one.
    const QStringList probes{"phrase 1", "phrase 44999", "phrase 45000", "new 1", " ", ""};
    // Holds all that is done to either table, so that the two can differ just by how their index
    // came about.
    const auto steps = [&](SavedTable& table) {
        QStringList seen;
        if (change == u"sort") {
            table.sortRows({{SavedTable::PhraseColumn, Qt::DescendingOrder}});
        } else if (change == u"append") {
            table.append("g", "phrase 45000");
        } else if (change == u"delete") {
            // The first copy of "phrase 3" and the only one of "phrase 44000".
            table.deleteRows(3, 3);
            // With row 3 gone, the rows behind it have moved up by one, and "phrase 44000" is now
            // at 43999. "phrase 3" is still found through its copy at the former row 45003.
            table.deleteRows(43999, 43999);
        } else if (change == u"import") {
            SavedTable::Growth growth = table.growth();
            growth.addNewPhrases({"new 1", "phrase 2", "new 2", "new 1"});
            // The outcome is kept as a text, so both tables must agree on whether the growth was
            // taken.
            seen << (table.takeGrowth(std::move(growth)) ? "taken" : "refused");
        } else if (change == u"filter") {
            table.applyFilter("phrase 4", both);
            table.ClearFilters();
        }
        // A plus or minus after each probe tells whether it was found; the two added probes are
        // those the delete case is about.
        for (const QString& probe : probes + QStringList{"phrase 3", "phrase 44000"})
            seen << probe + (table.hasPhrase(probe) ? u'+' : u'-');
        // "phrase 5" is held. "new 3" and "new 1" are added, unless the import has already brought
        // "new 1", and then the count is 1.
        seen << QString::number(table.appendNewPhrases({"phrase 5", "new 3", "new 1"}));
        seen << QString::number(table.totalRows());
        return seen;
    };
    QStringList read;
    QStringList set;
    {
        // Waits for the index's thread; bounded by the test's own.
        BoundedThread reading("the read table", [&] {
            SavedTable table;
            // The rows are spread over three parts in order, as i * 3 / size rises from 0 to 2: of
            // 60001 rows, 0 to 20000 go into the first part.
            std::vector<SavedTable::Content::Part> parts(3);
            for (qsizetype i = 0; i < rows.size(); ++i)
                parts[size_t(i * 3 / rows.size())].append(rows[i].group, rows[i].phrase);
            table.adopt(SavedTable::Content::join(std::move(parts), {}));
            // Written on the other thread and read here after the join, so the two do not meet.
            read = steps(table);
        });
        reading.join();
    }
    // The table to compare with gets its rows through setRows on this thread and goes through the
    // same steps.
    SavedTable table;
    table.setRows(rows, {});
    set = steps(table);
    QCOMPARE(read, set);
}

QTEST_GUILESS_MAIN(TestSavedTable)
#include "tst_savedtable.moc"
