#pragma once

#include "saved/filter/filtermemory.h"
#include "saved/index/groupnames.h"
#include "saved/model/savedrow.h"
#include "saved/sort/phrasesort.h"

#include <QFuture>

#include <memory>
#include <stop_token>

// The buffers a sort works in, kept for the next sort: fresh memory, handed
// out page by page, costs more than sorting a large table.
struct SortBuffers
{
    PlaceOrder order;
    SavedRows::Buffer rows;
};

// What the filter and the sort of a large table need, made on Qt's thread
// pool a moment after its rows change rather than at the next key or click:
// the filter's lowered copy of the phrases, the list of every row, and
// touched buffers with capacity to spare for the rows Adds bring.
class TableReadAhead
{
public:
    TableReadAhead() = default;
    TableReadAhead(const TableReadAhead&) = delete;
    TableReadAhead& operator=(const TableReadAhead&) = delete;
    ~TableReadAhead();

    // Starts making, for rows as they are at edition, what memory and sort
    // lack; false, starting nothing, while work for older rows still runs.
    bool start(const SavedRows& rows, const GroupNames& groups, quint64 edition,
               FilterMemory& memory, SortBuffers& sort);
    // Hands what was made for edition to memory and sort, first waiting for
    // the rest of it (or running it here, if no pool thread has begun it);
    // nothing when the rows changed since.
    void take(quint64 edition, FilterMemory& memory, SortBuffers& sort);

private:
    struct Ahead;
    std::shared_ptr<Ahead> m_ahead; // made for the rows of its edition, until taken
    QFuture<void> m_work;
    std::stop_source m_stop;
};
