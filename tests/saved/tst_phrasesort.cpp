#include "common/casefold.h"
#include "saved/model/chunkedlist.h"
#include "saved/sort/phrasesort.h"

#include <QList>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <iterator>
#include <numeric>
#include <utility>
#include <vector>

Q_DECLARE_METATYPE(std::vector<quint64>)

class TestPhraseSort : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void leadOrdersAsFoldedText_data();
    void leadOrdersAsFoldedText();
    void compareFolded_data();
    void compareFolded();
    void radixSortIsStable_data();
    void radixSortIsStable();
    void settleTiesSortsOnlyWithinRuns();
    void sortAgainInKeptRoom();
    void gatherChunkedRowsKeepsCopies_data();
    void gatherChunkedRowsKeepsCopies();
    void appendGrowsTheFirstChunk_data();
    void appendGrowsTheFirstChunk();
};

void TestPhraseSort::leadOrdersAsFoldedText_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("order"); // of the leads: -1, 0 (undecided) or 1
    QTest::newRow("first letter") << "apple"
                                  << "banana" << -1;
    QTest::newRow("letter case ignored") << "Apple"
                                         << "apple" << 0;
    QTest::newRow("prefix first") << "app"
                                  << "apple" << -1;
    QTest::newRow("differ past eight letters") << "abcdefghX"
                                               << "abcdefghY" << 0;
    QTest::newRow("differ at the eighth") << "abcdefgX"
                                          << "abcdefgY" << -1;
    QTest::newRow("Latin-1 letter folded") << "Été"
                                           << "été" << 0;
    QTest::newRow("beyond a byte ends the lead") << QString::fromUtf8("aЖb") << "aЖc" << 0;
    QTest::newRow("beyond a byte after a byte letter") << QString::fromUtf8("aЖ") << "aþ" << 1;
    QTest::newRow("empty before anything") << ""
                                           << "a" << -1;
}

void TestPhraseSort::leadOrdersAsFoldedText()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, order);
    const quint64 la = leadOf(a);
    const quint64 lb = leadOf(b);
    QCOMPARE(la < lb ? -1 : la > lb ? 1 : 0, order);
    // Where the leads decide, they agree with the full comparison.
    if (order != 0)
        QCOMPARE(::compareFolded(a, b) < 0 ? -1 : 1, order);
}

void TestPhraseSort::compareFolded_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("order");
    QTest::newRow("equal but for case") << "Shoes"
                                        << "sHOES" << 0;
    QTest::newRow("shorter first") << "shoe"
                                   << "shoes" << -1;
    QTest::newRow("past eight letters") << "abcdefghX"
                                        << "abcdefghY" << -1;
    QTest::newRow("Cyrillic case") << QString::fromUtf8("Жук") << QString::fromUtf8("жук") << 0;
    QTest::newRow("digits before letters") << "9 lives"
                                           << "a life" << -1;
}

void TestPhraseSort::compareFolded()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, order);
    const int got = ::compareFolded(a, b);
    QCOMPARE(got < 0 ? -1 : got > 0 ? 1 : 0, order);
    const int back = ::compareFolded(b, a);
    QCOMPARE(back < 0 ? -1 : back > 0 ? 1 : 0, -order);
}

