#include "saved/model/chunkedlist.h"

#include <QStringList>
#include <QTest>

#include <numeric>
#include <optional>
#include <vector>

namespace {

using List = ChunkedList<QString>;
constexpr qsizetype kChunk = List::kChunkSize;

List listOf(qsizetype count, const QString& prefix = QStringLiteral("item"))
{
    List list;
    for (qsizetype i = 0; i < count; ++i)
        list.append(QStringLiteral("%1 %2").arg(prefix).arg(i));
    return list;
}

QStringList itemsOf(const List& list)
{
    QStringList items;
    for (qsizetype i = 0; i < list.size(); ++i)
        items << list[i];
    return items;
}

// Every chunk full but the last, and the items where operator[] finds them.
bool wellFormed(const List& list)
{
    qsizetype seen = 0;
    for (qsizetype k = 0; k < list.chunkCount(); ++k) {
        const auto& chunk = list.chunk(k);
        if (k + 1 < list.chunkCount() && qsizetype(chunk.size()) != kChunk)
            return false;
        for (size_t j = 0; j < chunk.size(); ++j) {
            if (&chunk[j] != &list[seen++])
                return false;
        }
    }
    return seen == list.size();
}

const void* chunkAt(const List& list, qsizetype k)
{
    return list.sharedChunk(k).get();
}

} // namespace

class TestChunkedList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void copiesShareChunksUntilOneChanges();
    void modifyCopiesOnlyASharedChunk_data();
    void modifyCopiesOnlyASharedChunk();
    void appendToASharedLastChunk();
    void drainHandsEveryItemInOrder_data();
    void drainHandsEveryItemInOrder();
    void reorder_data();
    void reorder();
    void editionsGrowWithEveryChangeOfAChunk();
};

void TestChunkedList::copiesShareChunksUntilOneChanges()
{
    const List list = listOf(2 * kChunk + 7);
    QVERIFY(wellFormed(list));
    QCOMPARE(list.chunkCount(), 3);
    const List copy = list;
    for (qsizetype k = 0; k < list.chunkCount(); ++k)
        QCOMPARE(chunkAt(copy, k), chunkAt(list, k));
    QCOMPARE(itemsOf(copy), itemsOf(list));
}

void TestChunkedList::modifyCopiesOnlyASharedChunk_data()
{
    QTest::addColumn<bool>("shared");
    QTest::newRow("chunk of its own") << false;
    QTest::newRow("chunk shared with a copy") << true;
}

void TestChunkedList::modifyCopiesOnlyASharedChunk()
{
    QFETCH(bool, shared);
    List list = listOf(2 * kChunk + 7);
    std::optional<List> copy;
    if (shared)
        copy = list;
    const QStringList before = itemsOf(list);
    std::vector<const void*> chunks;
    for (qsizetype k = 0; k < list.chunkCount(); ++k)
        chunks.push_back(chunkAt(list, k));

    const qsizetype changed = kChunk + 5; // in the middle chunk
    list.modify(changed) = QStringLiteral("changed");

    QCOMPARE(list[changed], QStringLiteral("changed"));
    QCOMPARE(list.size(), qsizetype(before.size()));
    QVERIFY(wellFormed(list));
    for (qsizetype k = 0; k < list.chunkCount(); ++k) {
        // Only the changed chunk, and only while shared, is a new one.
        const bool copied = shared && k == 1;
        QCOMPARE(chunkAt(list, k) != chunks[size_t(k)], copied);
    }
    if (shared) {
        QCOMPARE(itemsOf(*copy), before);
        QCOMPARE(chunkAt(*copy, 1), chunks[1]);
    }
    QStringList expected = before;
    expected[changed] = QStringLiteral("changed");
    QCOMPARE(itemsOf(list), expected);
}

void TestChunkedList::appendToASharedLastChunk()
{
    List list = listOf(kChunk + 3);
    const List copy = list;
    list.append(QStringLiteral("added"));
    QCOMPARE(copy.size(), kChunk + 3);
    QCOMPARE(list.size(), kChunk + 4);
    QCOMPARE(list.back(), QStringLiteral("added"));
    QCOMPARE(itemsOf(copy), itemsOf(listOf(kChunk + 3)));
    // The full first chunk stays shared; the last one was copied first.
    QCOMPARE(chunkAt(list, 0), chunkAt(copy, 0));
    QVERIFY(chunkAt(list, 1) != chunkAt(copy, 1));
    QVERIFY(wellFormed(list));
}

void TestChunkedList::drainHandsEveryItemInOrder_data()
{
    QTest::addColumn<bool>("shared");
    QTest::newRow("chunks of its own") << false;
    QTest::newRow("chunks shared with a copy") << true;
}

