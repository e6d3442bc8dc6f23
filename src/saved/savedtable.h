#pragma once

#include "common/grid.h"
#include "saved/phraseset.h"
#include "saved/savedsearch.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QStringList>

#include <memory>
#include <string_view>
#include <unordered_map>
#include <utility>

// The saved-search table: every saved search in table order, and the rows a
// filter lets through ("shown rows"). As a Grid it is the shown rows under the
// header row "Group", "Saved Searches"; as a model it is the shown data rows.
//
// A filter only hides rows: everything that keeps the list (the automatic
// data file, the duplicate test) sees every row through AllRows() and
// hasPhrase().
class SavedTable : public QAbstractTableModel, public Grid
{
    Q_OBJECT

public:
    static constexpr int GroupColumn = 0;
    static constexpr int PhraseColumn = 1;
    static constexpr int DefaultGroupWidth = 170;
    static constexpr int DefaultPhraseWidth = 290;

    explicit SavedTable(QObject* parent = nullptr);
    ~SavedTable() override;

    // Grid over the shown rows.
    int ColumnCount() const override { return 2; }
    int RowCount() const override { return int(m_shown.size()) + 1; }
    QString Cells(int col, int row) const override;

    // Grid over every row, hidden ones included, in table order.
    const Grid& AllRows() const;
    int totalRows() const { return int(m_rows.size()); }

    // Back to the empty table: the header and one empty row, default widths.
    // The filter's columns stay (a reset is not a change of the filter).
    void SetDataGrid();

    // The table is "empty" when the phrase of shown row 1 is empty.
    bool hasNoPhrases() const;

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

    // Deletes the shown rows top to bottom (grid rows, both included). With one
    // shown row that row goes, whatever is selected. A table left without rows
    // gets its empty row back; hidden rows are never deleted with shown ones.
    void deleteRows(int top, int bottom);

    // The phrases of the shown grid rows top to bottom, as stored, each
    // followed by CR LF; empty phrases are skipped.
    QString phraseLines(int top, int bottom) const;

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
    void sortRows(const QList<std::pair<int, Qt::SortOrder>>& keys);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    // Groups are few and repeat, so each distinct text is kept once and rows
    // hold its number.
    struct Row
    {
        QString phrase;
        quint64 lead = 0; // the phrase's first letters for sorting, letter case ignored
        int group = 0;
        bool tagged = false; // the phrase holds "<", so HTML may need stripping
    };

    class AllRowsGrid;

    // Appends by the append rule; indexed: the phrases are in m_phrases already.
    void addRows(const QList<SavedSearch>& rows, bool indexed);
    // Makes m_phrases hold every row's phrase, with room for more.
    void buildIndex(qsizetype room) const;
    int groupId(const QString& text);
    Row makeRow(const SavedSearch& search);
    void clearRows();
    bool isPlaceholder() const;
    const QString& groupText(const Row& row) const { return m_groups[row.group]; }
    QString cell(const Row& row, int col) const;

    QList<Row> m_rows;
    QList<qsizetype> m_shown; // indexes into m_rows, in table order
    QList<QString> m_groups;  // by group number; 0 is the empty group
    QList<int> m_groupKeys;   // by group number: the counting key, -1 for a blank group
    std::unordered_map<std::u16string_view, int> m_groupIds;
    QHash<QString, int> m_keyIds;
    QHash<const QChar*, int> m_groupByData; // group numbers by the data of m_groups' texts
    mutable PhraseSet m_phrases;            // every row's phrase, once m_phrasesReady
    mutable bool m_phrasesReady = false;
    QList<int> m_filterColumns;
    int m_widths[2] = {DefaultGroupWidth, DefaultPhraseWidth};
    std::unique_ptr<AllRowsGrid> m_allRows;
};
