#include "saved/index/backgroundindex.h"

#include "saved/work/backgroundwork.h"
#include "saved/work/splitwork.h"

#include <QtConcurrent>

#include <atomic>
#include <new>
#include <vector>

bool indexRows(const SavedRows& rows, PhraseSet& phrases, qsizetype extra, std::stop_token stop)
{
    phrases.reserve(rows.size() + extra);
    // Every core hashes a part of the rows; the set then only files them.
    const qsizetype count = rows.size();
    std::vector<quint32> hashes(static_cast<size_t>(count));
    splitWork(count, workParts(count), [&rows, &hashes](int, qsizetype begin, qsizetype end) {
        for (qsizetype i = begin; i < end; ++i)
            hashes[size_t(i)] = PhraseSet::hashOf(rows[i].phrase());
    });
    constexpr qsizetype kStride = 4096; // rows filed between looks at stop
    for (qsizetype from = 0; from < count; from += kStride) {
        if (stop.stop_requested())
            return false;
        phrases.insertAll(
            qMin(kStride, count - from),
            [&rows, from](qsizetype i) { return rows[from + i].phrase(); },
            [&hashes, from](qsizetype i) { return hashes[size_t(from + i)]; });
    }
    return true;
}

BackgroundIndex::~BackgroundIndex()
{
    // Work not yet begun is not begun; work under way leaves off.
    m_work.cancel();
    m_stop.request_stop();
    m_work.waitForFinished();
}

void BackgroundIndex::start(const SavedRows& rows, quint64 edition)
{
    stop();
    std::shared_ptr<TableIndexBuild> build;
    try {
        build = std::make_shared<TableIndexBuild>();
        build->rows = rows;
        build->edition = edition;
        m_stop = std::stop_source();
        m_work = QtConcurrent::run(
            &backgroundPool(), [made = build, stop = m_stop.get_token()]() mutable {
                try {
                    made->made = indexRows(made->rows, made->phrases, 0, stop);
                } catch (const std::bad_alloc&) {
                    // Built on the window's thread at the first question instead.
                }
                made->rows.clear();
                // Let go before the work ends, so that take() finds the
                // build its own and moves it out without a copy.
                made.reset();
            });
    } catch (const std::exception&) {
        // No memory to be had: the index is built when needed.
        return;
    }
    m_build = std::move(build);
}

void BackgroundIndex::stop()
{
    // Not waited for here, on the window's thread: a stopped build ends
    // soon on its own.
    m_build.reset();
    m_stop.request_stop();
}

std::shared_ptr<const TableIndexBuild> BackgroundIndex::current(quint64 edition)
{
    if (m_build && m_build->edition != edition)
        stop();
    return m_build;
}

std::optional<PhraseSet> BackgroundIndex::take(quint64 edition, bool wait)
{
    if (!current(edition))
        return std::nullopt;
    if (!wait && !m_work.isFinished())
        return std::nullopt;
    m_work.waitForFinished();
    const std::shared_ptr<TableIndexBuild> build = std::move(m_build);
    if (!build->made)
        return std::nullopt;
    // Moved unless a growth may still be copying it on its worker.
    if (build.use_count() == 1) {
        // The growth that held it last finished its reads before letting go.
        std::atomic_thread_fence(std::memory_order_acquire);
        return std::move(build->phrases);
    }
    return PhraseSet(build->phrases);
}