void TestChunkedList::drainHandsEveryItemInOrder()
{
    QFETCH(bool, shared);
    List list = listOf(2 * kChunk + 7);
    const QStringList before = itemsOf(list);
    std::optional<List> copy;
    if (shared)
        copy = list;
    QStringList taken;
    list.drain([&taken](QString&& item) { taken << std::move(item); });
    QCOMPARE(taken, before);
    QVERIFY(list.isEmpty());
    QCOMPARE(list.chunkCount(), 0);
    // A copy keeps its items: they were copied out of its chunks, not moved.
    if (shared)
        QCOMPARE(itemsOf(*copy), before);
    // The drained list goes on as a new one.
    list.append(QStringLiteral("again"));
    QCOMPARE(itemsOf(list), QStringList{"again"});
}

void TestChunkedList::reorder_data()
{
    QTest::addColumn<qsizetype>("count");
    QTest::addColumn<bool>("shared");
    QTest::newRow("part of a chunk, its own") << qsizetype(100) << false;
    QTest::newRow("several chunks, their own") << 3 * kChunk + 11 << false;
    QTest::newRow("several chunks, shared with a copy") << 3 * kChunk + 11 << true;
}

void TestChunkedList::reorder()
{
    QFETCH(qsizetype, count);
    QFETCH(bool, shared);
    List list = listOf(count);
    const QStringList before = itemsOf(list);
    std::optional<List> copy;
    if (shared)
        copy = list;
    std::vector<const void*> chunks;
    std::vector<quint64> editions;
    for (qsizetype k = 0; k < list.chunkCount(); ++k) {
        chunks.push_back(chunkAt(list, k));
        editions.push_back(list.chunkEdition(k));
    }
    // A fixed shuffle that moves items across chunks.
    std::vector<qsizetype> order(static_cast<size_t>(count));
    std::iota(order.begin(), order.end(), qsizetype(0));
    for (qsizetype i = count - 1; i > 0; --i)
        std::swap(order[size_t(i)], order[size_t((i * 7919) % (i + 1))]);

    List::Buffer room;
    int aheads = 0;
    list.reorder([&order](qsizetype k) { return order[size_t(k)]; }, room,
                 [&aheads](const QString&) { ++aheads; });

    QStringList expected;
    for (qsizetype k = 0; k < count; ++k)
        expected << before[order[size_t(k)]];
    QCOMPARE(itemsOf(list), expected);
    QVERIFY(wellFormed(list));
    // Items of shared chunks are copied, and what that reads is asked for early.
    QCOMPARE(aheads > 0, shared);
    for (qsizetype k = 0; k < list.chunkCount(); ++k) {
        // A chunk of its own keeps its identity, a shared one is left to the copy.
        QCOMPARE(chunkAt(list, k) == chunks[size_t(k)], !shared);
        QVERIFY(list.chunkEdition(k) > editions[size_t(k)]);
    }
    if (shared) {
        QCOMPARE(itemsOf(*copy), before);
        for (qsizetype k = 0; k < copy->chunkCount(); ++k)
            QCOMPARE(chunkAt(*copy, k), chunks[size_t(k)]);
    }

    // The room is kept for the next reorder, which puts the items back.
    std::vector<qsizetype> back(static_cast<size_t>(count));
    for (qsizetype k = 0; k < count; ++k)
        back[size_t(order[size_t(k)])] = k;
    list.reorder([&back](qsizetype k) { return back[size_t(k)]; }, room, [](const QString&) {});
    QCOMPARE(itemsOf(list), before);
}

void TestChunkedList::editionsGrowWithEveryChangeOfAChunk()
{
    List list = listOf(kChunk + 3);
    const quint64 first = list.chunkEdition(0);
    const quint64 last = list.chunkEdition(1);
    // Reading changes nothing.
    QCOMPARE(list[5], QStringLiteral("item 5"));
    QCOMPARE(list.chunk(0).size(), size_t(kChunk));
    QCOMPARE(list.chunkEdition(0), first);
    // A chunk of its own changes where it lies: the same chunk, a new edition.
    const void* chunk = chunkAt(list, 0);
    list.modify(5) = QStringLiteral("changed");
    QCOMPARE(chunkAt(list, 0), chunk);
    QVERIFY(list.chunkEdition(0) > first);
    QCOMPARE(list.chunkEdition(1), last);
    list.append(QStringLiteral("added"));
    QVERIFY(list.chunkEdition(1) > last);
    // A copy shares the chunk; changing it then copies it, at a new edition
    // that the copy does not see.
    const List copy = list;
    const quint64 shared = list.chunkEdition(0);
    list.modify(6) = QStringLiteral("changed too");
    QVERIFY(list.chunkEdition(0) > shared);
    QCOMPARE(copy.chunkEdition(0), shared);
    QCOMPARE(copy[6], QStringLiteral("item 6"));
}

QTEST_GUILESS_MAIN(TestChunkedList)
#include "tst_chunkedlist.moc"
