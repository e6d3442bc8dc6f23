#include "saved/listsaver.h"

#include "common/fileerror.h"
#include "saved/files/datafile.h"
#include "saved/work/backgroundwork.h"

#include <memory>
#include <new>
#include <utility>

ListSaver::ListSaver(DataFile& file, const SavedTable& table, QObject* parent)
    : QObject(parent), m_file(file), m_table(table)
{}

ListSaver::~ListSaver()
{
    finish();
}

void ListSaver::changed()
{
    ++m_version;
    if (!m_saving)
        startWrite();
}

void ListSaver::startWrite()
{
    // Taken here, on the table's thread; the job only reads it and drops it.
    post(Job{m_table.snapshot(), m_version});
    m_saving = true;
    Q_EMIT saveStarted();
}

void ListSaver::post(Job job)
{
    // The rows are let go as soon as the job ends, so that the table's next
    // change need not copy the chunks they share with it.
    auto held = std::make_shared<Job>(std::move(job));
    m_last = runInTurn(m_last, [this, held = std::move(held)]() mutable {
        runJob(*held);
        held.reset();
    });
    whenFinished(m_last, this, [this] { takeResults(true); });
}

void ListSaver::runJob(Job& job)
{
    Result result{job.version, {}};
    try {
        m_file.save(job.rows, m_writer);
    } catch (const FileError& error) {
        result.error = error.message();
    } catch (const std::bad_alloc&) {
        result.error = describeFileProblem("Cannot create file", m_file.path(),
                                           QStringLiteral("Not enough memory"));
    }
    const std::lock_guard lock(m_mutex);
    m_results.push_back(std::move(result));
}

void ListSaver::takeResults(bool announceFailures)
{
    std::vector<Result> results;
    {
        const std::lock_guard lock(m_mutex);
        results.swap(m_results);
    }
    // finish() may have taken the results before the queued call ran.
    if (results.empty())
        return;
    for (const Result& result : results) {
        // Cleared before the signals, so a slot that calls changed() starts a write at once; the
        // check of m_saving below then avoids a second one.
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
    m_last.waitForFinished();
    takeResults(false);
    if (pending()) {
        startWrite();
        m_last.waitForFinished();
        takeResults(false);
    }
    return !pending();
}

const QString& ListSaver::path() const
{
    return m_file.path();
}
