#include "saved/work/splitwork.h"

#include <QTest>

#include <atomic>
#include <stdexcept>
#include <vector>

class TestSplitWork : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void teamSyncsEveryRound();
    void teamLeavesOffWhenAPartFails();
};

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
