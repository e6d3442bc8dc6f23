#pragma once

#include <QThreadPool>

// A thread pool of the program's own whose threads, once made, are kept for
// the rest of the run: made while memory is plenty, they are there when it
// runs short. At exit it waits a while for work under way, then lets the
// threads go with the process: a thread Qt could not start stays counted as
// busy, and the pool would wait for it for ever.
class WorkPool
{
public:
    explicit WorkPool(int threads);
    ~WorkPool();
    WorkPool(const WorkPool&) = delete;
    WorkPool& operator=(const WorkPool&) = delete;

    QThreadPool& pool() { return *m_pool; }

private:
    QThreadPool* m_pool;
};
