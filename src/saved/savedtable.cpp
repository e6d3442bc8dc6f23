/*
 * Keeps saved phrases and their groups for a table view, and carries out the edits, filters and
 * sorts on them. m_rows holds every row, while m_shown lists, in rising order, the indexes of the
 * visible ones; the grid and model reads go through m_shown, and AllRowsGrid reads m_rows
 * directly. New rows are made by makeRow, which turns the group text into a number and prepares
 * what sorting and filtering need later. The phrase index is built on demand and then kept in step
 * by the edits. Once the table is constructed, changes to m_rows or m_shown happen between the
 * model's begin and end calls.
 */
#include "saved/savedtable.h"

#include "common/text.h"

#include <algorithm>
#include <array>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

namespace {

// The text without "<...>" tags; a "<" that no ">" closes stays.
QString stripTags(QStringView s)
{
    // With "a<b>c<d" the scan takes "a", jumps from the first "<" to behind its ">", takes "c",
    // finds no ">" for the second "<" and so copies it like any other character: "ac<d".
    QString out;
    out.reserve(s.size());
    qsizetype i = 0;
    while (i < s.size()) {
        if (s[i] == u'<') {
            const qsizetype close = s.indexOf(u'>', i + 1);
            if (close >= 0) {
                i = close + 1;
                continue;
            }
        }
        out += s[i];
        ++i;
    }
    return out;
}

// Case folding of one UTF-16 unit, with a short way for ASCII, which is
// nearly every character of a saved phrase.
char16_t foldUnit(char16_t c)
{
    if (c < 128)
        return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
    // Folding works on one unit at a time, so a text keeps its length and positions in folded and
    // unfolded text agree, which Pattern::find relies on. Halves of a surrogate pair come back
    // unchanged.
    return QChar::toCaseFolded(c);
}

// The text's first eight units, case-folded, a byte each, in one number
// that orders texts as their folded units do wherever two numbers differ. A
// unit beyond a byte counts as 255 and ends the number (the rest is 0), so a
// difference is never read past it; texts with equal numbers need a full
// comparison.
quint64 leadOf(QStringView text)
{
    // "Ab" gives 0x6162000000000000, and "aЖb" gives 0x61FF000000000000. Reading on after the 255
    // would go wrong: "aЖz" and "aЗa" would be ordered by "z" and "a", although Ж and З already
    // decide.
    quint64 lead = 0;
    bool ended = false;
    for (qsizetype k = 0; k < 8; ++k) {
        quint64 unit = 0;
        if (!ended && k < text.size()) {
            unit = foldUnit(text[k].unicode());
            if (unit >= 0xFF) {
                unit = 0xFF;
                ended = true;
            }
        }
        lead = (lead << 8) | unit;
    }
    return lead;
}

// Compares the texts unit by unit after case folding.
int compareFolded(QStringView a, QStringView b)
{
    const qsizetype n = qMin(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = foldUnit(a[i].unicode());
        const char16_t y = foldUnit(b[i].unicode());
        if (x != y)
            return x < y ? -1 : 1;
    }
    // When the shorter text is the start of the longer one, the shorter comes first: "ab" before
    // "abc".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

struct SortItem
{
    quint64 key;
    // The row's place in m_rows before the sort. sortRows uses the largest quint32 as a mark, so
    // no real index may reach it.
    quint32 index;
};

// Sorts by key, keeping the order of equal keys: one pass per byte of the
// key, leaving out the bytes that every key has alike.
void radixSort(std::vector<SortItem>& items)
{
    if (items.size() < 2)
        return;
    // All eight histograms can be taken in one pass beforehand, because moving the items about
    // does not change how many of them have a given byte.
    std::array<std::array<quint32, 256>, 8> counts{};
    for (const SortItem& item : items) {
        for (int d = 0; d < 8; ++d)
            ++counts[size_t(d)][(item.key >> (8 * d)) & 0xFF];
    }
    std::vector<SortItem> moved(items.size());
    for (int d = 0; d < 8; ++d) {
        const auto& count = counts[size_t(d)];
        // If the first item's byte is counted as often as there are items, all share it and the
        // pass would only copy. After an earlier pass another item may be first, which makes no
        // difference to this test.
        if (count[(items[0].key >> (8 * d)) & 0xFF] == items.size())
            continue;
        std::array<quint32, 256> next;
        quint32 at = 0;
        // Turns counts into start places: with two items of byte 0 and three of byte 1, byte 0
        // starts at 0, byte 1 at 2 and byte 2 at 5.
        for (size_t digit = 0; digit < 256; ++digit) {
            next[digit] = at;
            at += count[digit];
        }
        // Items must be read front to back, so that equal bytes keep the order the lower bytes
        // gave them; the passes build on each other through that.
        for (const SortItem& item : items)
            moved[next[(item.key >> (8 * d)) & 0xFF]++] = item;
        items.swap(moved);
    }
}

// The filter's pattern "*typed*": the pieces between the stars must occur in
// this order, letter case ignored, "?" standing for any one character.
class Pattern
{
public:
    explicit Pattern(const QString& typed)
    {
        // "ab*C?" becomes the pieces "ab" and "c?". Dropping empty parts ensures that each piece
        // has a first character, which find reads unchecked, and leaves a pattern of nothing but
        // stars without pieces, so it matches any text.
        for (QStringView piece : QStringView(typed).split(u'*', Qt::SkipEmptyParts)) {
            std::u16string folded;
            for (QChar c : piece)
                folded += c == u'?' ? u'?' : foldUnit(c.unicode());
            m_pieces.push_back(std::move(folded));
        }
    }

    bool matches(QStringView text) const
    {
        // Taking the earliest place for each piece is enough, since it leaves the most text for
        // the rest. "ab*b" matches "abb" (0, then 2) but not "ab", because the second piece must
        // start behind the first.
        qsizetype from = 0;
        for (const std::u16string& piece : m_pieces) {
            const qsizetype at = find(text, piece, from);
            if (at < 0)
                return false;
            from = at + qsizetype(piece.size());
        }
        return true;
    }

private:
    static qsizetype find(QStringView text, const std::u16string& piece, qsizetype from)
    {
        const char16_t* h = text.utf16();
        const qsizetype n = text.size();
        const qsizetype m = qsizetype(piece.size());
        const char16_t first = piece[0];
        // The bound keeps every h[at + k] inside the text; a piece longer than what is left never
        // enters the loop and gives -1.
        for (qsizetype at = from; at + m <= n; ++at) {
            // Tests the first character alone to pass over most places cheaply; the loop below can
            // then start at the second one.
            if (first != u'?' && foldUnit(h[at]) != first)
                continue;
            qsizetype k = 1;
            while (k < m && (piece[size_t(k)] == u'?' || foldUnit(h[at + k]) == piece[size_t(k)]))
                ++k;
            if (k == m)
                return at;
        }
        return -1;
    }

    std::vector<std::u16string> m_pieces;
};

// What the filter looks at in a cell: its text without tags, trimmed.
bool cellMatches(const Pattern& pattern, QStringView text, bool tagged)
{
    // Without a "<" there is nothing to strip, so the text is matched without making a copy.
    if (!tagged)
        return pattern.matches(TrimView(text));
    // Stripping comes before trimming, so blanks inside the outer tags go too: "<b> cat </b>" is
    // matched as "cat".
    const QString plain = stripTags(text);
    return pattern.matches(TrimView(plain));
}

} // namespace

// A second Grid over the same table that ignores m_shown. It copies no rows, so it follows every
// change at once, and it must not outlive the table that owns it.
class SavedTable::AllRowsGrid final : public Grid
{
public:
    explicit AllRowsGrid(const SavedTable& table) : m_table(table) {}
    int ColumnCount() const override { return 2; }
    int RowCount() const override { return int(m_table.m_rows.size()) + 1; }
    QString Cells(int col, int row) const override
    {
        if (row == 0)
            return m_table.Cells(col, 0);
        if (row < 1 || row > m_table.m_rows.size())
            return {};
        return m_table.cell(m_table.m_rows[row - 1], col);
    }

private:
    const SavedTable& m_table;
};

// The grid only binds a reference to the table here, so it may be made before the rows exist;
// clearRows then puts in the empty row that the other methods expect to start from.
SavedTable::SavedTable(QObject* parent)
    : QAbstractTableModel(parent), m_allRows(std::make_unique<AllRowsGrid>(*this))
{
    clearRows();
}

// Defined here and not in the header because the unique_ptr can delete AllRowsGrid only where that
// class is complete.
SavedTable::~SavedTable() = default;

const Grid& SavedTable::AllRows() const
{
    return *m_allRows;
}

QString SavedTable::cell(const Row& row, int col) const
{
    if (col == GroupColumn)
        return groupText(row);
    if (col == PhraseColumn)
        return row.phrase;
    return {};
}

QString SavedTable::Cells(int col, int row) const
{
    if (row == 0) {
        if (col == GroupColumn)
            return QStringLiteral("Group");
        if (col == PhraseColumn)
            return QStringLiteral("Saved Searches");
        return {};
    }
    // Grid row 1 is m_shown[0], since row 0 is the header. Rows outside the shown ones read as
    // empty text, which hasNoPhrases makes use of.
    if (row < 1 || row > m_shown.size())
        return {};
    return cell(m_rows[m_shown[row - 1]], col);
}

// Finds or creates a group's number in two look-ups: first by the address of the text's data,
// which costs no hashing of the text, then by the text itself. An address match is conclusive,
// because m_groups keeps that data alive and no other text can take its place.
int SavedTable::groupId(const QString& text)
{
    if (text.isEmpty())
        return 0;
    // Rows read from one file share their group's text, so most look-ups end here.
    if (const auto same = m_groupByData.constFind(text.constData()); same != m_groupByData.cend())
        return *same;
    const std::u16string_view key(QStringView(text).utf16(), size_t(text.size()));
    if (const auto found = m_groupIds.find(key); found != m_groupIds.end())
        return found->second;
    const int id = int(m_groups.size());
    // The map key and the pointer stored below refer to the character data that this entry holds,
    // not to the QString object, so they survive when m_groups grows. They must be cleared
    // together with m_groups, and its entries must not be edited.
    m_groups.append(text);
    const QString& stored = m_groups.back();
    m_groupIds.emplace(std::u16string_view(QStringView(stored).utf16(), size_t(stored.size())), id);
    m_groupByData.insert(stored.constData(), id);

    // "News" and " news" are different groups with numbers of their own, but share one counting
    // key, so groupCount counts them once. A group of blanks only gets -1.
    const QString countingKey = Trim(text).toLower();
    int keyId = -1;
    if (!countingKey.isEmpty()) {
        keyId = m_keyIds.value(countingKey, -1);
        if (keyId < 0) {
            keyId = int(m_keyIds.size());
            m_keyIds.insert(countingKey, keyId);
        }
    }
    // Appended once per new group, so that m_groupKeys and m_groups stay parallel.
    m_groupKeys.append(keyId);
    return id;
}

bool SavedTable::hasPhrase(const QString& phrase) const
{
    // Built at the first question, so that reading a large file does not wait for it.
    buildIndex(0);
    return m_phrases.contains(phrase);
}

void SavedTable::buildIndex(qsizetype room) const
{
    // An index already built is kept up to date by the edits, so only space for the coming phrases
    // is needed.
    if (m_phrasesReady) {
        m_phrases.reserve(m_rows.size() + room);
        return;
    }
    m_phrases.clear();
    m_phrases.reserve(m_rows.size() + room);
    for (const Row& row : m_rows)
        m_phrases.insert(row.phrase);
    m_phrasesReady = true;
}

// Prepares what depends only on the texts, so sorts and filters need not work it out again for
// each row. It may add a group, so the number is valid only until clearRows.
SavedTable::Row SavedTable::makeRow(const SavedSearch& search)
{
    return {search.phrase, leadOf(search.phrase), groupId(search.group),
            search.phrase.contains(u'<')};
}

void SavedTable::clearRows()
{
    // Leaves m_filterColumns alone and sends no model signals: a caller with views attached has to
    // wrap this in a model reset.
    m_rows.clear();
    m_shown.clear();
    m_groups.clear();
    m_groupKeys.clear();
    m_groupIds.clear();
    m_keyIds.clear();
    m_phrases.clear();
    m_phrasesReady = false;
    m_groupByData.clear();
    // Number 0 must be the empty group, with -1 as its key: groupId returns 0 for empty text, and
    // a default Row refers to it.
    m_groups.append(QString());
    m_groupKeys.append(-1);
    m_rows.append(Row{});
    m_shown.append(0);
    m_widths[0] = DefaultGroupWidth;
    m_widths[1] = DefaultPhraseWidth;
}

void SavedTable::SetDataGrid()
{
    beginResetModel();
    clearRows();
    endResetModel();
}

bool SavedTable::isPlaceholder() const
{
    // An empty phrase with a group is real data and does not count as the placeholder, so addRows
    // will not replace it.
    return m_rows.size() == 1 && m_rows[0].phrase.isEmpty() && m_rows[0].group == 0;
}

bool SavedTable::hasNoPhrases() const
{
    // Also true when a filter hides every row, since Cells then gives empty text for row 1.
    return Cells(PhraseColumn, 1).isEmpty();
}

void SavedTable::appendRows(const QList<SavedSearch>& rows)
{
    addRows(rows, false);
}

void SavedTable::addRows(const QList<SavedSearch>& rows, bool indexed)
{
    if (rows.isEmpty())
        return;
    // The placeholder row is replaced, not added to, so this is a reset and not an insertion. The
    // index is dropped even when the caller has filled it, and is rebuilt from m_rows when next
    // needed.
    if (isPlaceholder()) {
        beginResetModel();
        m_rows.clear();
        m_shown.clear();
        m_phrases.clear();
        m_phrasesReady = false;
        m_rows.reserve(rows.size());
        m_shown.reserve(rows.size());
        for (const SavedSearch& search : rows) {
            m_shown.append(m_rows.size());
            m_rows.append(makeRow(search));
        }
        endResetModel();
        return;
    }
    const int first = int(m_shown.size());
    // The last row is inclusive: with 5 rows shown and 3 added, the new ones are 5 to 7.
    beginInsertRows({}, first, first + int(rows.size()) - 1);
    m_rows.reserve(m_rows.size() + rows.size());
    m_shown.reserve(m_shown.size() + rows.size());
    for (const SavedSearch& search : rows) {
        m_shown.append(m_rows.size());
        m_rows.append(makeRow(search));
        // An index not yet built needs nothing here, as buildIndex will read these rows from
        // m_rows.
        if (m_phrasesReady && !indexed)
            m_phrases.insert(m_rows.back().phrase);
    }
    endInsertRows();
}

int SavedTable::appendNewPhrases(const QStringList& phrases)
{
    QList<SavedSearch> rows;
    rows.reserve(phrases.size());
    // The loop asks m_phrases directly, so the index has to be complete before it starts.
    buildIndex(phrases.size());
    for (const QString& phrase : phrases) {
        if (phrase.isEmpty() || m_phrases.contains(phrase))
            continue;
        // The row made from this phrase shares its text, so this entry is the row's.
        m_phrases.insert(phrase);
        rows.append({QString(), phrase});
    }
    addRows(rows, true);
    return int(rows.size());
}

void SavedTable::appendDefaults(const QStringList& entries)
{
    QList<SavedSearch> rows;
    QHash<QString, bool> taken;
    for (const QString& entry : entries) {
        const QString st = Trim(entry);
        // Only the first bar separates: "News|a|b" is group "News" with phrase "a|b", and an entry
        // without a bar is all phrase.
        const qsizetype bar = st.indexOf(u'|');
        const QString group = bar < 0 ? QString() : st.left(bar);
        const QString phrase = bar < 0 ? st : st.mid(bar + 1);
        // The rows are added only after the loop, so hasPhrase cannot see earlier entries of this
        // list; taken catches those repeats.
        if (phrase.isEmpty() || hasPhrase(phrase) || taken.contains(phrase))
            continue;
        taken.insert(phrase, true);
        rows.append({group, phrase});
    }
    appendRows(rows);
}

void SavedTable::setRows(const QList<SavedSearch>& rows, const QList<int>& widths)
{
    beginResetModel();
    clearRows();
    // clearRows has left the empty row, which stays if the list is empty and otherwise makes way
    // for the rows given.
    if (!rows.isEmpty()) {
        m_rows.clear();
        m_shown.clear();
        m_rows.reserve(rows.size());
        m_shown.reserve(rows.size());
        for (const SavedSearch& search : rows) {
            m_shown.append(m_rows.size());
            m_rows.append(makeRow(search));
        }
    }
    for (int col = 0; col < 2 && col < widths.size(); ++col) {
        if (widths[col] >= 0)
            m_widths[col] = widths[col];
    }
    endResetModel();
}

void SavedTable::deleteRows(int top, int bottom)
{
    if (m_shown.size() == 1) {
        top = 1;
        bottom = 1;
    }
    top = qMax(top, 1);
    bottom = qMin(bottom, int(m_shown.size()));
    if (top > bottom)
        return;
    // Taken only when no row is hidden; otherwise the hidden rows have to survive. Besides
    // restoring the empty row, this puts the column widths back to their defaults.
    if (m_shown.size() == m_rows.size() && top == 1 && bottom == m_shown.size()) {
        SetDataGrid();
        return;
    }
    beginResetModel();
    std::vector<char> removed(size_t(m_rows.size()), 0);
    for (int row = top; row <= bottom; ++row)
        removed[size_t(m_shown[row - 1])] = 1;
    // Maps old row indexes to new ones. With five rows, 0, 2 and 4 shown, deleting grid row 2
    // removes row 2; the map is 0, 1, -1, 2, 3 and m_shown becomes 0, 3.
    std::vector<qsizetype> newIndex(size_t(m_rows.size()), -1);
    QList<Row> kept;
    kept.reserve(m_rows.size() - (bottom - top + 1));
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (removed[size_t(i)]) {
            if (m_phrasesReady)
                m_phrases.remove(m_rows[i].phrase);
            continue;
        }
        newIndex[size_t(i)] = kept.size();
        kept.append(std::move(m_rows[i]));
    }
    m_rows = std::move(kept);
    QList<qsizetype> shown;
    shown.reserve(m_shown.size());
    for (qsizetype index : std::as_const(m_shown)) {
        if (newIndex[size_t(index)] >= 0)
            shown.append(newIndex[size_t(index)]);
    }
    m_shown = std::move(shown);
    endResetModel();
}

