/*
 * Checks splitWork three ways: the parts cover every row exactly once at fixed bounds, an
 * exception thrown in one part reaches the caller only after the other parts have ended, and
 * passes started from every thread of passPool() at once still finish. Parts may run at the same
 * time on several threads, so the lambdas change nothing but atomics, and the totals are compared
 * once the passes are over.
 */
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
    // The parts only raise this flag, because a QCOMPARE inside the lambda would return from the
    // lambda alone and let the test go on.
    std::atomic<bool> outOfOrder{false};
    splitWork(count, parts, [&](int part, qsizetype begin, qsizetype end) {
        ++runs[size_t(part)];
        // The bounds round down: 1001 rows in two parts give 0 to 500 and 500 to 1001. With 3 rows
        // in 8 parts, part 0 is the empty 0 to 0 and part 2 takes row 0; empty parts must still be
        // called, as runs is checked for each part.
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
    // Stays -1 if splitWork throws nothing, so a lost exception fails the comparison too.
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
                    // The bound turns a wait that would never end into a failed check of
                    // allWereIn.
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

QTEST_GUILESS_MAIN(TestSplitWork)
#include "tst_splitwork.moc"
