#pragma once

#include "saved/filter/plainphrases.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <utility>
#include <vector>

// Whether every cell that after lets through is let through by before as
// well, so that after need only be looked for among before's rows.
bool filterNarrows(const QString& before, const QString& after);

// The rows a filter keeps, in table order, and how many distinct groups they
// have (-1 when not counted).
struct FilterResult
{
    QList<qsizetype> rows;
    int groups = -1;
};

// The filter's last answers over rows that have not changed since. Each
// answer shares its list of rows with the table's shown rows it became, so
// remembering costs nothing while it is shown, and a shown list is known as
// an answer by its data.
class FilterMemory
{
public:
    struct Answer
    {
        QString typed;
        QList<int> columns;
        FilterResult result;
    };

    // The answer for exactly this typed text and these columns.
    const Answer* same(const QString& typed, const QList<int>& columns) const;
    // The answer with the fewest rows among those that typed narrows.
    const Answer* narrowest(const QString& typed, const QList<int>& columns) const;
    void remember(Answer answer);

    // Every row, as the filter's removal left them: no blank phrase among them.
    const FilterResult* everyRow() const { return m_everyRow.groups < 0 ? nullptr : &m_everyRow; }
    void rememberEveryRow(FilterResult all) { m_everyRow = std::move(all); }
    // The list of every row taken out, to be extended and remembered again.
    FilterResult takeEveryRow() { return std::exchange(m_everyRow, {}); }

    // The distinct groups of these shown rows when counted before, or -1.
    int groupsOf(const QList<qsizetype>& shown) const;
    void rememberGroups(const QList<qsizetype>& shown, int groups);

    // The phrases read for the filter's fast path; empty until built.
    PlainPhrases& plainPhrases() { return m_plain; }
    const PlainPhrases& plainPhrases() const { return m_plain; }

    // Buffer for the next answer, touched before: see scanRows.
    QList<qsizetype>& resultBuffer() { return m_resultBuffer; }
    // Buffer for the fast path's marks, one a row.
    std::vector<char>& matchMarks() { return m_matchMarks; }

    // The rows changed: nothing remembered holds any more (the buffer, which
    // holds nothing, stays).
    void forget();
    // Rows were appended: the answers and counts no longer hold, but what is
    // kept of every row is still true of the rows before.
    void forgetAnswers();

private:
    static constexpr int kAnswers = 6;

    QList<Answer> m_answers; // the newest last
    FilterResult m_everyRow;
    FilterResult m_counted; // a shown list counted outside a filter
    PlainPhrases m_plain;
    QList<qsizetype> m_resultBuffer;
    std::vector<char> m_matchMarks;
};
