#pragma once

#include "saved/work/workprogress.h"

#include <QObject>
#include <QPointer>

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <stop_token>
#include <thread>
#include <utility>

// Reads or writes a list on a worker thread so that the window that waits for
// it stays responsive: a big data file at start, an import, a load, a save
// or an export under a name the user chose. One piece of work
// at a time: starting another, or cancel(), drops the result of the one under
// way, which the table therefore never sees. The result comes back on this
// object's thread, by a queued call, with the exception the work threw.
class ListLoader : public QObject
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
        friend class ListLoader;
        std::optional<Result> m_value;
        std::exception_ptr m_error;
    };

    // Starts the worker thread, which waits for work from then on: a thread
    // is made once, not when memory may be short.
    explicit ListLoader(QObject* parent = nullptr);
    // Asks the work under way to stop and waits for it: what it reads must
    // not outlive its owner.
    ~ListLoader() override;

    // Runs read on the worker thread, then done here with what it gave,
    // unless the work was cancelled or replaced first. The work may end
    // early, with any result, once its stop token asks it to: that result is
    // dropped. Work waits for the work before it to end.
    template <typename Result>
    void start(std::function<Result(std::stop_token)> read,
               std::function<void(Outcome<Result>&)> done);

    // Drops the result of the work under way and asks it to stop.
    void cancel();

    // True from start() until done has run or the work was cancelled.
    bool busy() const { return m_busy; }

    // How far the work under way has come, as it tells (ReportProgress()).
    const WorkProgress& progress() const { return m_progress; }

    // Called on the worker before each piece of work reads anything; tests
    // hold the worker there to look at a window while it waits.
    static void setBeforeRead(std::function<void()> hook);

private:
    static void beforeRead();
    // Hands work to the worker, which runs it with the stop token given.
    void post(std::function<void(std::stop_token)> work, std::stop_source stop);
    void runWorker(std::stop_token quit);

    std::mutex m_lock;
    std::condition_variable_any m_wake;
    std::deque<std::pair<std::function<void(std::stop_token)>, std::stop_source>> m_work;
    std::stop_source m_current; // of the latest work
    quint64 m_serial = 0;
    bool m_busy = false;
    WorkProgress m_progress;
    std::jthread m_worker; // last: started once the rest is ready
};

template <typename Result>
void ListLoader::start(std::function<Result(std::stop_token)> read,
                       std::function<void(Outcome<Result>&)> done)
{
    cancel();
    const quint64 serial = ++m_serial;
    m_busy = true;
    m_current = std::stop_source();
    m_progress.reset();
    // The outcome is made here, where memory is looked for anyway, so that
    // the worker needs none to report running out of it.
    auto outcome = std::make_shared<Outcome<Result>>();
    auto deliver = std::make_shared<std::function<void()>>([this, serial, done, outcome] {
        if (serial != m_serial || !m_busy)
            return;
        m_busy = false;
        done(*outcome);
    });
    post(
        [this, read = std::move(read), outcome, deliver](std::stop_token stop) {
            // Reports of a cancelled piece of work before this one are
            // forgotten.
            m_progress.reset();
            const WorkProgress::Watch watch(m_progress);
            try {
                beforeRead();
                outcome->m_value.emplace(read(stop));
            } catch (const std::bad_alloc&) {
                outcome->m_error = std::make_exception_ptr(std::bad_alloc());
            } catch (...) {
                outcome->m_error = std::current_exception();
            }
            // The owner waits for the worker before it goes.
            QMetaObject::invokeMethod(
                this, [deliver] { (*deliver)(); }, Qt::QueuedConnection);
        },
        m_current);
}