void TestPhraseSort::radixSortIsStable_data()
{
    QTest::addColumn<std::vector<quint64>>("keys");
    QTest::newRow("empty") << std::vector<quint64>{};
    QTest::newRow("one") << std::vector<quint64>{42};
    QTest::newRow("all alike") << std::vector<quint64>{7, 7, 7, 7};
    QTest::newRow("high bytes only")
        << std::vector<quint64>{3ull << 56, 1ull << 56, 2ull << 56, 1ull << 56};
    QTest::newRow("every byte") << std::vector<quint64>{
        ~0ull, 0, 0x0102030405060708ull, 0x0102030405060707ull, ~0ull, 0};
    // Lists past a few thousand places take the radix passes; shorter ones
    // are sorted whole.
    std::vector<quint64> random(20000);
    QRandomGenerator generator(17);
    for (quint64& key : random)
        key = generator.generate64() % 50 * 0x0101010101ull; // many ties
    QTest::newRow("random with ties") << random;
    std::vector<quint64> lowHalf(20000);
    for (quint64& key : lowHalf)
        key = (5ull << 40) | generator.generate() % 3000; // top bits alike, ties below
    QTest::newRow("only the low bits differ") << lowHalf;
    std::vector<quint64> wide(20000);
    for (quint64& key : wide)
        key = generator.generate64() >> generator.bounded(40); // differing at every height
    QTest::newRow("random of every width") << wide;
    std::vector<quint64> runs(20000);
    for (quint64& key : runs)
        key = quint64(generator.bounded(500)) << 40 | generator.bounded(4); // short runs, ties
    QTest::newRow("short runs settled by the low bits") << runs;
    // Past a quarter of a million places the passes run on every core.
    std::vector<quint64> many(300000);
    for (quint64& key : many)
        key = generator.generate64() >> generator.bounded(40);
    QTest::newRow("many places, every width") << many;
    std::vector<quint64> manyTies(300000);
    for (quint64& key : manyTies)
        key = generator.generate64() % 700 * 0x0100010001ull;
    QTest::newRow("many places, many ties") << manyTies;
    QTest::newRow("many places, all alike") << std::vector<quint64>(300000, 9);
    std::vector<quint64> few(300);
    for (quint64& key : few)
        key = generator.generate64() >> generator.bounded(40);
    QTest::newRow("few places") << few;
}

void TestPhraseSort::radixSortIsStable()
{
    QFETCH(std::vector<quint64>, keys);
    PlaceOrder order;
    std::copy(keys.begin(), keys.end(), order.numbersFor(keys.size()));
    order.sort();
    // The words hold only the numbers' leading bits: places that they leave
    // equal are told apart by the full comparison, as the table does.
    order.settleTies([&keys](quint32 a, quint32 b) { return keys[a] < keys[b]; });
    std::vector<quint32> expected(keys.size());
    std::iota(expected.begin(), expected.end(), 0u);
    std::stable_sort(expected.begin(), expected.end(),
                     [&keys](quint32 a, quint32 b) { return keys[a] < keys[b]; });
    QCOMPARE(order.size(), keys.size());
    for (size_t k = 0; k < order.size(); ++k) {
        QCOMPARE(order.place(k), expected[k]);
        // Equal numbers are never told apart by what the words hold of them.
        if (k > 0 && keys[expected[k]] == keys[expected[k - 1]])
            QCOMPARE(order.heldNumber(k), order.heldNumber(k - 1));
    }
}

void TestPhraseSort::settleTiesSortsOnlyWithinRuns()
{
    // Numbers 1 1 1 2 2; the tie order puts higher places first, equal ones kept.
    PlaceOrder order;
    const quint64 numbers[] = {1, 1, 1, 2, 2};
    std::copy(std::begin(numbers), std::end(numbers), order.numbersFor(5));
    order.sort();
    order.settleTies([](quint32 a, quint32 b) { return a / 2 > b / 2; });
    QList<quint32> places;
    for (size_t k = 0; k < order.size(); ++k)
        places << order.place(k);
    QCOMPARE(places, (QList<quint32>{2, 0, 1, 4, 3}));
}

void TestPhraseSort::sortAgainInKeptRoom()
{
    // A long sort, then a short one and a long one again in the same room: no
    // word of an earlier sort is read as a place.
    PlaceOrder order;
    for (const size_t count : {size_t(50000), size_t(3), size_t(40000)}) {
        quint64* numbers = order.numbersFor(count);
        for (size_t i = 0; i < count; ++i)
            numbers[i] = (count - i) << 40; // reversed
        order.sort();
        QCOMPARE(order.size(), count);
        for (size_t k = 0; k < count; ++k)
            QCOMPARE(order.place(k), quint32(count - 1 - k));
    }
}

// The table's rows are shared with the copy a background save writes, and a
// sort works in room left by the sort before: it must leave every copy its
// rows, and give every chunk it changed an identity or edition that a reader
// has not seen with other rows.
void TestPhraseSort::gatherChunkedRowsKeepsCopies_data()
{
    QTest::addColumn<bool>("heldOverFirst");
    QTest::addColumn<bool>("heldOverSecond");
    QTest::newRow("no copy held") << false << false;
    QTest::newRow("copy held over the first sort") << true << false;
    QTest::newRow("copy held over the second sort") << false << true;
    QTest::newRow("copies held over both sorts") << true << true;
}

