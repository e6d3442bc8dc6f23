#include "saved/model/savedtable.h"

#include "common/text.h"
#include "saved/filter/rowfilter.h"
#include "saved/work/backgroundwork.h"

#include <QAbstractEventDispatcher>
#include <QTimer>

#include <chrono>
#include <new>
#include <numeric>
#include <vector>

namespace {

// From this many rows on, the filter's copy of the phrases is made as soon as
// the rows change; a smaller table makes it at the first key in no time.
constexpr qsizetype kReadAheadRows = 50000;
constexpr auto kReadAheadDelay = std::chrono::milliseconds(100);

} // namespace

SavedTable::SavedTable(QObject* parent) : QAbstractTableModel(parent)
{
    clearRows();
    connect(this, &SavedTable::rowsChanged, this, [this] {
        ++m_edition;
        // An index built from the rows as they were is of no use now.
        m_index.rowsChanged(m_edition);
        if (!m_memoryExtended)
            m_filterMemory.forget();
        // Not at the first key typed or the first header click, but after
        // the grid has shown the change.
        if (m_rows.size() >= kReadAheadRows && QAbstractEventDispatcher::instance())
            QTimer::singleShot(kReadAheadDelay, this, &SavedTable::readAhead);
    });
}

SavedTable::~SavedTable() = default;

QString SavedTable::columnTitle(int column)
{
    return savedColumnTitle(column);
}

QString SavedTable::cell(const Row& row, int col) const
{
    if (col == GroupColumn)
        return groupText(row);
    if (col == PhraseColumn)
        return row.phrase().toString();
    return {};
}

QString SavedTable::text(int column, int row) const
{
    if (row < 0 || row >= m_shown.size())
        return {};
    return cell(m_rows[m_shown[row]], column);
}

QString SavedTable::storedText(int column, int index) const
{
    if (index < 0 || index >= m_rows.size())
        return {};
    return cell(m_rows[index], column);
}

bool SavedTable::hasPhrase(const QString& phrase) const
{
    return m_index.contains(m_rows, m_edition, phrase);
}

void SavedTable::adopt(Content&& content)
{
    beginResetModel();
    clearRows();
    if (!content.m_rows.isEmpty()) {
        m_rows = std::move(content.m_rows);
        m_shown = std::move(content.m_shown);
        m_groups = std::move(content.m_groups);
        m_index.adopt(std::move(content.m_phrases), content.m_indexed);
    }
    for (int col = 0; col < 2 && col < content.m_widths.size(); ++col) {
        if (content.m_widths[col] >= 0)
            m_widths[col] = content.m_widths[col];
    }
    endResetModel();
    Q_EMIT rowsChanged();
    // A large list read from a file is indexed on a thread of its own, after
    // the read: the first Add or import takes what was built.
    if (m_rows.size() >= kReadAheadRows)
        m_index.buildInBackground(m_rows, m_edition);
}

SavedTable::Snapshot SavedTable::snapshot() const
{
    return TableSnapshot(m_rows, m_groups, columnWidths());
}

SavedTable::ShownSnapshot SavedTable::shownSnapshot() const
{
    return ShownTableSnapshot(snapshot(), m_shown);
}

SavedTable::Growth SavedTable::growth() const
{
    Growth growth;
    growth.m_placeholder = isPlaceholder();
    if (!growth.m_placeholder) {
        growth.m_rows = m_rows;
        growth.m_shown = m_shown;
        growth.m_baseShown = m_shown;
        growth.m_baseRows = m_rows.size();
        TableIndex::ForGrowth index = m_index.forGrowth(m_edition);
        growth.m_base = std::move(index.ready);
        growth.m_building = std::move(index.building);
        growth.m_buildWork = std::move(index.work);
    }
    growth.m_edition = m_edition;
    return growth;
}

