/*
 * Checks SavedRows, a list of rows whose phrase texts lie in blocks that copies of the list may
 * share. The tests append, copy, move, take and remove rows, then read every phrase back and
 * compare it with a plain QStringList. Two things are watched throughout: a list must not write
 * into text another list still reads, and text of removed rows is either kept as unused or dropped
 * by moving what is left. textSize and unusedText tell which of the two happened.
 */
#include "saved/model/savedrow.h"
#include "saved/sort/phrasesort.h"

#include <QDeadlineTimer>
#include <QStringList>
#include <QTest>
#include <QThread>

#include <memory>

namespace {

// phrase() gives a view into the row's text, so toString copies it and the result no longer
// depends on the rows.
QStringList phrasesOf(const SavedRows& rows)
{
    QStringList phrases;
    for (qsizetype i = 0; i < rows.size(); ++i)
        phrases << rows[i].phrase().toString();
    return phrases;
}

// numbered("taken", 1, 5) gives "taken 0 xxxxx"; width sets how much text each row brings, and
// with it how soon blocks fill.
QStringList numbered(const QString& prefix, int count, int width = 0)
{
    QStringList phrases;
    for (int i = 0; i < count; ++i)
        phrases << QStringLiteral("%1 %2 %3").arg(prefix).arg(i).arg(QString(width, u'x'));
    return phrases;
}

SavedRows rowsOf(const QStringList& phrases, int group = 0)
{
    SavedRows rows;
    for (const QString& phrase : phrases)
        rows.append(phrase, group);
    return rows;
}

} // namespace

class TestSavedRows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rowsTellTheirPhrases();
    void copyAndListAppendApart_data();
    void copyAndListAppendApart();
    void copyReadsOnAnotherThreadWhileTheListAppends();
    void movedListGoesOnInItsBlocks();
    void takeRowsKeepsTextsOfTheTaken();
    void removeRowsLetsMostlyUnusedTextsGo();
    void removeRowsKeepsTextsOfAFewRemoved();
};

void TestSavedRows::rowsTellTheirPhrases()
{
    // An empty phrase, one beyond ASCII, one with a tag, and one longer than
    // any block.
    const QString longest(300000, u'q');
    const QStringList phrases{QString(), QStringLiteral("Grüße"), QStringLiteral("a <b>"), longest,
                              QStringLiteral("after the long one")};
    const SavedRows rows = rowsOf(phrases, 3);
    QCOMPARE(phrasesOf(rows), phrases);
    QVERIFY(!rows[0].hasPhrase());
    QVERIFY(rows[1].hasPhrase());
    QVERIFY(!rows[1].tagged);
    QVERIFY(rows[2].tagged);
    // Sizes count UTF-16 units, so the total below is 0 + 5 + 5 + 300000 + 18 = 300028.
    QCOMPARE(rows[3].size, quint32(longest.size()));
    QCOMPARE(rows[1].lead, leadOf(phrases[1]));
    QCOMPARE(rows[4].group, 3);
    qsizetype total = 0;
    for (const QString& phrase : phrases)
        total += phrase.size();
    QCOMPARE(rows.textSize(), total);
}

void TestSavedRows::copyAndListAppendApart_data()
{
    QTest::addColumn<int>("before");
    QTest::newRow("empty list") << 0;
    QTest::newRow("a few rows") << 3;
    QTest::newRow("blocks filled") << 5000;
}

void TestSavedRows::copyAndListAppendApart()
{
    // The copy shares the list's last block: had either written its new texts
    // into the free end of that block, the other's would be overwritten.
    QFETCH(int, before);
    const QStringList first = numbered(QStringLiteral("first"), before, 20);
    SavedRows list = rowsOf(first);
    SavedRows copy = list;
    const QStringList ofList = numbered(QStringLiteral("list"), 3000, 10);
    const QStringList ofCopy = numbered(QStringLiteral("copy"), 3000, 10);
    // Appending in turn puts each new text of one list right after one of the other, where a
    // shared free end would show as a wrong phrase.
    for (int i = 0; i < ofList.size(); ++i) {
        list.append(ofList[i], 0);
        copy.append(ofCopy[i], 0);
    }
    QCOMPARE(phrasesOf(list), first + ofList);
    QCOMPARE(phrasesOf(copy), first + ofCopy);

    // The same once assigned rather than copied.
    SavedRows assigned;
    assigned = list;
    assigned.append(QStringLiteral("assigned"), 0);
    list.append(QStringLiteral("listed"), 0);
    QCOMPARE(assigned.back().phrase(), u"assigned");
    QCOMPARE(list.back().phrase(), u"listed");
    // The row before the last is the list's newest text from before the assignment; the append to
    // assigned must not have touched it.
    QCOMPARE(list[list.size() - 2].phrase(), ofList.back());
}

