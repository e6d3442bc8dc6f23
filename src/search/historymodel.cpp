/*
 * Presents the search history as a read-only table, last entry first, narrowed by a filter that
 * ignores case. m_entries keeps the entries in the order given, and m_shown maps each table row to
 * an index in it. Both setters rebuild that map through applyFilter inside a model reset, and
 * rowCount, data and entry read through it, so a row number holds only until the next reset.
 */
#include "search/historymodel.h"

#include <utility>

namespace {

// Between the texts of a row, so a filter never matches across two of them.
constexpr QChar kSeparator = u'\x1f';

// A cell and its tool tip show at most this much of a text: laying out a
// phrase of megabytes for a tool tip or an elided cell would hold up the
// window for as long as it takes.
constexpr qsizetype kShownLength = 300;

QString shortened(const QString& text)
{
    if (text.size() <= kShownLength)
        return text;
    // One place is left for the ellipsis: 301 characters become 299 and the ellipsis. If the cut
    // would split a surrogate pair, the whole pair goes.
    qsizetype cut = kShownLength - 1;
    if (text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut) + QChar(0x2026);
}

} // namespace

HistoryModel::HistoryModel(QObject* parent) : QAbstractTableModel(parent) {}

void HistoryModel::setEntries(QList<HistoryEntry> entries)
{
    beginResetModel();
    m_entries = std::move(entries);
    // applyFilter notices stale texts only by their number, so a new list of the same length would
    // otherwise be searched with the old texts.
    m_haystacks.clear();
    applyFilter();
    endResetModel();
}

void HistoryModel::setFilter(const QString& filter)
{
    if (filter == m_filter)
        return;
    beginResetModel();
    m_filter = filter;
    applyFilter();
    endResetModel();
}

void HistoryModel::applyFilter()
{
    m_shown.clear();
    const qsizetype count = m_entries.size();
    if (m_filter.isEmpty()) {
        m_shown.reserve(count);
        // Backwards, so three entries give the rows 2, 1, 0.
        for (qsizetype i = count - 1; i >= 0; --i)
            m_shown.append(int(i));
        return;
    }
    // Built at the first filter that is not empty and kept while the filter changes.
    if (m_haystacks.size() != count) {
        m_haystacks.clear();
        m_haystacks.reserve(count);
        for (const HistoryEntry& entry : std::as_const(m_entries)) {
            QString all;
            // The full texts, so a match may lie beyond what a cell shows.
            for (int column = 0; column < ColumnCount; ++column)
                all += text(entry.record, column) + kSeparator;
            m_haystacks.append(all.toCaseFolded());
        }
    }
    const QString needle = m_filter.toCaseFolded();
    for (qsizetype i = count - 1; i >= 0; --i) {
        if (m_haystacks[i].contains(needle))
            m_shown.append(int(i));
    }
}

int HistoryModel::rowCount(const QModelIndex& parent) const
{
    // A table's cells have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : int(m_shown.size());
}

int HistoryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

const HistoryEntry& HistoryModel::entry(int row) const
{
    // The row is not checked here: it must be from 0 to rowCount() - 1.
    return m_entries[m_shown[row]];
}

QString HistoryModel::text(const SearchRecord& record, int column)
{
    switch (column) {
    case Time:
        return record.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case Phrase:
        return record.request.firstPhrase;
    case SecondPhrase:
        return record.request.secondPhrase;
    case PostTypes:
        return postTypesText(record);
    case Period:
        return periodText(record);
    default:
        return {};
    }
}

QVariant HistoryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_shown.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return shortened(text(entry(index.row()).record, index.column()));
    return {};
}

QVariant HistoryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Time:
        return QStringLiteral("Time");
    case Phrase:
        return QStringLiteral("Phrase");
    case SecondPhrase:
        return QStringLiteral("Second phrase");
    case PostTypes:
        return QStringLiteral("Post types");
    case Period:
        return QStringLiteral("Period");
    default:
        return {};
    }
}
