#pragma once

#include "common/grid.h"
#include "saved/filter/filtermemory.h"
#include "saved/index/groupnames.h"
#include "saved/index/phraseset.h"
#include "saved/index/tableindex.h"
#include "saved/model/savedrow.h"
#include "saved/model/tablecontent.h"
#include "saved/model/tablegrowth.h"
#include "saved/model/tablereadahead.h"
#include "saved/model/tablesnapshot.h"
#include "saved/savedsearch.h"
#include "saved/sort/phrasesort.h"
#include "saved/sort/rowsort.h"

#include <QAbstractTableModel>
#include <QFuture>
#include <QList>
#include <QStringList>

#include <memory>
#include <stop_token>
#include <utility>
#include <vector>

// The saved-search table: every saved search in table order, and the rows a
// filter lets through ("shown rows"). Rows are numbered from 0 and count the
// shown rows only, as Qt's models do; the column titles are the model's
// header. SavedTableGrid shows it as the grid routines see it, under a header
// row.
//
// A filter only hides rows: everything that keeps the list (the automatic
// data file, the duplicate test) sees every row through storedText() and
// hasPhrase().
class SavedTable : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int GroupColumn = kGroupColumn;
    static constexpr int PhraseColumn = kPhraseColumn;
    static constexpr int DefaultGroupWidth = 170;
    static constexpr int DefaultPhraseWidth = 290;

    explicit SavedTable(QObject* parent = nullptr);
    ~SavedTable() override;

    // Every row of a table, made on any thread and taken whole by adopt().
    using Content = TableContent;

    // The rows as they are now, for writing while the table goes on
    // changing, as SavedTableGrid(table, Rows::All) shows them.
    using Snapshot = TableSnapshot;
    Snapshot snapshot() const;

    // The shown rows as they are now, as SavedTableGrid(table) shows them.
    using ShownSnapshot = ShownTableSnapshot;
    ShownSnapshot shownSnapshot() const;

    // The table grown by new phrases on another thread (an import of a long
    // list), taken by takeGrowth().
    using Growth = TableGrowth;

    Growth growth() const;
    // Takes the growth's rows as appendNewPhrases() would have added them
    // and true; false, changing nothing, when the rows changed since
    // growth() or the growth was stopped: the caller then adds the phrases
    // itself.
    bool takeGrowth(Growth&& growth);

    // Replaces every row by the content's, as setRows() does, in a moment.
    void adopt(Content&& content);

    // "Group" and "Saved Searches"; the empty text for any other column.
    static QString columnTitle(int column);

    // A cell of a shown row; the empty text outside the table.
    QString text(int column, int row) const;

    // A cell of every row, hidden ones included, in table order; the empty
    // text outside the table.
    QString storedText(int column, int index) const;
    int totalRows() const { return int(m_rows.size()); }

    // Back to the empty table: the header and one empty row, default widths.
    // The filter's columns stay (a reset is not a change of the filter).
    void SetDataGrid();

    // The table is "empty" when the phrase of the first shown row is empty.
    bool hasNoPhrases() const;

    // True when the one shown row has no phrase: the empty table, or a filter
    // that lets a single row without a phrase through.
    bool showsNoPhrase() const { return rowCount() == 1 && hasNoPhrases(); }

    // True when any row, hidden or shown, holds exactly this phrase.
    bool hasPhrase(const QString& phrase) const;

    // Appends rows as they are (no trimming, no duplicate test). The empty
    // table's row takes the first of them; every other row is added at the
    // end, so a row from a file is never overwritten. Added rows are shown
    // until the filter is next applied.
    void appendRows(const QList<SavedSearch>& rows);
    void append(const QString& group, const QString& phrase) { appendRows({{group, phrase}}); }

    // Appends the phrases, without group, that no row holds yet; empty ones
    // are skipped. Returns how many were added.
    int appendNewPhrases(const QStringList& phrases);

    // Appends the "group|phrase" entries whose phrase no row holds yet.
    void appendDefaults(const QStringList& entries);

    // Replaces every row by these rows (at least the empty row) and takes the
    // widths given (-1 keeps the default).
    void setRows(const QList<SavedSearch>& rows, const QList<int>& widths);

    // Deletes the shown rows first to last (both included; a range reaching
    // outside the table is cut to it). With one shown row that row goes,
    // whatever the range. A table left without rows gets its empty row back;
    // hidden rows are never deleted with shown ones.
    void deleteRows(int first, int last);

    // The phrases of the shown rows first to last, as stored, each followed
    // by CR LF; empty phrases are skipped.
    QString phraseLines(int first, int last) const;
    // The same phrases, one item each.
    QStringList phrases(int first, int last) const;
    // The same over every shown row.
    QString phraseLines() const { return phraseLines(0, rowCount() - 1); }

    // Shows only the rows for which one of the columns contains typed, letter
    // case ignored: "*" stands for any run of characters and "?" for any one;
    // every other character stands for itself. The cell is looked at without
    // HTML tags and trimmed. A blank typed text removes the filter
    // (ClearFilters); no columns shows every row.
    void applyFilter(const QString& typed, const QList<int>& columns);

    // Removes the filter, then deletes the rows whose phrase is blank.
    void ClearFilters();

    // True while the filter has a condition on this column.
    bool isFiltered(int column) const { return m_filterColumns.contains(column); }

    // The status-bar counts over the shown rows: saved searches, and distinct
    // non-empty groups (trimmed, letter case ignored). Both are 0 when the
    // table is empty.
    int savedCount() const;
    int groupCount() const;

    int columnWidth(int column) const;
    void setColumnWidth(int column, int width);
    QList<int> columnWidths() const { return {m_widths[0], m_widths[1]}; }

    // Sorts every row by the keys, the first key first: letter case ignored,
    // empty cells last in either order, equal rows keeping their order.
    void sortRows(const QList<RowSortKey>& keys);

    // Starts making, on Qt's thread pool, what the filter and the sort of
    // a large table need: the filter's copy of the phrases, the list of every
    // row and their working buffer. The table does it itself a moment after
    // each change of 50,000 rows or more, and takes what was made once it is
    // made (through the event loop) or at the next key or sort, waiting for
    // the rest of it; nothing when the rows changed since.
    void readAhead();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

