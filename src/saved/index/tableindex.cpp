#include "saved/index/tableindex.h"

#include <optional>
#include <utility>

const PhraseSet& TableIndex::ready(const SavedRows& rows, quint64 edition, qsizetype extra) const
{
    // Taken from the build begun when a large list was read, so that reading
    // it does not wait for it.
    if (!m_ready)
        takeBuild(edition, true);
    if (m_ready) {
        // Only a change, which is then coming, may copy a set a growth reads.
        if (extra > 0)
            m_set.change().reserve(rows.size() + extra);
        return m_set.read();
    }
    m_set.reset();
    indexRows(rows, m_set.change(), extra, {});
    m_ready = true;
    return m_set.read();
}

void TableIndex::buildInBackground(const SavedRows& rows, quint64 edition)
{
    if (!m_ready)
        m_build.start(rows, edition);
}

TableIndex::ForGrowth TableIndex::forGrowth(quint64 edition) const
{
    if (!m_ready)
        takeBuild(edition, false);
    if (m_ready)
        return {m_set.share(), {}, {}};
    if (auto building = m_build.current(edition))
        return {{}, std::move(building), m_build.work()};
    return {};
}

void TableIndex::takeBuild(quint64 edition, bool wait) const
{
    // It points at texts the table's rows hold, unchanged since.
    if (std::optional<PhraseSet> built = m_build.take(edition, wait)) {
        m_set.adopt(std::move(*built));
        m_ready = true;
    }
}
