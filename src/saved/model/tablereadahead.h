#pragma once

#include "saved/filter/filtermemory.h"
#include "saved/index/groupnames.h"
#include "saved/model/savedrow.h"

#include <QFuture>

#include <memory>
#include <stop_token>

// What the filter of a large table needs, made on Qt's thread pool a moment
// after its rows change rather than at the next key: the filter's lowered
// copy of the phrases, the list of every row, and touched buffers with
// capacity to spare for the rows Adds bring. The sort makes its buffers at
// the first click and keeps them: they would double what the rows take
// while no sort asks for them.
class TableReadAhead
{
public:
    TableReadAhead() = default;
    TableReadAhead(const TableReadAhead&) = delete;
    TableReadAhead& operator=(const TableReadAhead&) = delete;
    ~TableReadAhead();

    // Starts making, for rows as they are at edition, what memory lacks;
    // false, starting nothing, while work for older rows still runs.
    bool start(const SavedRows& rows, const GroupNames& groups, quint64 edition,
               FilterMemory& memory);
    // Ends once the work start() began has ended.
    QFuture<void> work() const { return m_work; }
    // Hands what was made for edition to memory, first waiting for
    // the rest of it (or running it here, if no pool thread has begun it);
    // nothing when the rows changed since. True when it handed the list of
    // every row.
    bool take(quint64 edition, FilterMemory& memory);

private:
    struct Ahead;
    std::shared_ptr<Ahead> m_ahead; // made for the rows of its edition, until taken
    QFuture<void> m_work;
    std::stop_source m_stop;
};
