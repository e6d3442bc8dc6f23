#include "saved/work/backgroundwork.h"

#include "saved/work/workpool.h"

#include <QMutex>
#include <QtConcurrent/QtConcurrentRun>

namespace {

QMutex hookLock;
std::function<void()> hook;

} // namespace

QThreadPool& backgroundPool()
{
    // The list's read or write named by the user, the data file's save and
    // the table's read-ahead may run at once.
    static WorkPool pool(3);
    return pool.pool();
}

void releaseInBackground(std::function<void()> release)
{
    try {
        static_cast<void>(QtConcurrent::run(&backgroundPool(), release));
    } catch (const std::bad_alloc&) {
        release();
    }
}

QFuture<void> runInTurn(const QFuture<void>& before, std::function<void()> work)
{
    return QtConcurrent::run(&backgroundPool(),
                             [before, work = std::move(work)](QPromise<void>& promise) {
                                 // A piece of work queued behind this one's turn is run here if no
                                 // pool thread has taken it yet, so waiting never holds the pool
                                 // up.
                                 QFuture<void>(before).waitForFinished();
                                 if (!promise.isCanceled())
                                     work();
                             });
}

BackgroundWork::BackgroundWork(QObject* parent) : QObject(parent) {}

BackgroundWork::~BackgroundWork()
{
    cancel();
    m_last.waitForFinished();
}

void BackgroundWork::cancel()
{
    m_busy = false;
    m_last.cancel();
    m_current.request_stop();
}

void BackgroundWork::setBeforeRead(std::function<void()> before)
{
    const QMutexLocker locked(&hookLock);
    hook = std::move(before);
}

void BackgroundWork::beforeRead()
{
    std::function<void()> before;
    {
        const QMutexLocker locked(&hookLock);
        before = hook;
    }
    if (before)
        before();
}
