#include "saved/work/splitwork.h"

#include "saved/work/workpool.h"

#include <QRunnable>
#include <QSemaphore>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <memory>
#include <new>

#include <unistd.h>

namespace {

// What the parts of one pass share with its caller. A part runs where it is
// claimed first: on a pool thread, or on the caller once part 0 has ended.
// The caller waits only for the parts pool threads claimed, so a part the
// pool never starts (its threads busy, or one it could not make) costs no
// wait, and the caller's stack is touched only by parts that claimed it.
struct Pass
{
    explicit Pass(int parts) : claimed(static_cast<size_t>(parts)) {}
    bool claim(int part) { return !claimed[size_t(part)].exchange(true); }

    const std::function<void(int)>* part = nullptr;
    std::vector<std::atomic<bool>> claimed;
    QSemaphore ended; // a release for each part a pool thread ran
};

class PoolPart : public QRunnable
{
public:
    PoolPart(std::shared_ptr<Pass> pass, int index) : m_pass(std::move(pass)), m_index(index) {}
    void run() override
    {
        if (!m_pass->claim(m_index))
            return;
        // Every exception was caught by the pass's own wrapper.
        (*m_pass->part)(m_index);
        m_pass->ended.release();
    }

private:
    std::shared_ptr<Pass> m_pass;
    int m_index;
};

} // namespace

int mostParts()
{
    constexpr long kMostParts = 8;
    // The machine's cores, not the process's share (QThread::idealThreadCount):
    // see above.
    return int(qBound(1L, ::sysconf(_SC_NPROCESSORS_ONLN), kMostParts));
}

QThreadPool& passPool()
{
    // Part 0 of every pass runs on its caller.
    static WorkPool pool(std::max(1, mostParts() - 1));
    return pool.pool();
}

void runParts(int parts, const std::function<void(int)>& part)
{
    if (parts <= 1) {
        part(0);
        return;
    }
    std::shared_ptr<Pass> pass;
    try {
        pass = std::make_shared<Pass>(parts);
    } catch (const std::bad_alloc&) {
        for (int index = 0; index < parts; ++index)
            part(index);
        return;
    }
    pass->part = &part;
    QThreadPool& pool = passPool();
    for (int index = 1; index < parts; ++index) {
        try {
            pool.start(new PoolPart(pass, index));
        } catch (const std::bad_alloc&) {
            // The part runs here, later, rather than the work failing.
        }
    }
    pass->claim(0);
    part(0);
    int running = 0;
    for (int index = 1; index < parts; ++index) {
        if (pass->claim(index))
            part(index);
        else
            ++running;
    }
    pass->ended.acquire(running);
}
