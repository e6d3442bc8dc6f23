#pragma once

#include "saved/work/vectorstate.h"

#include <QtGlobal>

#include <atomic>
#include <barrier>
#include <exception>
#include <future>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

// Long passes over the rows are cut into parts that run side by side, one
// thread each, so that a million rows take the time of half as many on two
// cores. Short passes stay on the calling thread: starting a thread costs
// more than a few thousand rows.

// The most parts a long pass is cut into: one a core, up to eight. The long
// passes wait on memory more than on the cores, and more of them waiting at
// once took a million rows' read from 1.2-1.3 to about 1.05 times the bare
// read of the file's bytes on 15 cores, and the import by a third. More than
// eight was not tried.
inline int mostParts()
{
    constexpr int kMostParts = 8;
    return qBound(1, int(std::thread::hardware_concurrency()), kMostParts);
}

// How many parts a pass over count rows is cut into.
inline int workParts(qsizetype count)
{
    constexpr qsizetype kRowsPerPart = 50000;
    return int(qBound(qsizetype(1), count / kRowsPerPart, qsizetype(mostParts())));
}

// Runs work(part, begin, end) for each of parts parts of 0 .. count, in
// order of their rows, part 0 on the calling thread, and waits for all.
// work may only read what the parts share. An exception leaving a part is
// thrown again here once every part has ended.
template <typename Work> void splitWork(qsizetype count, int parts, const Work& work)
{
    std::vector<std::exception_ptr> errors(static_cast<size_t>(parts));
    const auto run = [&](int part) {
        // The passes are SSE loops: whatever ran before may have left the
        // AVX registers' upper halves in use.
        ClearUpperVectorHalves();
        try {
            work(part, count * part / parts, count * (part + 1) / parts);
        } catch (...) {
            errors[size_t(part)] = std::current_exception();
        }
    };
    std::vector<std::thread> helpers;
    std::vector<int> here;
    helpers.reserve(static_cast<size_t>(parts));
    here.reserve(static_cast<size_t>(parts));
    for (int part = 1; part < parts; ++part) {
        try {
            helpers.emplace_back(run, part);
        } catch (const std::system_error&) {
            // No thread to be had (memory or threads run short): the part
            // runs here, later, rather than the work failing.
            here.push_back(part);
        }
    }
    run(0);
    for (int part : here)
        run(part);
    for (std::thread& helper : helpers)
        helper.join();
    for (const std::exception_ptr& error : errors) {
        if (error)
            std::rethrow_exception(error);
    }
}

// Runs first on a thread of its own and second on the calling thread, side
// by side, and waits for both. An exception leaving either is thrown again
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

// Runs work(part, parts, sync) for parts side by side, part 0 on the calling
// thread, and waits for all. parts is wanted, or fewer when threads run
// short: the parts are made before the work is cut. sync() returns once
// every part has called it as often, true unless a part has failed, which
// the others then leave off. An exception leaving a part is thrown again
// here once every part has ended.
template <typename Work> void teamWork(int wanted, const Work& work)
{
    std::promise<int> counted;
    const std::shared_future<int> count = counted.get_future().share();
    std::optional<std::barrier<>> barrier;
    std::atomic<bool> failed{false};
    std::vector<std::exception_ptr> errors(static_cast<size_t>(wanted));
    const auto run = [&](int part) {
        ClearUpperVectorHalves();
        const int parts = count.get();
        try {
            work(part, parts, [&] {
                barrier->arrive_and_wait();
                return !failed.load(std::memory_order_relaxed);
            });
        } catch (...) {
            errors[size_t(part)] = std::current_exception();
            failed = true;
        }
        // Later syncs no longer wait for this part.
        barrier->arrive_and_drop();
    };
    std::vector<std::thread> helpers;
    helpers.reserve(static_cast<size_t>(wanted));
    for (int part = 1; part < wanted; ++part) {
        try {
            helpers.emplace_back(run, part);
        } catch (const std::system_error&) {
            break; // no thread to be had: fewer parts
        }
    }
    const int parts = int(helpers.size()) + 1;
    barrier.emplace(parts);
    counted.set_value(parts);
    run(0);
    for (std::thread& helper : helpers)
        helper.join();
    for (const std::exception_ptr& error : errors) {
        if (error)
            std::rethrow_exception(error);
    }
}
