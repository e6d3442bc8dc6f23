#pragma once

#include "saved/index/groupnames.h"
#include "saved/index/phraseset.h"
#include "saved/model/savedrow.h"
#include "saved/savedsearch.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <vector>

class SavedTable;

// Appends the row a saved search makes, its group numbered in groups.
void appendSavedSearch(SavedRows& rows, const SavedSearch& search, GroupNames& groups);

// Every row of a table with what it needs to be shown and searched, made
// on any thread (a big list is read off the window's thread) and then
// taken whole by SavedTable::adopt().
class TableContent
{
public:
    // Rows as setRows() takes them; builds the duplicate index too,
    // which join() leaves to the table.
    TableContent(const QList<SavedSearch>& rows, const QList<int>& widths);

    // Rows made one by one straight from a file, in parts that threads
    // fill apart and the content then joins in order.
    class Part
    {
    public:
        // group and phrase are only looked at during the call.
        void append(QStringView group, QStringView phrase);
        qsizetype size() const { return m_rows.size(); }
        // Capacity for about this many rows' own data; more is made as needed.
        void reserve(qsizetype rows);

    private:
        friend class TableContent;
        SavedRows m_rows;
        GroupNames m_groups;
        // Rows of a group mostly follow each other: the last one's number.
        int m_lastId = 0;
    };
    static TableContent join(std::vector<Part>&& parts, const QList<int>& widths);

private:
    TableContent() = default;
    void joinParts(std::vector<Part>&& parts);
    friend class SavedTable;
    SavedRows m_rows;
    QList<qsizetype> m_shown;
    GroupNames m_groups;
    PhraseSet m_phrases;
    bool m_indexed = false; // m_phrases holds every row's phrase
    QList<int> m_widths;
};
