#include "saved/model/tablereadahead.h"

#include "saved/filter/rowfilter.h"
#include "saved/work/backgroundwork.h"

#include <QScopeGuard>
#include <QtConcurrent>

#include <new>
#include <utility>

struct TableReadAhead::Ahead
{
    // Made from: the rows share their chunks with the table's until it
    // changes them, so the worker reads them as they were.
    SavedRows rows;
    GroupNames groups;
    QList<qsizetype> shown; // the table's, while the list of every row is made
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
        // Held no longer than the work: the table's next Add would copy it.
        const auto letGoOfShown = qScopeGuard([this] { shown = {}; });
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
            if (everyRowWanted) {
                everyRow = everyRowOf(all, plain, groups, &blank);
                // Kept once, not twice: the table's shown rows grow where they
                // lie when the rows an Add brings extend it.
                if (!blank && everyRow.rows == shown)
                    everyRow.rows = shown;
            }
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

bool TableReadAhead::start(const SavedRows& table, const GroupNames& groups,
                           const QList<qsizetype>& shown, quint64 edition, FilterMemory& memory)
{
    // What the last work made for rows since changed: a hundred megabytes
    // at a million rows, which the next work lets go, not the window.
    std::shared_ptr<Ahead> stale;
    if (m_ahead && m_ahead->edition == edition)
        return true;
    // Work for rows that have changed since may still run: it is not
    // waited for here, on the window's thread, but tried again later.
    if (!m_work.isFinished())
        return false;
    stale = std::move(m_ahead);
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
    if (ahead->everyRowWanted && shown.size() == rows)
        ahead->shown = shown;
    ahead->edition = edition;
    m_stop = std::stop_source();
    try {
        m_work = QtConcurrent::run(&backgroundPool(), [ahead, stale = std::move(stale),
                                                       stop = m_stop.get_token()]() mutable {
            stale.reset();
            ahead->make(stop);
        });
    } catch (const std::bad_alloc&) {
        // The filter and the sort make what they need when they need it.
        return true;
    }
    m_ahead = ahead;
    return true;
}

void TableReadAhead::take(quint64 edition, FilterMemory& memory)
{
    if (!m_ahead)
        return;
    const std::shared_ptr<Ahead> ahead = std::move(m_ahead);
    if (ahead->edition != edition)
        return;
    // Run here if no pool thread has begun it.
    m_work.waitForFinished();
    if (!ahead->made)
        return;
    if (ahead->plainWanted && !memory.plainPhrases().isBuilt())
        memory.plainPhrases() = std::move(ahead->plain);
    if (ahead->everyRowWanted && !memory.everyRow() && !ahead->blank)
        memory.rememberEveryRow(std::move(ahead->everyRow));
    if (ahead->resultBufferWanted && memory.resultBuffer().size() < ahead->resultBuffer.size())
        memory.resultBuffer() = std::move(ahead->resultBuffer);
    if (ahead->matchMarksWanted && memory.matchMarks().size() < ahead->matchMarks.size())
        memory.matchMarks() = std::move(ahead->matchMarks);
}