QString SavedTable::phraseLines(int top, int bottom) const
{
    QString text;
    top = qMax(top, 1);
    bottom = qMin(bottom, int(m_shown.size()));
    for (int row = top; row <= bottom; ++row) {
        const QString& phrase = m_rows[m_shown[row - 1]].phrase;
        if (!phrase.isEmpty())
            text += phrase + QStringLiteral("\r\n");
    }
    return text;
}

void SavedTable::applyFilter(const QString& typed, const QList<int>& columns)
{
    if (Trim(typed).isEmpty()) {
        ClearFilters();
        return;
    }
    beginResetModel();
    m_filterColumns = columns;
    // Starts from every row again, so a new filter replaces the previous one and does not narrow
    // it.
    m_shown.resize(m_rows.size());
    std::iota(m_shown.begin(), m_shown.end(), qsizetype(0));
    if (!columns.isEmpty()) {
        const Pattern pattern(typed);
        // A group's answer is the same in every row that has the group.
        std::vector<char> groupMatches;
        if (columns.contains(GroupColumn)) {
            groupMatches.resize(size_t(m_groups.size()));
            for (qsizetype g = 0; g < m_groups.size(); ++g) {
                const QString& text = m_groups[g];
                groupMatches[size_t(g)] = cellMatches(pattern, text, text.contains(u'<'));
            }
        }
        const bool phrases = columns.contains(PhraseColumn);
        // Any other column is empty, and a blank cell matches only a pattern
        // of nothing but stars.
        const bool others =
            std::any_of(columns.begin(), columns.end(),
                        [](int c) { return c != GroupColumn && c != PhraseColumn; }) &&
            pattern.matches({});
        // Matches are written over the front of m_shown. That is harmless because kept never
        // passes i and the loop reads m_rows, not m_shown.
        qsizetype kept = 0;
        for (qsizetype i = 0; i < m_rows.size(); ++i) {
            const Row& row = m_rows[i];
            const bool match = others ||
                               (!groupMatches.empty() && groupMatches[size_t(row.group)]) ||
                               (phrases && cellMatches(pattern, row.phrase, row.tagged));
            if (match)
                m_shown[kept++] = i;
        }
        m_shown.resize(kept);
    }
    endResetModel();
}

