#include "saved/listsaver.h"

#include "common/fileerror.h"
#include "saved/files/datafile.h"

#include <new>
#include <utility>

ListSaver::ListSaver(DataFile& file, const SavedTable& table, QObject* parent)
    : QObject(parent), m_file(file), m_table(table), m_thread([this] { writeJobs(); })
{}

ListSaver::~ListSaver()
{
    finish();
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void ListSaver::changed()
{
    ++m_version;
    if (!m_saving)
        startWrite();
}

void ListSaver::startWrite()
{
    // Taken here, on the table's thread; the writer only reads it and drops it.
    Job job{m_table.snapshot(), m_version, true};
    {
        const std::lock_guard lock(m_mutex);
        m_job.emplace(std::move(job));
    }
    m_saving = true;
    m_wake.notify_one();
    Q_EMIT saveStarted();
}

void ListSaver::prepare()
{
    Job job{m_table.snapshot(), m_version, false};
    {
        const std::lock_guard lock(m_mutex);
        // A write waiting to start encodes the rows anyway.
        if (m_job)
            return;
        m_job.emplace(std::move(job));
    }
    m_wake.notify_one();
}

void ListSaver::writeJobs()
{
    for (;;) {
        std::optional<Job> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_job || m_stop; });
            if (!m_job)
                return;
            job = std::move(m_job);
            m_job.reset();
            m_busy = true;
        }
        if (!job->write) {
            try {
                m_writer.prepare(job->rows);
            } catch (const std::bad_alloc&) {
                // Only a head start: the write encodes what is missing.
            }
            job.reset();
            {
                const std::lock_guard lock(m_mutex);
                m_busy = false;
            }
            m_resting.notify_all();
            continue;
        }
        Result result{job->version, {}};
        try {
            m_file.save(job->rows, m_writer);
        } catch (const FileError& error) {
            result.error = error.message();
        } catch (const std::bad_alloc&) {
            result.error = describeFileProblem("Cannot create file", m_file.path(),
                                               QStringLiteral("Not enough memory"));
        }
        job.reset();
        {
            const std::lock_guard lock(m_mutex);
            m_results.push_back(std::move(result));
            m_busy = false;
        }
        m_resting.notify_all();
        QMetaObject::invokeMethod(
            this, [this] { takeResults(true); }, Qt::QueuedConnection);
    }
}

void ListSaver::waitUntilIdle()
{
    std::unique_lock lock(m_mutex);
    m_resting.wait(lock, [this] { return !m_job && !m_busy; });
}

void ListSaver::takeResults(bool announceFailures)
{
    std::vector<Result> results;
    {
        const std::lock_guard lock(m_mutex);
        results.swap(m_results);
    }
    if (results.empty())
        return;
    for (const Result& result : results) {
        m_saving = false;
        if (result.error.isEmpty()) {
            m_written = result.version;
            m_lastError.clear();
            Q_EMIT saved(result.version);
        } else {
            m_lastError = result.error;
            if (announceFailures)
                Q_EMIT failed(result.error);
        }
        Q_EMIT saveFinished();
    }
    // Changes made meanwhile are written now; after a failure they wait for
    // the next change, which tries again.
    if (announceFailures && m_lastError.isEmpty() && pending() && !m_saving)
        startWrite();
}

bool ListSaver::finish()
{
    waitUntilIdle();
    takeResults(false);
    if (pending()) {
        startWrite();
        waitUntilIdle();
        takeResults(false);
    }
    return !pending();
}

const QString& ListSaver::path() const
{
    return m_file.path();
}
