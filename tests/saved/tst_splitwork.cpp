#include "saved/work/splitwork.h"

#include <QDeadlineTimer>
#include <QRunnable>
#include <QSet>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <vector>

class TestSplitWork : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyPartRunsOnce_data();
    void everyPartRunsOnce();
    void anExceptionComesBackOnceEveryPartHasEnded();
    void passesFromEveryPoolThreadAtOnceEnd();
    void teamSyncsEveryRound();
    void teamLeavesOffWhenAPartFails();
};

void TestSplitWork::everyPartRunsOnce_data()
{
    QTest::addColumn<qsizetype>("count");
    QTest::addColumn<int>("parts");
    QTest::newRow("one part") << qsizetype(10) << 1;
    QTest::newRow("two parts") << qsizetype(1001) << 2;
    QTest::newRow("a part a core") << qsizetype(100000) << mostParts();
    QTest::newRow("more parts than pool threads") << qsizetype(1000) << 40;
    QTest::newRow("more parts than rows") << qsizetype(3) << 8;
}

void TestSplitWork::everyPartRunsOnce()
{
    QFETCH(qsizetype, count);
    QFETCH(int, parts);
    std::vector<std::atomic<int>> runs(static_cast<size_t>(parts));
    std::vector<std::atomic<int>> rows(static_cast<size_t>(count));
    std::atomic<bool> outOfOrder{false};
    splitWork(count, parts, [&](int part, qsizetype begin, qsizetype end) {
        ++runs[size_t(part)];
        if (begin != count * part / parts || end != count * (part + 1) / parts)
            outOfOrder = true;
        for (qsizetype i = begin; i < end; ++i)
            ++rows[size_t(i)];
    });
    for (const std::atomic<int>& run : runs)
        QCOMPARE(run.load(), 1);
    for (const std::atomic<int>& row : rows)
        QCOMPARE(row.load(), 1);
    QVERIFY(!outOfOrder);
}

void TestSplitWork::anExceptionComesBackOnceEveryPartHasEnded()
{
    constexpr int kParts = 6;
    std::atomic<int> ended{0};
    int endedWhenCaught = -1;
    try {
        splitWork(kParts * 10, kParts, [&](int part, qsizetype, qsizetype) {
            if (part == 2)
                throw std::runtime_error("failed");
            // The others take a moment, so the failure comes first.
            QThread::msleep(20);
            ++ended;
        });
    } catch (const std::runtime_error&) {
        endedWhenCaught = ended.load();
    }
    QCOMPARE(endedWhenCaught, kParts - 1);
}

void TestSplitWork::passesFromEveryPoolThreadAtOnceEnd()
{
    // Every thread of the parts' pool runs a pass of its own and holds its
    // part 0 until all are in theirs: the pool is full, and no helper part
    // of any pass can start on it. Each pass must run its parts itself.
    QThreadPool& pool = passPool();
    const int callers = pool.maxThreadCount();
    constexpr int kParts = 4;
    std::atomic<int> inPartZero{0};
    std::atomic<int> partsRun{0};
    std::atomic<int> passesEnded{0};
    std::atomic<bool> allWereIn{true};
    for (int caller = 0; caller < callers; ++caller) {
        pool.start([&] {
            splitWork(kParts, kParts, [&](int part, qsizetype, qsizetype) {
                if (part == 0) {
                    ++inPartZero;
                    QDeadlineTimer bound(10000);
                    while (inPartZero.load() < callers && !bound.hasExpired())
                        QThread::msleep(1);
                    if (inPartZero.load() < callers)
                        allWereIn = false;
                }
                ++partsRun;
            });
            ++passesEnded;
        });
    }
    QVERIFY2(pool.waitForDone(30000), "the passes started on every pool thread to end");
    QCOMPARE(passesEnded.load(), callers);
    QCOMPARE(partsRun.load(), callers * kParts);
    QVERIFY(allWereIn);
}

void TestSplitWork::teamSyncsEveryRound()
{
    // Each round every part writes its own cell, syncs, then reads every
    // other part's: a sync that let a part through early would show an
    // older round.
    constexpr int kRounds = 200;
    constexpr int kWanted = 4;
    std::vector<std::atomic<int>> cells(kWanted);
    std::atomic<int> seenParts{0};
    std::atomic<int> stale{0};
    teamWork(kWanted, [&](int part, int parts, const auto& sync) {
        if (part == 0)
            seenParts = parts;
        for (int round = 1; round <= kRounds; ++round) {
            cells[size_t(part)].store(round, std::memory_order_relaxed);
            if (!sync())
                return;
            for (int other = 0; other < parts; ++other) {
                if (cells[size_t(other)].load(std::memory_order_relaxed) != round)
                    ++stale;
            }
            if (!sync())
                return;
        }
    });
    QCOMPARE(seenParts.load(), kWanted);
    QCOMPARE(stale.load(), 0);
    for (const std::atomic<int>& cell : cells)
        QCOMPARE(cell.load(), kRounds);
}

void TestSplitWork::teamLeavesOffWhenAPartFails()
{
    // A part that throws halfway must not leave the others waiting at the
    // next sync: they are told, leave off, and the error reaches the caller.
    std::atomic<int> toldOfFailure{0};
    std::atomic<int> finished{0};
    bool thrown = false;
    try {
        teamWork(3, [&](int part, int, const auto& sync) {
            for (int round = 0; round < 10; ++round) {
                if (part == 1 && round == 4)
                    throw std::runtime_error("failed");
                if (!sync()) {
                    ++toldOfFailure;
                    return;
                }
            }
            ++finished;
        });
    } catch (const std::runtime_error&) {
        thrown = true;
    }
    QVERIFY(thrown);
    QCOMPARE(toldOfFailure.load(), 2);
    QCOMPARE(finished.load(), 0);
}

QTEST_GUILESS_MAIN(TestSplitWork)
#include "tst_splitwork.moc"
