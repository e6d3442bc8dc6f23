#include "saved/model/tablegrowth.h"

#include "saved/sort/phrasesort.h"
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
    // What each phrase needs is read from its text by every core; the
    // duplicate test then barely reads the texts.
    struct Ahead
    {
        quint64 lead;
        quint32 hash;
        bool tagged;
    };
    const qsizetype count = phrases.size();
    std::vector<Ahead> ahead(static_cast<size_t>(count));
    splitWork(count, workParts(count), [&](int, qsizetype begin, qsizetype end) {
        for (qsizetype i = begin; i < end; ++i) {
            const QString& phrase = phrases[i];
            ahead[size_t(i)] = {leadOf(phrase), PhraseSet::hashOf(phrase), phrase.contains(u'<')};
        }
    });
    // Every phrase that is not empty becomes a row of its own, whose text the
    // index then points at; the rows of duplicates are left out below.
    SavedRows candidates;
    std::vector<quint32> hashes;
    hashes.reserve(static_cast<size_t>(count));
    for (qsizetype i = 0; i < count; ++i) {
        if (i % kStopStride == 0 && stop.stop_requested())
            return;
        const QString& phrase = phrases[i];
        if (phrase.isEmpty())
            continue;
        const Ahead& read = ahead[size_t(i)];
        candidates.append(phrase, 0, read.lead, read.tagged);
        hashes.push_back(read.hash);
    }
    ahead = {};
    const qsizetype candidateCount = candidates.size();
    m_phrases.reserve(m_rows.size() + candidateCount);
    m_rows.reserve(m_rows.size() + candidateCount);
    m_shown.reserve(m_shown.size() + candidateCount);
    // The duplicate test files every core's share of the slots at once, as
    // insertNew() one phrase after another would; a batch at a time, so that
    // a cancelled import ends soon.
    std::vector<char> added(static_cast<size_t>(candidateCount));
    constexpr qsizetype kBatch = qsizetype(1) << 18;
    for (qsizetype from = 0; from < candidateCount; from += kBatch) {
        if (stop.stop_requested())
            return;
        reportProgress(from, candidateCount);
        m_phrases.insertNewAll(
            qMin(kBatch, candidateCount - from),
            [&candidates, from](qsizetype i) { return candidates[from + i].phrase(); },
            [&hashes, from](qsizetype i) { return hashes[size_t(from + i)]; }, added.data() + from);
    }
    const qsizetype first = m_rows.size();
    m_rows.takeRows(std::move(candidates),
                    [&added](qsizetype k, SavedRow&) { return added[size_t(k)] != 0; });
    for (qsizetype k = first; k < m_rows.size(); ++k)
        m_shown.append(k);
    reportProgress(1, 1);
    m_complete = true;
}