Q_SIGNALS:
    // The rows that the list keeps changed: added, deleted, replaced, put in
    // another order or reset. A filter, which only hides rows, is no change.
    void rowsChanged();

private:
    using Row = SavedRow;

    void clearRows();
    bool isPlaceholder() const;
    const QString& groupText(const Row& row) const { return m_groups.text(row.group); }
    QString cell(const Row& row, int col) const;
    // Every row in order with their groups counted, as ClearFilters shows
    // them; *blankPhrase tells whether any phrase is blank.
    FilterResult readEveryRow(bool* blankPhrase) const;
    // Takes what readAhead() made, first waiting for the rest of it, unless
    // the rows changed since it began; the list of every row it made becomes
    // the shown list when the two agree.
    void takeReadAhead();

    SavedRows m_rows;
    QList<qsizetype> m_shown; // indexes into m_rows, in table order
    quint64 m_edition = 0;    // counts the changes of the rows
    GroupNames m_groups;
    TableIndex m_index; // the duplicate test's
    QList<int> m_filterColumns;
    int m_widths[2] = {DefaultGroupWidth, DefaultPhraseWidth};

    // The filter's recent answers and counts; forgotten whenever the rows
    // change, but while appended rows are told of, which extended it.
    mutable FilterMemory m_filterMemory;
    bool m_memoryExtended = false;
    SortBuffers m_sortBuffers;

    TableReadAhead m_readAhead; // last: waited for before anything it fills goes
};
