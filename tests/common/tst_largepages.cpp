#include "boundedthread.h"
#include "common/largepages.h"

#include <QList>
#include <QTest>

#include <cstdint>
#include <cstring>
#include <numeric>
#include <thread>
#include <vector>

class TestLargePages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void vectorsGrowAcrossTheLargeSize();
    void adviceKeepsWhatIsWritten_data();
    void adviceKeepsWhatIsWritten();
    void blocksAreTakenAndGivenBackOnAnyThread_data();
    void blocksAreTakenAndGivenBackOnAnyThread();
};

void TestLargePages::vectorsGrowAcrossTheLargeSize()
{
    // From small memory to large and back, each move keeping the items.
    std::vector<quint32, LargePageAllocator<quint32>> items;
    for (quint32 i = 0; i < 3'000'000; ++i)
        items.push_back(i * 7);
    QCOMPARE(reinterpret_cast<std::uintptr_t>(items.data()) % (2u << 20), 0u);
    for (quint32 i = 0; i < items.size(); i += 4099)
        QCOMPARE(items[i], i * 7);
    items.resize(1000);
    items.shrink_to_fit();
    QCOMPARE(items[999], 999u * 7);
}

void TestLargePages::adviceKeepsWhatIsWritten_data()
{
    QTest::addColumn<bool>("shared");
    QTest::addColumn<qsizetype>("roomBefore");
    QTest::newRow("items of its own") << false << qsizetype(0);
    QTest::newRow("items shared with a copy") << true << qsizetype(0);
    QTest::newRow("room there already") << false << qsizetype(4'000'000);
    QTest::newRow("room there, shared") << true << qsizetype(4'000'000);
}

void TestLargePages::adviceKeepsWhatIsWritten()
{
    // The advice may come after some of the room is written, as when a list
    // already holding items makes room for more; a copy keeps its own.
    QFETCH(bool, shared);
    QFETCH(qsizetype, roomBefore);
    QList<qint64> list;
    list.reserve(roomBefore);
    list.resize(1'500'000);
    std::iota(list.begin(), list.end(), qint64(0));
    const QList<qint64> copy = shared ? list : QList<qint64>();
    ReserveLarge(list, 4'000'000);
    QVERIFY(list.isDetached());
    QVERIFY(list.capacity() >= 4'000'000);
    QCOMPARE(list.size(), 1'500'000);
    for (qint64 i = list.size(); i < 4'000'000; ++i)
        list.append(i);
    AdviseLargePages(list.data() + 3, 5); // small and unaligned: nothing to ask
    for (qint64 i = 0; i < list.size(); i += 997)
        QCOMPARE(list[i], i);
    QCOMPARE(list.size(), 4'000'000);
    QCOMPARE(copy.size(), shared ? 1'500'000 : 0);
    if (shared)
        QCOMPARE(copy.back(), 1'499'999);
}

void TestLargePages::blocksAreTakenAndGivenBackOnAnyThread_data()
{
    QTest::addColumn<int>("bytes");
    QTest::newRow("too small for a large page") << 1000;
    QTest::newRow("a list's chunk") << 4096 * 40;
    QTest::newRow("a sixteenth of a large page") << 128 * 1024;
    QTest::newRow("too large to share a large page") << 3 * 1024 * 1024;
}

void TestLargePages::blocksAreTakenAndGivenBackOnAnyThread()
{
    QFETCH(int, bytes);
    const std::size_t size = std::size_t(bytes);
    const std::size_t heldBefore = LargePageBlocksHeld();
    // Two threads each take blocks, fill them with their own bytes and give
    // back every other one, over several large pages; then each gives back
    // the other's.
    constexpr int kBlocks = 40;
    std::vector<unsigned char*> blocks[2];
    const auto takeAndFill = [&](int t) {
        for (int i = 0; i < kBlocks; ++i) {
            auto* block = static_cast<unsigned char*>(TakeLargePageBlock(size));
            std::memset(block, 0x40 + t * kBlocks + i, size);
            blocks[t].push_back(block);
        }
        for (int i = 0; i < kBlocks; i += 2) {
            GiveLargePageBlock(blocks[t][size_t(i)], size);
            blocks[t][size_t(i)] = nullptr;
        }
        // Taken again where a block was given back.
        for (int i = 0; i < kBlocks; i += 2) {
            auto* block = static_cast<unsigned char*>(TakeLargePageBlock(size));
            std::memset(block, 0x40 + t * kBlocks + i, size);
            blocks[t][size_t(i)] = block;
        }
    };
    BoundedThread other("the second thread taking blocks", [&] { takeAndFill(1); });
    takeAndFill(0);
    other.join();

    const std::size_t held = LargePageBlocksHeld() - heldBefore;
    // Nothing where the system has no large pages (or a checker watches the heap).
    QVERIFY(held == 0 || held >= 2 * kBlocks * size);
    for (int t = 0; t < 2; ++t) {
        for (int i = 0; i < kBlocks; ++i) {
            const unsigned char* block = blocks[t][size_t(i)];
            const auto mark = static_cast<unsigned char>(0x40 + t * kBlocks + i);
            QCOMPARE(block[0], mark);
            QCOMPARE(block[size - 1], mark);
        }
    }
    BoundedThread giver("the thread giving blocks back", [&] {
        for (unsigned char* block : blocks[0])
            GiveLargePageBlock(block, size);
    });
    for (unsigned char* block : blocks[1])
        GiveLargePageBlock(block, size);
    giver.join();
    QCOMPARE(LargePageBlocksHeld(), heldBefore);
}

QTEST_GUILESS_MAIN(TestLargePages)
#include "tst_largepages.moc"
