#pragma once

#include "saved/filterpattern.h"
#include "saved/filtermemory.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <exception>
#include <string>
#include <thread>
#include <vector>

// What the filter needs to stay quick over a million rows: a cell test with a
// short way for the usual typed text, and a scan of the rows that shares the
// work between the processor's cores.

// The filter's test of a cell, answering exactly as FilterPattern::matchesCell
// does. What is nearly always typed, plain ASCII without "*" or "?", is looked
// for in a cell of plain ASCII by comparing units with the letter-case bit set
// on letters, with no folding per unit; a cell holding anything else, or
// tags, is looked at the full way.
class CellFilter
{
public:
    explicit CellFilter(const QString& typed);

    bool matchesCell(QStringView text, bool tagged) const;
    bool matchesEmpty() const { return m_pattern.matches({}); }

private:
    // Whether the text holds the typed text, ASCII letter case ignored. When
    // it does not, *plain tells whether that answer is final: false when the
    // text holds a unit beyond ASCII, which folding might turn into ASCII.
    bool findPlain(QStringView text, bool* plain) const;
    bool plainAt(const char16_t* at) const;

    FilterPattern m_pattern;
    std::u16string m_lower;    // the typed text lowered; empty without a short way
    std::u16string m_caseBits; // 0x20 under each letter, 0 under anything else
};

// What keep answers for a row that is not kept; for a kept row it answers the
// row's group counting key, -1 for a blank group.
constexpr int kDropRow = -2;

// How many threads share a scan of count rows: one for a short scan, which
// would wait longer for a thread than for its rows.
int scanThreads(qsizetype count);

// Keeps the rows for which keep(index) is not kDropRow, in order, over count
// rows: the indexes from[0 .. count) or, when from is null, 0 .. count. keep
// is called from several threads at once and must only read. groupKeys is
// the number of counting keys.
template <typename Keep>
FilterResult scanRows(qsizetype count, const qsizetype* from, int groupKeys, const Keep& keep)
{
    struct Part
    {
        QList<qsizetype> rows;
        std::vector<char> seen;
        std::exception_ptr error;
    };
    const int threads = scanThreads(count);
    std::vector<Part> parts(static_cast<size_t>(threads));
    const auto run = [&](int t) {
        Part& part = parts[size_t(t)];
        try {
            part.seen.assign(size_t(groupKeys), 0);
            const qsizetype begin = count * t / threads;
            const qsizetype end = count * (t + 1) / threads;
            part.rows.reserve(end - begin);
            for (qsizetype k = begin; k < end; ++k) {
                const qsizetype index = from ? from[k] : k;
                const int key = keep(index);
                if (key == kDropRow)
                    continue;
                part.rows.append(index);
                if (key >= 0)
                    part.seen[size_t(key)] = 1;
            }
        } catch (...) {
            part.error = std::current_exception();
        }
    };
    std::vector<std::thread> helpers;
    for (int t = 1; t < threads; ++t)
        helpers.emplace_back(run, t);
    run(0);
    for (std::thread& helper : helpers)
        helper.join();

    FilterResult result;
    qsizetype kept = 0;
    for (const Part& part : parts) {
        if (part.error)
            std::rethrow_exception(part.error);
        kept += part.rows.size();
    }
    if (threads == 1) {
        result.rows = std::move(parts[0].rows);
        result.rows.squeeze();
    } else {
        result.rows.reserve(kept);
        for (const Part& part : parts)
            result.rows.append(part.rows);
    }
    std::vector<char> seen(size_t(groupKeys), 0);
    for (const Part& part : parts)
        std::transform(seen.begin(), seen.end(), part.seen.begin(), seen.begin(),
                       [](char a, char b) { return char(a | b); });
    result.groups = int(std::count(seen.begin(), seen.end(), 1));
    return result;
}