bool SavedTable::takeGrowth(Growth&& growth)
{
    if (!growth.m_complete || growth.m_edition != m_edition)
        return false;
    const int added = growth.added();
    if (added == 0)
        return true;
    if (growth.m_placeholder) {
        beginResetModel();
    } else {
        const int first = int(m_shown.size());
        beginInsertRows({}, first, first + added - 1);
    }
    // A filter typed meanwhile changed which of the old rows are shown;
    // the added ones are shown either way.
    if (!growth.m_placeholder && (m_shown.constData() != growth.m_baseShown.constData() ||
                                  m_shown.size() != growth.m_baseShown.size())) {
        growth.m_shown = m_shown;
        growth.m_shown.reserve(m_shown.size() + added);
        for (qsizetype i = growth.m_baseRows; i < growth.m_rows.size(); ++i)
            growth.m_shown.append(i);
    }
    m_rows = std::move(growth.m_rows);
    m_shown = std::move(growth.m_shown);
    m_index.adopt(std::move(growth.m_phrases), true);
    if (growth.m_placeholder)
        endResetModel();
    else
        endInsertRows();
    Q_EMIT rowsChanged();
    return true;
}

void SavedTable::clearRows()
{
    m_rows.clear();
    m_shown.clear();
    m_groups.clear();
    m_index.clear();
    m_rows.append(QStringView(), 0);
    m_shown.append(0);
    m_widths[0] = DefaultGroupWidth;
    m_widths[1] = DefaultPhraseWidth;
}

void SavedTable::SetDataGrid()
{
    beginResetModel();
    clearRows();
    endResetModel();
    Q_EMIT rowsChanged();
}

bool SavedTable::isPlaceholder() const
{
    return m_rows.size() == 1 && !m_rows[0].hasPhrase() && m_rows[0].group == 0;
}

bool SavedTable::hasNoPhrases() const
{
    return m_shown.isEmpty() || !m_rows[m_shown[0]].hasPhrase();
}

void SavedTable::appendRows(const QList<SavedSearch>& rows)
{
    if (rows.isEmpty())
        return;
    if (isPlaceholder()) {
        beginResetModel();
        m_rows.clear();
        m_shown.clear();
        m_index.clear();
        m_rows.reserve(rows.size());
        m_shown.reserve(rows.size());
        for (const SavedSearch& search : rows) {
            m_shown.append(m_rows.size());
            appendSavedSearch(m_rows, search, m_groups);
        }
        endResetModel();
        Q_EMIT rowsChanged();
        return;
    }
    const int first = int(m_shown.size());
    const qsizetype firstIndex = m_rows.size();
    const int keysBefore = m_groups.countingKeys();
    // Forgotten and taken out first: the shown rows share their list with
    // them, and then grow where they lie instead of being copied.
    m_filterMemory.forgetAnswers();
    FilterResult all = m_filterMemory.takeEveryRow();
    const bool allShown =
        all.rows.constData() == m_shown.constData() && all.rows.size() == m_shown.size();
    if (allShown)
        all.rows = {};
    beginInsertRows({}, first, first + int(rows.size()) - 1);
    m_rows.reserve(m_rows.size() + rows.size());
    // The buffer grows by an eighth at least: capacity for just the new rows
    // would copy every shown row at each Add.
    if (const qsizetype needed = m_shown.size() + rows.size(); needed > m_shown.capacity())
        m_shown.reserve(
            qMax(needed, m_shown.capacity() + qMax(m_shown.capacity() / 8, qsizetype(1024))));
    for (const SavedSearch& search : rows) {
        m_shown.append(m_rows.size());
        appendSavedSearch(m_rows, search, m_groups);
        m_index.added(m_rows.back().phrase());
    }
    endInsertRows();
    try {
        // At a million rows, making these again would pause the window a
        // moment after every Add.
        extendFilterMemory(m_rows, m_groups, firstIndex, keysBefore, std::move(all),
                           allShown ? &m_shown : nullptr, m_filterMemory);
        m_memoryExtended = true;
    } catch (const std::bad_alloc&) {
        // Forgotten below, and made again when needed.
    }
    Q_EMIT rowsChanged();
    m_memoryExtended = false;
}

