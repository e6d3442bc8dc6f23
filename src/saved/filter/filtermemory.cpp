#include "saved/filter/filtermemory.h"

bool filterNarrows(const QString& before, const QString& after)
{
    // Typing on only lengthens the last piece or adds pieces after it. A
    // text without stars lies whole inside one piece of any text holding it.
    return after.startsWith(before) || (!before.contains(u'*') && after.contains(before));
}

const FilterMemory::Answer* FilterMemory::same(const QString& typed,
                                               const QList<int>& columns) const
{
    for (const Answer& answer : m_answers) {
        if (answer.typed == typed && answer.columns == columns)
            return &answer;
    }
    return nullptr;
}

const FilterMemory::Answer* FilterMemory::narrowest(const QString& typed,
                                                    const QList<int>& columns) const
{
    const Answer* best = nullptr;
    for (const Answer& answer : m_answers) {
        if (answer.columns == columns && filterNarrows(answer.typed, typed) &&
            (!best || answer.result.rows.size() < best->result.rows.size()))
            best = &answer;
    }
    return best;
}

void FilterMemory::remember(Answer answer)
{
    if (m_answers.size() >= kAnswers) {
        // A long answer no longer shown leaves its memory as the next buffer.
        QList<qsizetype>& rows = m_answers.first().result.rows;
        if (rows.isDetached() && rows.capacity() > m_resultBuffer.capacity()) {
            rows.resize(rows.capacity());
            m_resultBuffer = std::move(rows);
        }
        m_answers.removeFirst();
    }
    m_answers.append(std::move(answer));
}

namespace {

bool isList(const QList<qsizetype>& remembered, const QList<qsizetype>& shown)
{
    return !shown.isEmpty() && remembered.constData() == shown.constData() &&
           remembered.size() == shown.size();
}

} // namespace

int FilterMemory::groupsOf(const QList<qsizetype>& shown) const
{
    for (const Answer& answer : m_answers) {
        if (isList(answer.result.rows, shown))
            return answer.result.groups;
    }
    if (isList(m_everyRow.rows, shown))
        return m_everyRow.groups;
    if (isList(m_counted.rows, shown))
        return m_counted.groups;
    return -1;
}

void FilterMemory::rememberGroups(const QList<qsizetype>& shown, int groups)
{
    m_counted = {shown, groups};
}

void FilterMemory::forget()
{
    forgetAnswers();
    m_everyRow = {};
    // Let go, not kept for the next copy: a large list's next copy is made
    // apart, off the window's thread, and both would be held meanwhile.
    m_plain = PlainPhrases();
}

void FilterMemory::forgetAnswers()
{
    m_answers.clear();
    m_counted = {};
}
