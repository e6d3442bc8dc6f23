#include "common/largepages.h"

#include <QList>
#include <QTest>

#include <cstdint>
#include <numeric>
#include <vector>

class TestLargePages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void vectorsGrowAcrossTheLargeSize();
    void adviceKeepsWhatIsWritten();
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

void TestLargePages::adviceKeepsWhatIsWritten()
{
    // The advice may come after some of the room is written, as when a list
    // already holding items makes room for more.
    QList<qint64> list(1'500'000);
    std::iota(list.begin(), list.end(), qint64(0));
    ReserveLarge(list, 4'000'000);
    for (qint64 i = list.size(); i < 4'000'000; ++i)
        list.append(i);
    AdviseLargePages(list.data() + 3, 5); // small and unaligned: nothing to ask
    for (qint64 i = 0; i < list.size(); i += 997)
        QCOMPARE(list[i], i);
    QCOMPARE(list.size(), 4'000'000);
}

QTEST_GUILESS_MAIN(TestLargePages)
#include "tst_largepages.moc"
