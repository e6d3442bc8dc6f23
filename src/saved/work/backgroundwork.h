#pragma once

#include "saved/work/workprogress.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>

#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <stop_token>
#include <utility>

class QThreadPool;

// The pool that work off the window's thread runs on, bar the parts of the
// long passes (passPool()).
QThreadPool& backgroundPool();

// Runs work on backgroundPool() once the work before has ended, so
// that pieces of work handed in one after another run one at a time, in
// order, whichever pool thread takes them. The future is that of work; it
// ends when work does, and cancelling it before work begins leaves work
// undone.
QFuture<void> runInTurn(const QFuture<void>& before, std::function<void()> work);

// Runs release on backgroundPool(), or here if no work can be queued.
void releaseInBackground(std::function<void()> release);

// Lets value go on backgroundPool() rather than here: a million strings take
// a moment to free, which the window's thread should not wait for.
template <typename T> void letGoInBackground(T&& value)
{
    releaseInBackground(
        [held = std::make_shared<std::decay_t<T>>(std::forward<T>(value))] { *held = {}; });
}

// Calls done on context's thread once future has ended, unless context has
// gone by then.
template <typename Done> void whenFinished(const QFuture<void>& future, QObject* context, Done done)
{
    auto* watcher = new QFutureWatcher<void>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context,
                     [watcher, done = std::move(done)]() mutable {
                         watcher->deleteLater();
                         done();
                     });
    watcher->setFuture(future);
}

// Reads or writes a list off the window's thread, so that the window that
// waits for it stays responsive: a big data file at start, an import, a load,
// a save or an export under a name the user chose. The work runs on
// backgroundPool(), one piece at a time: starting another, or cancel(), drops the
// result of the one under way, which the table therefore never sees. The
// result comes back on this object's thread with the exception the work
// threw.
class BackgroundWork : public QObject
{
    Q_OBJECT

public:
    // What a piece of work gave: its value, or the exception it threw.
    template <typename Result> class Outcome
    {
    public:
        // The value; rethrows what the work threw.
        Result take()
        {
            if (m_error)
                std::rethrow_exception(m_error);
            return std::move(*m_value);
        }

    private:
        friend class BackgroundWork;
        std::optional<Result> m_value;
        std::exception_ptr m_error;
    };

    explicit BackgroundWork(QObject* parent = nullptr);
    // Asks the work under way to stop and waits for it: what it reads must
    // not outlive its owner.
    ~BackgroundWork() override;

    // Runs read on the pool, then done here with what it gave, unless the
    // work was cancelled or replaced first. The work may end early, with any
    // result, once its stop token asks it to: that result is dropped. Work
    // begins once the work before it has ended.
    template <typename Result>
    void start(std::function<Result(std::stop_token)> read,
               std::function<void(Outcome<Result>&)> done);

    // Drops the result of the work under way and asks it to stop.
    void cancel();

    // True from start() until done has run or the work was cancelled.
    bool busy() const { return m_busy; }

    // How far the work under way has come, as it tells (reportProgress()).
    const WorkProgress& progress() const { return m_progress; }

    // Called on the pool thread before each piece of work reads anything;
    // tests hold the work there to look at a window while it waits.
    static void setBeforeRead(std::function<void()> hook);

private:
    static void beforeRead();

    QFuture<void> m_last;       // of the latest work
    std::stop_source m_current; // of the latest work
    quint64 m_serial = 0;
    bool m_busy = false;
    WorkProgress m_progress;
};

template <typename Result>
void BackgroundWork::start(std::function<Result(std::stop_token)> read,
                           std::function<void(Outcome<Result>&)> done)
{
    cancel();
    const quint64 serial = ++m_serial;
    m_busy = true;
    m_current = std::stop_source();
    m_progress.reset();
    // The outcome is made here, where memory is looked for anyway, so that
    // the work needs none to report running out of it.
    auto outcome = std::make_shared<Outcome<Result>>();
    m_last = runInTurn(m_last, [this, read = std::move(read), outcome, stop = m_current] {
        // Work asked to stop before it began is not begun.
        if (stop.stop_requested())
            return;
        // Reports of a cancelled piece of work before this one are forgotten.
        m_progress.reset();
        const WorkProgress::Watch watch(m_progress);
        try {
            beforeRead();
            outcome->m_value.emplace(read(stop.get_token()));
        } catch (const std::bad_alloc&) {
            outcome->m_error = std::make_exception_ptr(std::bad_alloc());
        } catch (...) {
            outcome->m_error = std::current_exception();
        }
    });
    whenFinished(m_last, this, [this, serial, done = std::move(done), outcome] {
        if (serial != m_serial || !m_busy)
            return;
        m_busy = false;
        done(*outcome);
    });
}