void TestPhraseSort::gatherChunkedRowsKeepsCopies()
{
    QFETCH(bool, heldOverFirst);
    QFETCH(bool, heldOverSecond);
    using Rows = ChunkedList<QString>;
    // Two full chunks and part of a third.
    const qsizetype n = 2 * Rows::kChunkSize + 1000;
    Rows rows;
    std::vector<QString> model;
    for (qsizetype i = 0; i < n; ++i) {
        rows.append(QStringLiteral("row %1").arg(i));
        model.push_back(rows.back());
    }
    Rows::Buffer room;
    std::vector<Rows> copies;
    const auto sort = [&](bool held, qsizetype shift) {
        // Reversed, then turned by shift: rows cross from chunk to chunk.
        // Each place's number is where it goes.
        PlaceOrder order;
        quint64* numbers = order.numbersFor(size_t(n));
        for (qsizetype k = 0; k < n; ++k)
            numbers[(2 * n - 1 - k + shift) % n] = quint64(k);
        order.sort();
        if (held)
            copies.push_back(rows);
        std::vector<std::pair<const void*, quint64>> seen;
        for (qsizetype k = 0; k < rows.chunkCount(); ++k)
            seen.emplace_back(rows.sharedChunk(k).get(), rows.chunkEdition(k));
        ::gatherIntoOrder(rows, order, room, [](const QString&) {});
        std::vector<QString> sorted(static_cast<size_t>(n));
        for (qsizetype k = 0; k < n; ++k)
            sorted[size_t(k)] = model[order.place(size_t(k))];
        model = std::move(sorted);
        QCOMPARE(rows.size(), n);
        for (qsizetype k = 0; k < n; ++k)
            QCOMPARE(rows[k], model[size_t(k)]);
        for (qsizetype k = 0; k < rows.chunkCount(); ++k) {
            QVERIFY(rows.chunkEdition(k) != seen[size_t(k)].second);
            if (held)
                QVERIFY(rows.sharedChunk(k).get() != seen[size_t(k)].first);
        }
    };
    sort(heldOverFirst, 0);
    if (QTest::currentTestFailed())
        return;
    sort(heldOverSecond, 1234);
    if (QTest::currentTestFailed())
        return;
    // Each copy still holds the rows as they were when it was taken: the
    // first the rows as made, the second those after the first sort.
    for (const Rows& copy : copies) {
        QCOMPARE(copy.size(), n);
        const bool madeOrder = heldOverFirst && &copy == &copies.front();
        for (qsizetype k = 0; k < n; ++k) {
            const qsizetype was = madeOrder ? k : n - 1 - k;
            QCOMPARE(copy[k], QStringLiteral("row %1").arg(was));
        }
    }
}

void TestPhraseSort::appendGrowsTheFirstChunk_data()
{
    QTest::addColumn<int>("heldAt");
    using Rows = ChunkedList<QString>;
    QTest::newRow("copy held within the first room") << 10;
    QTest::newRow("copy held as the first room fills") << int(Rows::kFirstRoom);
    QTest::newRow("copy held at a full chunk") << int(Rows::kChunkSize);
}

// The first chunk starts small and grows; a copy taken on the way (a save's)
// keeps its items, and the chunks end up full as readers of whole chunks
// expect.
void TestPhraseSort::appendGrowsTheFirstChunk()
{
    QFETCH(int, heldAt);
    using Rows = ChunkedList<QString>;
    const int count = 2 * int(Rows::kChunkSize) + 10;
    Rows rows;
    Rows held;
    for (int i = 0; i < count; ++i) {
        if (i == heldAt)
            held = rows;
        rows.append(QStringLiteral("row %1").arg(i));
    }
    rows.modify(1) = QStringLiteral("changed");

    QCOMPARE(rows.size(), qsizetype(count));
    for (int i = 0; i < count; ++i)
        QCOMPARE(rows[i], i == 1 ? QStringLiteral("changed") : QStringLiteral("row %1").arg(i));
    QCOMPARE(rows.chunkCount(), qsizetype(3));
    for (qsizetype k = 0; k + 1 < rows.chunkCount(); ++k)
        QCOMPARE(qsizetype(rows.chunk(k).size()), Rows::kChunkSize);
    QCOMPARE(held.size(), qsizetype(heldAt));
    for (int i = 0; i < heldAt; ++i)
        QCOMPARE(held[i], QStringLiteral("row %1").arg(i));
}

QTEST_GUILESS_MAIN(TestPhraseSort)
#include "tst_phrasesort.moc"
