#include "saved/model/tablereadahead.h"

#include "saved/filter/rowfilter.h"
#include "saved/work/backgroundwork.h"

#include <QtConcurrent>

#include <new>
#include <utility>

struct TableReadAhead::Ahead
{
    // Made from: the rows share their chunks with the table's until it
    // changes them, so the worker reads them as they were.
    SavedRows rows;
    GroupNames groups;
    quint64 edition = 0;
    // What the table lacks.
    bool plainWanted = false;
    bool everyRowWanted = false;
    bool resultBufferWanted = false;
    bool matchMarksWanted = false;

    PlainPhrases plain;
    FilterResult everyRow;
    bool blank = false;
    QList<qsizetype> resultBuffer;
    std::vector<char> matchMarks;
    bool made = false;

    void make(std::stop_token stop)
    {
        try {
            const auto& all = std::as_const(rows);
            if (plainWanted) {
                plain.build(all.size(), [&](qsizetype i) {
                    const SavedRow& row = all[i];
                    return PlainPhrases::Source{row.phrase(), row.tagged, row.group};
                });
            }
            if (stop.stop_requested())
                return;
            if (everyRowWanted)
                everyRow = everyRowOf(all, plain, groups, &blank);
            // Fresh memory is touched here rather than at the window's next
            // key or click, with capacity to spare beyond the rows, so that the
            // rows an Add brings take a few pages, not all of it made anew.
            const qsizetype count = all.size();
            const qsizetype spare = count + count / 16;
            if (resultBufferWanted) {
                resultBuffer.reserve(spare);
                resultBuffer.resize(count);
            }
            if (matchMarksWanted) {
                matchMarks.reserve(size_t(spare));
                matchMarks.resize(size_t(count));
            }
            made = true;
        } catch (const std::bad_alloc&) {
            // Nothing is lost: the filter and the sort make what they need
            // when they need it.
        }
    }
};

TableReadAhead::~TableReadAhead()
{
    // Work not yet begun is not begun; work under way leaves off.
    m_work.cancel();
    m_stop.request_stop();
    m_work.waitForFinished();
}

bool TableReadAhead::start(const SavedRows& table, const GroupNames& groups, quint64 edition,
                           FilterMemory& memory)
{
    if (m_ahead && m_ahead->edition == edition)
        return true;
    // Work for rows that have changed since may still run: it is not
    // waited for here, on the window's thread, but tried again later.
    if (!m_work.isFinished())
        return false;
    // What the last work made for rows since changed: a hundred megabytes
    // at a million rows, let go on the pool, not by the window.
    if (m_ahead)
        letGoInBackground(std::move(m_ahead));
    // A buffer whose capacity takes more rows grows here at once.
    const qsizetype rows = table.size();
    QList<qsizetype>& buffer = memory.resultBuffer();
    if (buffer.size() < rows && buffer.capacity() >= rows)
        buffer.resize(rows);
    std::vector<char>& hits = memory.matchMarks();
    if (hits.size() < size_t(rows) && hits.capacity() >= size_t(rows))
        hits.resize(size_t(rows));
    std::shared_ptr<Ahead> ahead;
    try {
        ahead = std::make_shared<Ahead>();
    } catch (const std::bad_alloc&) {
        return true;
    }
    ahead->plainWanted = !memory.plainPhrases().isBuilt();
    ahead->everyRowWanted = !memory.everyRow();
    ahead->resultBufferWanted = buffer.size() < rows;
    ahead->matchMarksWanted = hits.size() < size_t(rows);
    if (!ahead->plainWanted && !ahead->everyRowWanted && !ahead->resultBufferWanted &&
        !ahead->matchMarksWanted)
        return true;
    ahead->rows = table;
    ahead->groups = groups;
    ahead->edition = edition;
    m_stop = std::stop_source();
    try {
        m_work = QtConcurrent::run(&backgroundPool(),
                                   [ahead, stop = m_stop.get_token()] { ahead->make(stop); });
    } catch (const std::bad_alloc&) {
        // The filter and the sort make what they need when they need it.
        return true;
    }
    m_ahead = ahead;
    return true;
}

bool TableReadAhead::take(quint64 edition, FilterMemory& memory)
{
    // Work for rows that changed since is let go by the next start().
    if (!m_ahead || m_ahead->edition != edition)
        return false;
    const std::shared_ptr<Ahead> ahead = std::move(m_ahead);
    // Run here if no pool thread has begun it.
    m_work.waitForFinished();
    if (!ahead->made)
        return false;
    if (ahead->plainWanted && !memory.plainPhrases().isBuilt())
        memory.plainPhrases() = std::move(ahead->plain);
    bool handedEveryRow = false;
    if (ahead->everyRowWanted && !memory.everyRow() && !ahead->blank) {
        memory.rememberEveryRow(std::move(ahead->everyRow));
        handedEveryRow = true;
    }
    if (ahead->resultBufferWanted && memory.resultBuffer().size() < ahead->resultBuffer.size())
        memory.resultBuffer() = std::move(ahead->resultBuffer);
    if (ahead->matchMarksWanted && memory.matchMarks().size() < ahead->matchMarks.size())
        memory.matchMarks() = std::move(ahead->matchMarks);
    return handedEveryRow;
}
