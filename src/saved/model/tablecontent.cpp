/*
 * Builds a table's rows, shown list and group numbers apart from the table. The constructor turns
 * a list into rows one by one and files their phrases for the duplicate test; join() pours
 * separately filled parts together in the order given and leaves m_indexed false. Without rows,
 * both keep only the widths.
 */
#include "saved/model/tablecontent.h"

#include "common/text.h"

#include <numeric>
#include <utility>

void appendSavedSearch(SavedRows& rows, const SavedSearch& search, GroupNames& groups)
{
    rows.append(search.phrase, groups.idOf(search.group));
}

TableContent::TableContent(const QList<SavedSearch>& rows, const QList<int>& widths)
    : m_widths(widths)
{
    if (rows.isEmpty())
        return;
    m_rows.reserve(rows.size());
    m_shown.resize(rows.size());
    std::iota(m_shown.begin(), m_shown.end(), qsizetype(0));
    m_phrases.reserve(rows.size());
    for (const SavedSearch& search : rows) {
        appendSavedSearch(m_rows, search, m_groups);
        // Files the phrase as the new row holds it, not the search's, because the index points at
        // texts instead of owning them.
        m_phrases.insert(m_rows.back().phrase());
    }
    m_indexed = true;
}

void TableContent::Part::append(QStringView group, QStringView phrase)
{
    int id = 0;
    if (!group.isEmpty()) {
        // An empty group takes 0 and leaves m_lastId alone, so the groups A, empty, A look A up
        // once.
        if (m_lastId == 0 || !sameText(group, m_groups.text(m_lastId)))
            m_lastId = m_groups.idOf(group);
        id = m_lastId;
    }
    m_rows.append(phrase, id);
}

void TableContent::Part::reserve(qsizetype rows)
{
    m_rows.reserve(rows);
}

TableContent TableContent::join(std::vector<Part>&& parts, const QList<int>& widths)
{
    TableContent content;
    content.m_widths = widths;
    content.joinParts(std::move(parts));
    return content;
}

void TableContent::joinParts(std::vector<Part>&& parts)
{
    qsizetype total = 0;
    for (const Part& part : parts)
        total += part.size();
    if (total == 0)
        return;
    for (Part& part : parts) {
        if (m_rows.isEmpty()) {
            // The first part with rows is taken whole, so its group numbers stay valid; later
            // parts are renumbered.
            m_rows = std::move(part.m_rows);
            m_groups = std::move(part.m_groups);
            m_rows.reserve(total);
        } else {
            std::vector<int> ids(size_t(part.m_groups.size()));
            for (int g = 0; g < part.m_groups.size(); ++g)
                ids[size_t(g)] = m_groups.idOf(part.m_groups.text(g));
            // Each chunk of the part is let go once poured, so the next chunk
            // of the rows takes its memory; the texts stay where they lie.
            m_rows.takeRows(std::move(part.m_rows), [&ids](qsizetype, SavedRow& row) {
                // If the part's group 1 is the content's group 3, ids[1] is 3.
                row.group = ids[size_t(row.group)];
                return true;
            });
        }
    }
    m_shown.reserve(total);
    m_shown.resize(total);
    std::iota(m_shown.begin(), m_shown.end(), qsizetype(0));
}
