/*
 * Answers cell look-ups from rows, group texts and widths held since construction; the shown
 * variant turns its row into a stored one and asks the full snapshot for the text.
 */
#include "saved/model/tablesnapshot.h"

#include <utility>

QString savedColumnTitle(int column)
{
    if (column == kGroupColumn)
        return QStringLiteral("Group");
    if (column == kPhraseColumn)
        return QStringLiteral("Saved Searches");
    return {};
}

TableSnapshot::TableSnapshot(const SavedRows& rows, const GroupNames& groups,
                             const QList<int>& widths)
    : m_rows(rows), m_widths(widths)
{
    // Texts are appended in number order, so a row's group number indexes m_groups directly.
    m_groups.reserve(groups.size());
    for (int g = 0; g < groups.size(); ++g)
        m_groups.append(groups.text(g));
}

QString TableSnapshot::Cells(int col, int row) const
{
    if (row == 0)
        return savedColumnTitle(col);
    // Row 0 is the header, so grid row 1 reads stored row 0; a negative row fails the range test
    // below.
    const qsizetype index = row - 1;
    if (index < 0 || index >= m_rows.size())
        return {};
    if (col == kGroupColumn)
        return m_groups[m_rows[index].group];
    if (col == kPhraseColumn)
        return m_rows[index].phrase().toString();
    return {};
}

ShownTableSnapshot::ShownTableSnapshot(TableSnapshot all, QList<qsizetype> shown)
    : m_all(std::move(all)), m_shown(std::move(shown))
{}

QString ShownTableSnapshot::Cells(int col, int row) const
{
    if (row == 0)
        return m_all.Cells(col, 0);
    if (row < 1 || row > m_shown.size())
        return {};
    // With m_shown {4, 9}, row 2 finds stored row 9, which m_all holds at grid row 10, below its
    // header.
    return m_all.Cells(col, int(m_shown[row - 1]) + 1);
}
