#include "saved/model/tablegrowth.h"

#include "saved/work/splitwork.h"
#include "saved/work/workprogress.h"

#include <vector>

namespace {

// A stopped growth is looked at every few thousand rows: a cancelled import
// ends at once.
constexpr qsizetype kStopStride = 4096;

} // namespace

void TableGrowth::indexRows(qsizetype expected, std::stop_token stop)
{
    m_complete = false;
    m_indexed = false;
    m_phrases.clear();
    if (m_building) {
        // Waited for here, on the worker (or run here, if no pool thread has
        // begun it): building it again would take longer.
        m_buildWork.waitForFinished();
        if (m_building->made)
            m_base = std::shared_ptr<const PhraseSet>(m_building, &m_building->phrases);
        m_building.reset();
        m_buildWork = {};
    }
    if (m_base) {
        // The table's own index, copied by its hashes: no text is read.
        m_phrases.assign(*m_base, m_rows.size() + expected);
        m_base.reset();
        m_indexed = true;
        return;
    }
    m_phrases.reserve(m_rows.size() + expected);
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (i % kStopStride == 0 && stop.stop_requested())
            return;
        m_phrases.insert(m_rows[i].phrase());
    }
    m_indexed = true;
}

void TableGrowth::addNewPhrases(const QStringList& phrases, std::stop_token stop)
{
    if (!m_indexed)
        indexRows(phrases.size(), stop);
    m_complete = false;
    if (!m_indexed)
        return;
    // Every phrase that is not empty becomes a candidate row, its text copied
    // and hashed by every core, a part of the phrases each; the index then
    // points at the candidates' texts, and the duplicates are left out.
    struct Candidates
    {
        SavedRows rows;
        std::vector<quint32> hashes;
    };
    const qsizetype count = phrases.size();
    const int parts = workParts(count);
    std::vector<Candidates> made(static_cast<size_t>(parts));
    splitWork(count, parts, [&](int p, qsizetype begin, qsizetype end) {
        Candidates& part = made[size_t(p)];
        part.rows.reserve(end - begin);
        part.hashes.reserve(size_t(end - begin));
        for (qsizetype i = begin; i < end; ++i) {
            const QString& phrase = phrases[i];
            if (phrase.isEmpty())
                continue;
            part.rows.append(phrase, 0);
            part.hashes.push_back(PhraseSet::hashOf(phrase));
        }
    });
    qsizetype candidates = 0;
    for (const Candidates& part : made)
        candidates += part.rows.size();
    m_phrases.reserve(m_rows.size() + candidates);
    m_rows.reserve(m_rows.size() + candidates);
    m_shown.reserve(m_shown.size() + candidates);
    // The duplicate test files the candidates in order, as insertNew() one
    // phrase after another would, asking for the slots of a few ahead early;
    // a batch at a time, so that a cancelled import ends soon.
    constexpr qsizetype kBatch = qsizetype(1) << 18;
    qsizetype done = 0;
    for (Candidates& part : made) {
        const qsizetype size = part.rows.size();
        std::vector<char> added(static_cast<size_t>(size));
        for (qsizetype from = 0; from < size; from += kBatch) {
            if (stop.stop_requested())
                return;
            reportProgress(done + from, candidates);
            m_phrases.insertNewAll(
                qMin(kBatch, size - from),
                [&part, from](qsizetype i) { return part.rows[from + i].phrase(); },
                [&part, from](qsizetype i) { return part.hashes[size_t(from + i)]; },
                added.data() + from);
        }
        done += size;
        const qsizetype first = m_rows.size();
        m_rows.takeRows(std::move(part.rows),
                        [&added](qsizetype k, SavedRow&) { return added[size_t(k)] != 0; });
        for (qsizetype k = first; k < m_rows.size(); ++k)
            m_shown.append(k);
    }
    reportProgress(1, 1);
    m_complete = true;
}