void TestSavedRows::copyReadsOnAnotherThreadWhileTheListAppends()
{
    SavedRows list = rowsOf(numbered(QStringLiteral("kept"), 20000, 30));
    const SavedRows copy = list;
    // Taken before the thread starts, so it holds the phrases as they were before the first
    // append.
    const QStringList expected = phrasesOf(copy);
    QStringList read;
    const std::unique_ptr<QThread> reader(QThread::create([&] {
        for (int pass = 0; pass < 5; ++pass)
            read = phrasesOf(copy);
    }));
    reader->start();
    for (const QString& phrase : numbered(QStringLiteral("new"), 50000, 30))
        list.append(phrase, 0);
    // The thread writes read, so it must have ended before the comparison below.
    QVERIFY(reader->wait(QDeadlineTimer(30000)));
    QCOMPARE(read, expected);
    QCOMPARE(list.size(), 70000);
}

void TestSavedRows::movedListGoesOnInItsBlocks()
{
    SavedRows list = rowsOf({QStringLiteral("one"), QStringLiteral("two")});
    SavedRows moved = std::move(list);
    QVERIFY(list.isEmpty());
    QCOMPARE(list.textSize(), 0);
    // Both lists append after the move: the moved one goes on after "two", while the emptied one
    // starts anew and must not write into blocks it gave away.
    moved.append(QStringLiteral("three"), 0);
    list.append(QStringLiteral("fresh"), 0);
    QCOMPARE(phrasesOf(moved), QStringList({"one", "two", "three"}));
    QCOMPARE(phrasesOf(list), QStringList({"fresh"}));
}

void TestSavedRows::takeRowsKeepsTextsOfTheTaken()
{
    SavedRows into = rowsOf({QStringLiteral("kept before")}, 1);
    {
        SavedRows from = rowsOf(numbered(QStringLiteral("taken"), 6000, 5), 2);
        // The callback gets the index within the part and may change the row; true keeps it. Even
        // indexes stay, so 3000 of 6000 come over, the last being 5998.
        into.takeRows(std::move(from), [](qsizetype index, SavedRow& row) {
            row.group = 7;
            return index % 2 == 0;
        });
        QVERIFY(from.isEmpty());
    }
    // The part's blocks outlive the part.
    QCOMPARE(into.size(), 1 + 3000);
    QCOMPARE(into[0].group, 1);
    QCOMPARE(into[1].phrase(), numbered(QStringLiteral("taken"), 1, 5).front());
    QCOMPARE(into.back().phrase(), numbered(QStringLiteral("taken"), 6000, 5)[5998]);
    QCOMPARE(into.back().group, 7);
    // The odd rows were left out, but their texts came along in the same blocks and count as
    // unused.
    QVERIFY(into.unusedText() > 0);
    into.append(QStringLiteral("after"), 0);
    QCOMPARE(into.back().phrase(), u"after");
}

void TestSavedRows::removeRowsLetsMostlyUnusedTextsGo()
{
    const QStringList phrases = numbered(QStringLiteral("row"), 20000, 100);
    SavedRows rows = rowsOf(phrases);
    // A save still writing the rows as they were.
    const SavedRows saving = rows;
    const qsizetype before = rows.textSize();
    // Here true removes the row, the opposite of takeRows. One row in ten stays, 2000 of 20000,
    // and the result tells that the texts were moved.
    const bool moved =
        rows.removeRows([](qsizetype index, const SavedRow&) { return index % 10 != 0; });
    QVERIFY(moved);
    QStringList left;
    for (int i = 0; i < phrases.size(); i += 10)
        left << phrases[i];
    QCOMPARE(phrasesOf(rows), left);
    QCOMPARE(rows.unusedText(), 0);
    // About a tenth of the text is left, well below the fifth allowed here.
    QVERIFY(rows.textSize() < before / 5);
    QCOMPARE(phrasesOf(saving), phrases);
    rows.append(QStringLiteral("after"), 0);
    QCOMPARE(rows.back().phrase(), u"after");
}

void TestSavedRows::removeRowsKeepsTextsOfAFewRemoved()
{
    const QStringList phrases = numbered(QStringLiteral("row"), 20000, 100);
    SavedRows rows = rowsOf(phrases);
    // A view taken before the removal; the same address afterwards proves that the text stayed in
    // place.
    const QStringView third = rows[2].phrase();
    const bool moved = rows.removeRows([](qsizetype index, const SavedRow&) { return index < 2; });
    QVERIFY(!moved);
    QCOMPARE(rows.size(), phrases.size() - 2);
    // Where it was: an index pointing at it still holds.
    QCOMPARE(rows[0].phrase().utf16(), third.utf16());
    // The two removed phrases are still in their block, too little to be worth moving the rest.
    QVERIFY(rows.unusedText() > 0);
}

QTEST_GUILESS_MAIN(TestSavedRows)
#include "tst_savedrows.moc"
