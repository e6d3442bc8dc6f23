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
        m_phrases.insert(m_rows[i].phrase);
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
    m_phrases.reserve(m_rows.size() + count);
    m_rows.reserve(m_rows.size() + count);
    m_shown.reserve(m_shown.size() + count);
    if (count == 0) {
        m_complete = true;
        return;
    }
    // The duplicate test files every core's share of the slots at once, as
    // insertNew() one phrase after another would; a batch at a time, so that
    // a cancelled import ends soon.
    std::vector<char> added(static_cast<size_t>(count));
    constexpr qsizetype kBatch = qsizetype(1) << 18;
    for (qsizetype from = 0; from < count; from += kBatch) {
        if (stop.stop_requested())
            return;
        reportProgress(from, count);
        m_phrases.insertNewAll(
            qMin(kBatch, count - from),
            [&phrases, from](qsizetype i) -> const QString& { return phrases[from + i]; },
            [&ahead, from](qsizetype i) { return ahead[size_t(from + i)].hash; },
            added.data() + from);
    }
    // The rows, in order, each sharing its phrase's text.
    std::vector<qsizetype> fresh;
    fresh.reserve(static_cast<size_t>(count));
    for (qsizetype i = 0; i < count; ++i) {
        if (!added[size_t(i)])
            continue;
        if (phrases[i].isEmpty()) {
            // Filed as the set's first empty text, which no row holds.
            static_cast<void>(m_phrases.remove(QString()));
            continue;
        }
        fresh.push_back(i);
    }
    const qsizetype first = m_rows.size();
    const qsizetype made = qsizetype(fresh.size());
    m_rows.appendAll(made, workParts(made), [&](qsizetype k) {
        const qsizetype i = fresh[size_t(k)];
        const Ahead& read = ahead[size_t(i)];
        return SavedRow{phrases[i], read.lead, 0, read.tagged};
    });
    for (qsizetype k = 0; k < made; ++k)
        m_shown.append(first + k);
    reportProgress(1, 1);
    m_complete = true;
}
