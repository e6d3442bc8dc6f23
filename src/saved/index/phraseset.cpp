#include "saved/index/phraseset.h"

#include "saved/work/vectorstate.h"

#include <QHashFunctions>

#include <atomic>

quint32 PhraseSet::hashOf(QStringView text)
{
    static const size_t seed = QHashSeed::globalSeed();
    const size_t hash = qHash(text, seed);
    ClearUpperVectorHalves();
    return quint32(hash);
}

void PhraseSet::assign(const PhraseSet& from, qsizetype count)
{
    if (&from != this)
        m_counts = from.m_counts;
    // Detaches from from's table, copying its keys but not their texts.
    reserve(count);
}

bool PhraseSet::insertNew(const QString& text, quint32 hash)
{
    // One look-up: a missing key comes in with no copies yet.
    qsizetype& copies = m_counts[Key{text, hash}];
    if (copies > 0)
        return false;
    copies = 1;
    return true;
}

bool PhraseSet::remove(const QString& text)
{
    const auto at = m_counts.find(Key{text, hashOf(text)});
    if (at == m_counts.end())
        return true;
    if (--*at > 0)
        return text.isEmpty() || at.key().text.data() != text.constData();
    m_counts.erase(at);
    return true;
}

PhraseSet& SharedPhraseSet::change()
{
    if (m_set.use_count() > 1)
        m_set = std::make_shared<PhraseSet>(*m_set);
    else
        // The reader that held it last finished its reads before letting go.
        std::atomic_thread_fence(std::memory_order_acquire);
    return *m_set;
}