int SavedTable::appendNewPhrases(const QStringList& phrases)
{
    QList<SavedSearch> rows;
    rows.reserve(phrases.size());
    const PhraseSet& known = m_index.ready(m_rows, m_edition, phrases.size());
    // A phrase given twice is added once.
    PhraseSet taken;
    taken.reserve(phrases.size());
    for (const QString& phrase : phrases) {
        if (phrase.isEmpty())
            continue;
        const quint32 hash = PhraseSet::hashOf(phrase);
        if (known.contains(phrase, hash) || !taken.insertNew(phrase, hash))
            continue;
        rows.append({QString(), phrase});
    }
    appendRows(rows);
    return int(rows.size());
}

void SavedTable::appendDefaults(const QStringList& entries)
{
    QList<SavedSearch> rows;
    QHash<QString, bool> taken;
    for (const QString& entry : entries) {
        const QString st = Trim(entry);
        const qsizetype bar = st.indexOf(u'|');
        const QString group = bar < 0 ? QString() : st.left(bar);
        const QString phrase = bar < 0 ? st : st.mid(bar + 1);
        if (phrase.isEmpty() || hasPhrase(phrase) || taken.contains(phrase))
            continue;
        taken.insert(phrase, true);
        rows.append({group, phrase});
    }
    appendRows(rows);
}

void SavedTable::setRows(const QList<SavedSearch>& rows, const QList<int>& widths)
{
    adopt(Content(rows, widths));
}

void SavedTable::deleteRows(int first, int last)
{
    if (m_shown.size() == 1) {
        first = 0;
        last = 0;
    }
    first = qMax(first, 0);
    last = qMin(last, int(m_shown.size()) - 1);
    if (first > last)
        return;
    if (m_shown.size() == m_rows.size() && first == 0 && last == m_shown.size() - 1) {
        SetDataGrid();
        return;
    }
    beginResetModel();
    std::vector<char> removed(size_t(m_rows.size()), 0);
    for (int row = first; row <= last; ++row)
        removed[size_t(m_shown[row])] = 1;
    std::vector<qsizetype> newIndex(size_t(m_rows.size()), -1);
    qsizetype kept = 0;
    const bool textsMoved = m_rows.removeRows([&](qsizetype i, const Row& row) {
        if (removed[size_t(i)]) {
            m_index.removed(row.phrase());
            return true;
        }
        newIndex[size_t(i)] = kept++;
        return false;
    });
    if (textsMoved)
        m_index.clear();
    QList<qsizetype> shown;
    shown.reserve(m_shown.size());
    for (qsizetype index : std::as_const(m_shown)) {
        if (newIndex[size_t(index)] >= 0)
            shown.append(newIndex[size_t(index)]);
    }
    m_shown = std::move(shown);
    endResetModel();
    Q_EMIT rowsChanged();
}

QStringList SavedTable::phrases(int first, int last) const
{
    QStringList phrases;
    first = qMax(first, 0);
    last = qMin(last, int(m_shown.size()) - 1);
    for (int row = first; row <= last; ++row) {
        const Row& stored = m_rows[m_shown[row]];
        if (stored.hasPhrase())
            phrases.append(stored.phrase().toString());
    }
    return phrases;
}

QString SavedTable::phraseLines(int first, int last) const
{
    QString lines;
    for (const QString& phrase : phrases(first, last))
        lines += phrase + QStringLiteral("\r\n");
    return lines;
}

void SavedTable::readAhead()
{
    // Work for rows that have changed since may still run: it is not
    // waited for here, on the window's thread, but tried again later.
    if (!m_readAhead.start(m_rows, m_groups, m_edition, m_filterMemory)) {
        if (QAbstractEventDispatcher::instance())
            QTimer::singleShot(kReadAheadDelay, this, &SavedTable::readAhead);
        return;
    }
    // Taken as soon as it is made, which lets go of the rows it was made
    // from; else at the next key or click.
    if (QAbstractEventDispatcher::instance())
        whenFinished(m_readAhead.work(), this, [this] { takeReadAhead(); });
}

