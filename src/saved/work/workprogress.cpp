/*
 * Keeps for each thread the watched WorkProgress and the bounds of the present stage; guard
 * objects set them and put the former values back, so nested guards must end in reverse order.
 */
#include "saved/work/workprogress.h"

namespace {

thread_local WorkProgress* watched = nullptr;
// The present stage, as thousandths of the whole work.
thread_local double stageFrom = 0;
thread_local double stageTo = 1000;

} // namespace

WorkProgress::Watch::Watch(WorkProgress& progress) : m_before(watched)
{
    watched = &progress;
}

WorkProgress::Watch::~Watch()
{
    watched = m_before;
}

ProgressStage::ProgressStage(int from, int to) : m_beforeFrom(stageFrom), m_beforeTo(stageTo)
{
    // Inside a stage of 200 to 600 the span is 0.4, so a stage of 500 to 1000 covers 400 to 600 of
    // the whole.
    const double span = (m_beforeTo - m_beforeFrom) / 1000;
    stageFrom = m_beforeFrom + span * from;
    stageTo = m_beforeFrom + span * to;
}

ProgressStage::~ProgressStage()
{
    stageFrom = m_beforeFrom;
    stageTo = m_beforeTo;
}

void reportProgress(qint64 done, qint64 total)
{
    if (!watched || total <= 0)
        return;
    const double part = double(qBound<qint64>(0, done, total)) / double(total);
    const int permille = int(stageFrom + (stageTo - stageFrom) * part);
    std::atomic<int>& value = watched->m_permille;
    int seen = value.load(std::memory_order_relaxed);
    // A failed exchange loads the newer value into seen, so a higher report from elsewhere ends
    // the loop.
    while (seen < permille &&
           !value.compare_exchange_weak(seen, permille, std::memory_order_relaxed)) {
    }
}
