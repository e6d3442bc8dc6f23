/*
 * Runs posted work one item at a time, in posting order, on a single worker thread. Each item is
 * queued with its stop source and receives that source's token when it starts. The hook is
 * process-wide and has its own lock.
 */
#include "saved/listloader.h"

#include <QMutex>

namespace {

QMutex hookLock;
std::function<void()> hook;

} // namespace

ListLoader::ListLoader(QObject* parent)
    : QObject(parent), m_worker([this](std::stop_token quit) { runWorker(quit); })
{}

ListLoader::~ListLoader()
{
    {
        const std::lock_guard locked(m_lock);
        for (auto& [work, stop] : m_work)
            stop.request_stop();
    }
    m_current.request_stop();
    m_worker.request_stop();
    m_worker.join();
}

void ListLoader::cancel()
{
    m_busy = false;
    m_current.request_stop();
}

void ListLoader::post(std::function<void(std::stop_token)> work, std::stop_source stop)
{
    {
        const std::lock_guard locked(m_lock);
        m_work.emplace_back(std::move(work), std::move(stop));
    }
    m_wake.notify_one();
}

void ListLoader::runWorker(std::stop_token quit)
{
    for (;;) {
        std::pair<std::function<void(std::stop_token)>, std::stop_source> next;
        {
            std::unique_lock locked(m_lock);
            // After quit is requested the wait answers whether work is still queued, so the worker
            // empties the queue before returning. The destructor has stopped those items first, so
            // they are skipped.
            if (!m_wake.wait(locked, quit, [this] { return !m_work.empty(); }))
                return;
            next = std::move(m_work.front());
            m_work.pop_front();
        }
        // Work asked to stop before it began is not begun.
        if (!next.second.stop_requested())
            next.first(next.second.get_token());
    }
}

void ListLoader::setBeforeRead(std::function<void()> before)
{
    const QMutexLocker locked(&hookLock);
    hook = std::move(before);
}

void ListLoader::beforeRead()
{
    std::function<void()> before;
    {
        const QMutexLocker locked(&hookLock);
        // Copied so that the call runs unlocked: a hook that sets the hook again would otherwise
        // deadlock.
        before = hook;
    }
    if (before)
        before();
}