void SavedTable::takeReadAhead()
{
    if (!m_readAhead.take(m_edition, m_filterMemory))
        return;
    // When every row is shown, as after a read, the list of every row is the
    // shown list, kept once rather than twice.
    const FilterResult* all = m_filterMemory.everyRow();
    if (all && all->rows == m_shown)
        m_filterMemory.rememberEveryRow(FilterResult{m_shown, all->groups});
}

void SavedTable::applyFilter(const QString& typed, const QList<int>& columns)
{
    if (Trim(typed).isEmpty()) {
        ClearFilters();
        return;
    }
    takeReadAhead();
    beginResetModel();
    m_filterColumns = columns;
    m_shown = filterRows(m_rows, m_groups, typed, columns, m_filterMemory);
    endResetModel();
}

FilterResult SavedTable::readEveryRow(bool* blankPhrase) const
{
    return everyRowOf(m_rows, m_filterMemory.plainPhrases(), m_groups, blankPhrase);
}

void SavedTable::ClearFilters()
{
    takeReadAhead();
    const bool onlyPlaceholder = isPlaceholder();
    beginResetModel();
    m_filterColumns.clear();
    const FilterResult* remembered = m_filterMemory.everyRow();
    bool blank = false;
    FilterResult all;
    if (!remembered)
        all = readEveryRow(&blank);
    if (!blank) {
        m_shown = remembered ? remembered->rows : all.rows;
        if (!remembered)
            m_filterMemory.rememberEveryRow(std::move(all));
        endResetModel();
        return;
    }
    m_filterMemory.forget();
    const qsizetype before = m_rows.size();
    const bool textsMoved = m_rows.removeRows([&](qsizetype, const Row& row) {
        if (!trimView(row.phrase()).isEmpty())
            return false;
        m_index.removed(row.phrase());
        return true;
    });
    if (textsMoved)
        m_index.clear();
    const bool removedRows = m_rows.size() != before;
    if (m_rows.isEmpty())
        clearRows();
    m_shown.resize(m_rows.size());
    std::iota(m_shown.begin(), m_shown.end(), qsizetype(0));
    endResetModel();
    if (removedRows && !onlyPlaceholder)
        Q_EMIT rowsChanged();
}

int SavedTable::savedCount() const
{
    return hasNoPhrases() ? 0 : int(m_shown.size());
}

int SavedTable::groupCount() const
{
    return hasNoPhrases() ? 0 : countGroups(m_rows, m_groups, m_shown, m_filterMemory);
}

int SavedTable::columnWidth(int column) const
{
    return column == GroupColumn || column == PhraseColumn ? m_widths[column] : 0;
}

void SavedTable::setColumnWidth(int column, int width)
{
    if (column == GroupColumn || column == PhraseColumn)
        m_widths[column] = width;
}

void SavedTable::sortRows(const QList<RowSortKey>& keys)
{
    if (keys.isEmpty() || m_rows.size() < 2)
        return;
    takeReadAhead();
    PlaceOrder& order = m_sortBuffers.order;
    orderRows(m_rows, m_groups, keys, order);

    beginResetModel();
    m_shown = shownAfterSort(order, m_shown, m_filterMemory);
    // A row is copied as it is: its text stays where it lies.
    gatherIntoOrder(m_rows, order, m_sortBuffers.rows, [](const Row&) {});
    endResetModel();
    // The rows hold the same texts in a new order: an index being built of
    // them holds for the rows after the sort too.
    m_index.keepForNextEdition(m_edition);
    Q_EMIT rowsChanged();
}

int SavedTable::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

int SavedTable::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant SavedTable::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    return text(index.column(), index.row());
}

QVariant SavedTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return columnTitle(section);
    return section + 1;
}

Qt::ItemFlags SavedTable::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
