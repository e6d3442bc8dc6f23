#pragma once

#include "saved/work/vectorstate.h"

#include <QtGlobal>

#include <atomic>
#include <exception>
#include <functional>
#include <vector>

class QThreadPool;

// Long passes over the rows are cut into parts that run side by side on a
// thread pool kept for them, so that a million rows take the time of half as
// many on two cores. Short passes stay on the calling thread: handing a part
// to another thread costs more than a few thousand rows.

// The most parts a long pass is cut into: one a core of the machine, up to
// eight, whatever share of them the process may use. The long passes wait on
// memory more than on the cores, and more of them waiting at once made a
// million rows' read and import markedly quicker. More than eight was not
// tried.
int mostParts();

// How many parts a pass over count rows is cut into.
inline int workParts(qsizetype count)
{
    constexpr qsizetype kRowsPerPart = 50000;
    return int(qBound(qsizetype(1), count / kRowsPerPart, qsizetype(mostParts())));
}

// The pool the parts run on: threads are made when a pass first needs them
// and kept for the next, not made per pass.
QThreadPool& passPool();

// Runs part(p) for p in 0 .. parts, part 0 on the calling thread and the rest
// on passPool(), and returns once every part has ended. A part no pool thread
// has taken by the time part 0 ends runs on the calling thread, so a pass
// never waits for a busy pool, nor for itself when it runs on a pool thread.
void runParts(int parts, const std::function<void(int)>& part);

// Runs work(part, begin, end) for each of parts parts of 0 .. count, in
// order of their rows, part 0 on the calling thread, and waits for all.
// work may only read what the parts share. An exception leaving a part is
// thrown again here once every part has ended.
template <typename Work> void splitWork(qsizetype count, int parts, const Work& work)
{
    std::vector<std::exception_ptr> errors(static_cast<size_t>(parts));
    runParts(parts, [&](int part) {
        // The passes are SSE loops: whatever ran before may have left the
        // AVX registers' upper halves in use.
        clearUpperVectorHalves();
        try {
            work(part, count * part / parts, count * (part + 1) / parts);
        } catch (...) {
            errors[size_t(part)] = std::current_exception();
        }
    });
    for (const std::exception_ptr& error : errors) {
        if (error)
            std::rethrow_exception(error);
    }
}

// Runs first on a pool thread and second on the calling thread, side by
// side, and waits for both. An exception leaving either is thrown again
// here once both have ended.
template <typename First, typename Second> void sideBySide(const First& first, const Second& second)
{
    splitWork(2, 2, [&](int part, qsizetype, qsizetype) {
        if (part == 1)
            first();
        else
            second();
    });
}