void SavedTable::ClearFilters()
{
    beginResetModel();
    m_filterColumns.clear();
    QList<Row> kept;
    kept.reserve(m_rows.size());
    for (Row& row : m_rows) {
        if (TrimView(row.phrase).isEmpty()) {
            if (m_phrasesReady)
                m_phrases.remove(row.phrase);
            continue;
        }
        kept.append(std::move(row));
    }
    m_rows = std::move(kept);
    // With no row left, clearRows supplies the empty row, and also resets groups and widths. It
    // runs before m_shown is filled, so the numbering below covers that row too.
    if (m_rows.isEmpty())
        clearRows();
    m_shown.resize(m_rows.size());
    std::iota(m_shown.begin(), m_shown.end(), qsizetype(0));
    endResetModel();
}

int SavedTable::savedCount() const
{
    return hasNoPhrases() ? 0 : int(m_shown.size());
}

int SavedTable::groupCount() const
{
    if (hasNoPhrases())
        return 0;
    std::vector<char> seen(size_t(m_keyIds.size()), 0);
    int count = 0;
    for (qsizetype index : m_shown) {
        // The step from row to group number to counting key avoids comparing texts; shown groups
        // "News", " news" and a blank one count as 1.
        const int key = m_groupKeys[m_rows[index].group];
        if (key >= 0 && !seen[size_t(key)]) {
            seen[size_t(key)] = 1;
            ++count;
        }
    }
    return count;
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

void SavedTable::sortRows(const QList<std::pair<int, Qt::SortOrder>>& keys)
{
    if (keys.isEmpty() || m_rows.size() < 2)
        return;
    // Groups are few: rank them once, letter case ignored.
    std::vector<int> groupRank;
    if (std::any_of(keys.begin(), keys.end(),
                    [](const auto& key) { return key.first == GroupColumn; })) {
        std::vector<std::pair<QString, int>> groups;
        groups.reserve(size_t(m_groups.size()));
        for (qsizetype g = 0; g < m_groups.size(); ++g)
            groups.emplace_back(m_groups[g].toCaseFolded(), int(g));
        std::sort(groups.begin(), groups.end());
        // Groups that differ only in letter case share a rank: for "", "news", "News", "Art" by
        // number the ranks are 0, 2, 2, 1. A tie is left for the next key to decide.
        groupRank.resize(groups.size());
        int rank = 0;
        for (size_t k = 0; k < groups.size(); ++k) {
            if (k > 0 && groups[k].first != groups[k - 1].first)
                ++rank;
            groupRank[size_t(groups[k].second)] = rank;
        }
    }
    // One key of two rows: whether it orders them (*decided) and how.
    const auto compareKey = [&](const Row& a, const Row& b, int column, Qt::SortOrder direction,
                                bool* decided) {
        bool emptyA = true;
        bool emptyB = true;
        int cmp = 0;
        if (column == GroupColumn) {
            emptyA = a.group == 0;
            emptyB = b.group == 0;
            cmp = groupRank[size_t(a.group)] - groupRank[size_t(b.group)];
        } else if (column == PhraseColumn) {
            emptyA = a.phrase.isEmpty();
            emptyB = b.phrase.isEmpty();
            // The stored number settles most pairs without touching the text; only equal numbers
            // need the full comparison.
            cmp = a.lead != b.lead ? (a.lead < b.lead ? -1 : 1) : compareFolded(a.phrase, b.phrase);
        }
        *decided = true;
        // Decided before the direction is looked at, so the row with text comes first in
        // descending order too.
        if (emptyA != emptyB)
            return emptyB;
        if (cmp != 0)
            return direction == Qt::AscendingOrder ? cmp < 0 : cmp > 0;
        *decided = false;
        return false;
    };

    // The rows are sorted as small items side by side in memory: first by a
    // number that orders them by the first key's leading part, with a radix
    // sort, which takes the same few passes whatever the table's size; then
    // runs of equal numbers by every key, reading the rows themselves.
    const auto [firstColumn, firstDirection] = keys.first();
    const bool ascending = firstDirection == Qt::AscendingOrder;
    std::vector<SortItem> items(size_t(m_rows.size()));
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const Row& row = m_rows[i];
        bool empty = true;
        quint64 lead = 0;
        if (firstColumn == GroupColumn) {
            empty = row.group == 0;
            lead = quint64(groupRank[size_t(row.group)]);
        } else if (firstColumn == PhraseColumn) {
            empty = row.phrase.isEmpty();
            lead = row.lead;
        }
        // Empty cells last either way; a row whose number meets theirs is
        // put in its place among the ties below.
        items[size_t(i)] = {empty ? ~quint64(0) : (ascending ? lead : ~lead), quint32(i)};
    }
    radixSort(items);
    const auto less = [&](const SortItem& a, const SortItem& b) {
        // Starts with the first key again, as equal numbers mean only that the leading part is the
        // same.
        for (const auto& [column, direction] : keys) {
            bool decided = false;
            const bool result =
                compareKey(m_rows[a.index], m_rows[b.index], column, direction, &decided);
            if (decided)
                return result;
        }
        return false;
    };
    // Only runs of equal numbers are sorted further. The radix sort left each run in table order,
    // and stable_sort keeps that order for rows equal in every key.
    for (size_t begin = 0; begin < items.size();) {
        size_t end = begin + 1;
        while (end < items.size() && items[end].key == items[begin].key)
            ++end;
        if (end - begin > 1)
            std::stable_sort(items.begin() + qsizetype(begin), items.begin() + qsizetype(end),
                             less);
        begin = end;
    }

    beginResetModel();
    // Visibility belongs to the row, not the place: it is noted by old index and then written back
    // as new positions. This must come before the moves below, which overwrite the indexes in
    // items.
    std::vector<char> shown(size_t(m_rows.size()), 0);
    for (qsizetype index : std::as_const(m_shown))
        shown[size_t(index)] = 1;
    m_shown.clear();
    for (qsizetype to = 0; to < qsizetype(items.size()); ++to) {
        if (shown[items[size_t(to)].index])
            m_shown.append(to);
    }
    // Rows move in place along the cycles of the new order: no second table.
    constexpr quint32 kPlaced = std::numeric_limits<quint32>::max();
    // items[to].index names the row that belongs at place to. For indexes 2, 0, 1, row 0 is held
    // aside, row 2 moves to place 0, row 1 to place 2, and the held row to place 1. Marking the
    // places as done keeps a cycle from being run again from a later start.
    for (size_t start = 0; start < items.size(); ++start) {
        if (items[start].index == kPlaced || items[start].index == start) {
            continue;
        }
        Row held = std::move(m_rows[qsizetype(start)]);
        size_t to = start;
        while (items[to].index != start) {
            const size_t from = items[to].index;
            m_rows[qsizetype(to)] = std::move(m_rows[qsizetype(from)]);
            items[to].index = kPlaced;
            to = from;
        }
        m_rows[qsizetype(to)] = std::move(held);
        items[to].index = kPlaced;
    }
    endResetModel();
}

int SavedTable::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells have no children in a flat table.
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
    // Model rows leave out the header, so model row 0 is grid row 1. The tooltip gives the same
    // text as the cell.
    return Cells(index.column(), index.row() + 1);
}

QVariant SavedTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return Cells(section, 0);
    return section + 1;
}

Qt::ItemFlags SavedTable::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
