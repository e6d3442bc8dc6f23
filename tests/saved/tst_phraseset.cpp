#include "saved/index/phraseset.h"

#include <QStringList>
#include <QTest>

class TestPhraseSet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void exactMatchOnly();
    void duplicatesAreRemovedOneByOne();
    void manyInsertsAndRemovals();
    void copiesMakeNoChain_data();
    void copiesMakeNoChain();
    void removingTheKeptCopyAsksForARebuild();
    void insertNewAddsOnlyWhatIsMissing();
    void fileAllAsOneByOne_data();
    void fileAllAsOneByOne();
    void countsAfterRemovals_data();
    void countsAfterRemovals();
    void aCopyGoesOnApart();
};

void TestPhraseSet::exactMatchOnly()
{
    const QStringList texts{"sale", "", QStringLiteral("été")};
    PhraseSet set;
    QVERIFY(!set.contains(u"sale"));
    for (const QString& text : texts)
        set.insert(text);
    QVERIFY(set.contains(u"sale"));
    QVERIFY(set.contains(QStringView()));
    QVERIFY(set.contains(QStringLiteral("été")));
    QVERIFY(!set.contains(u"Sale"));
    QVERIFY(!set.contains(u"sale "));
    set.clear();
    QVERIFY(!set.contains(u"sale"));
}

void TestPhraseSet::duplicatesAreRemovedOneByOne()
{
    const QString first = QStringLiteral("twice");
    const QString second = QString(QStringLiteral("twi")) + u"ce"; // same text, other data
    PhraseSet set;
    set.insert(first);
    set.insert(second);
    QVERIFY(set.remove(second));
    QVERIFY(set.contains(u"twice"));
    QVERIFY(set.remove(first));
    QVERIFY(!set.contains(u"twice"));

    // A copy of a set counts the copies of a text as the set does, apart
    // from it, also past growths that move the slots.
    const QString third = QString(QStringLiteral("tw")) + u"ice";
    set.insert(first);
    set.insert(second);
    set.insert(third);
    PhraseSet copy;
    copy.assign(set, 1000);
    QStringList others; // alive while the set points at them
    for (int i = 0; i < 100; ++i) {
        others << QStringLiteral("other %1").arg(i);
        copy.insert(others.back());
    }
    QVERIFY(copy.remove(third));
    QVERIFY(copy.remove(second));
    QVERIFY(copy.contains(u"twice"));
    QVERIFY(copy.remove(first));
    QVERIFY(!copy.contains(u"twice"));
    QVERIFY(set.remove(second));
    QVERIFY(set.contains(u"twice"));
}

void TestPhraseSet::manyInsertsAndRemovals()
{
    QStringList texts;
    for (int i = 0; i < 20000; ++i)
        texts << QString::number(i);
    PhraseSet set;
    for (const QString& text : std::as_const(texts))
        set.insert(text);
    for (int i = 0; i < 20000; i += 2)
        QVERIFY(set.remove(texts[i]));
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 20000; i += 2)
            set.insert(texts[i]);
        for (int i = 0; i < 20000; i += 2)
            QVERIFY(set.remove(texts[i]));
    }
    for (int i = 0; i < 20000; ++i)
        QCOMPARE(set.contains(texts[i]), i % 2 == 1);
}

void TestPhraseSet::copiesMakeNoChain_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("one phrase many times") << "free shipping";
    QTest::newRow("the empty text many times") << "";
}

void TestPhraseSet::copiesMakeNoChain()
{
    // A file may hold one phrase, or none, in every row: each insert and
    // look-up must stay a few probes, not a walk along all the copies.
    QFETCH(QString, text);
    const int n = 20000;
    QStringList copies;
    for (int i = 0; i < n; ++i)
        copies << QString(text.constData(), text.size()); // each its own data
    PhraseSet set;
    for (const QString& copy : std::as_const(copies))
        set.insert(copy);
    set.insert(QStringLiteral("other"));
    QVERIFY(set.contains(text));
    QVERIFY(set.contains(u"other"));
    QVERIFY2(set.probes() < quint64(4 * n), qPrintable(QString::number(set.probes())));
    for (int i = n - 1; i > 0; --i)
        QVERIFY(set.remove(copies[i]));
    QVERIFY(set.contains(text));
    QVERIFY(set.remove(copies[0]));
    QVERIFY(!set.contains(text));
}

void TestPhraseSet::removingTheKeptCopyAsksForARebuild()
{
    const QString kept = QStringLiteral("twice");
    const QString other = QString(QStringLiteral("twi")) + u"ce";
    PhraseSet set;
    set.insert(kept);
    set.insert(other);
    // The slot points at the first copy's data: once that is gone the set
    // cannot answer for the other one without being made again.
    QVERIFY(!set.remove(kept));
}

void TestPhraseSet::insertNewAddsOnlyWhatIsMissing()
{
    // A text already held, by other data or the same, is neither added nor
    // counted: one removal takes it out again.
    const QString kept = QStringLiteral("once");
    const QString other = QString(QStringLiteral("on")) + u"ce";
    PhraseSet set;
    QVERIFY(set.insertNew(kept, PhraseSet::hashOf(kept)));
    QVERIFY(!set.insertNew(other, PhraseSet::hashOf(other)));
    QVERIFY(!set.insertNew(kept, PhraseSet::hashOf(kept)));
    QVERIFY(set.insertNew(QString(), PhraseSet::hashOf(QString())));
    QVERIFY(!set.insertNew(QString(), PhraseSet::hashOf(QString())));
    QVERIFY(set.remove(kept));
    QVERIFY(!set.contains(u"once"));
    QVERIFY(set.remove(QString()));
    QVERIFY(!set.contains(QStringView()));
    // Past the first growths of the slots, as an import of many phrases goes;
    // the texts live on, as the set asks.
    QStringList texts;
    for (int i = 0; i < 5000; ++i)
        texts << QString::number(i % 2500);
    for (int i = 0; i < 5000; ++i)
        QCOMPARE(set.insertNew(texts[i], PhraseSet::hashOf(texts[i])), i < 2500);
}

void TestPhraseSet::fileAllAsOneByOne_data()
{
    QTest::addColumn<int>("crowded");
    QTest::addColumn<bool>("removalFirst");
    QTest::newRow("spread over the slots") << 0 << false;
    QTest::newRow("crowded where the threads' stretches end") << 400 << false;
    QTest::newRow("after a removal") << 400 << true;
}

void TestPhraseSet::fileAllAsOneByOne()
{
    // Enough texts to be filed by several threads (on more than one core),
    // each into its own stretch of the slots; texts whose chains run past a
    // stretch's end, or off the last slot, are filed after the threads.
    QFETCH(int, crowded);
    QFETCH(bool, removalFirst);
    const int n = 200000;
    const size_t slots = 1 << 19; // a set of n texts has as many
    QStringList distinct;
    for (int i = 0; i < n; ++i)
        distinct << QStringLiteral("phrase %1").arg(i);
    int crowdedBeforeMiddle = 0;
    int crowdedBeforeEnd = 0;
    for (int i = 0; crowdedBeforeMiddle + crowdedBeforeEnd < crowded; ++i) {
        QString text = QStringLiteral("crowded %1").arg(i);
        const size_t home = PhraseSet::hashOf(text) & (slots - 1);
        if (home >= slots / 2 - 64 && home < slots / 2 && crowdedBeforeMiddle < crowded / 2) {
            ++crowdedBeforeMiddle;
            distinct << text;
        } else if (home >= slots - 64 && crowdedBeforeEnd < crowded / 2) {
            ++crowdedBeforeEnd;
            distinct << text;
        }
    }
    // Copies with data of their own, the empty text among them, spread
    // through the run.
    QStringList texts{QString()};
    for (qsizetype i = 0; i < distinct.size(); ++i) {
        texts << distinct[i];
        if (i % 7 == 3)
            texts << QString(distinct[i - 3].constData(), distinct[i - 3].size());
    }
    texts << QString();

    PhraseSet one;
    PhraseSet all;
    PhraseSet oneNew;
    PhraseSet allNew;
    const QString removed = QStringLiteral("removed");
    if (removalFirst) {
        // Slots freed by a removal stay in a set that needs no more room.
        for (PhraseSet* set : {&one, &all, &oneNew, &allNew}) {
            set->reserve(texts.size());
            set->insert(removed);
            QVERIFY(set->remove(removed));
        }
    }
    const auto textAt = [&texts](qsizetype i) -> const QString& { return texts[i]; };
    const auto hashAt = [&texts](qsizetype i) { return PhraseSet::hashOf(texts[i]); };
    for (const QString& text : std::as_const(texts))
        one.insert(text);
    all.insertAll(texts.size(), textAt, hashAt);

    QStringList missing;
    for (const QString& text : std::as_const(texts)) {
        if (!all.contains(text))
            missing << text;
    }
    QCOMPARE(missing, QStringList());
    QVERIFY(!all.contains(removed));
    QVERIFY(!all.contains(u"phrase -1"));
    // Removed last to first, the sets agree on every copy: counted alike, the
    // same copy kept.
    QStringList differing;
    for (qsizetype i = texts.size() - 1; i >= 0; --i) {
        if (all.remove(texts[i]) != one.remove(texts[i]) ||
            all.contains(texts[i]) != one.contains(texts[i]))
            differing << texts[i];
    }
    QCOMPARE(differing, QStringList());
    QVERIFY(!all.contains(u"phrase 0"));
    QVERIFY(!all.contains(QStringView()));

    // Without counting: the first copy of each text is added, and only it.
    std::vector<char> added(size_t(texts.size()), 2);
    allNew.insertNewAll(texts.size(), textAt, hashAt, added.data());
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (added[size_t(i)] != char(oneNew.insertNew(texts[i], hashAt(i))))
            differing << texts[i];
    }
    QCOMPARE(differing, QStringList());
    for (qsizetype i = texts.size() - 1; i >= 0; --i) {
        if (allNew.remove(texts[i]) != oneNew.remove(texts[i]) ||
            allNew.contains(texts[i]) != oneNew.contains(texts[i]))
            differing << texts[i];
    }
    QCOMPARE(differing, QStringList());
}

void TestPhraseSet::countsAfterRemovals_data()
{
    // The copies of one text, each with data of its own or all the same,
    // and how many are removed: the text is held until the last goes.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("copies");
    QTest::addColumn<int>("removed");
    QTest::addColumn<bool>("sameData");
    QTest::newRow("one copy, removed") << "sale" << 1 << 1 << false;
    QTest::newRow("three copies, two removed") << "sale" << 3 << 2 << false;
    QTest::newRow("three copies, all removed") << "sale" << 3 << 3 << false;
    QTest::newRow("one data three times, two removed") << "sale" << 3 << 2 << true;
    QTest::newRow("one data three times, all removed") << "sale" << 3 << 3 << true;
    QTest::newRow("the empty text, two of three removed") << "" << 3 << 2 << false;
    QTest::newRow("the empty text, all removed") << "" << 3 << 3 << false;
    QTest::newRow("removed more often than added") << "sale" << 2 << 4 << false;
}

void TestPhraseSet::countsAfterRemovals()
{
    QFETCH(QString, text);
    QFETCH(int, copies);
    QFETCH(int, removed);
    QFETCH(bool, sameData);
    QStringList held;
    for (int i = 0; i < copies; ++i)
        held << (sameData ? text : QString(text.constData(), text.size()));
    PhraseSet set;
    const QString other = QStringLiteral("other");
    set.insert(other);
    for (const QString& copy : std::as_const(held))
        set.insert(copy);
    QCOMPARE(set.distinct(), qsizetype(2));
    // The last copies added go first, so the first one's data stays viewed;
    // where every copy has that data, the set cannot tell whether the data
    // outlives the copy removed while others remain, and asks for a rebuild.
    for (int i = 0; i < removed; ++i) {
        const bool othersRemain = copies - i > 1;
        const bool answers = !sameData || text.isEmpty() || !othersRemain;
        QCOMPARE(set.remove(held[qMax(copies - 1 - i, 0)]), answers);
    }
    QCOMPARE(set.contains(text), removed < copies);
    QCOMPARE(set.distinct(), qsizetype(removed < copies ? 2 : 1));
    QVERIFY(set.contains(other));
    if (removed < copies)
        return;
    // Added again after all went, a text counts from one.
    set.insert(held[0]);
    QVERIFY(set.contains(text));
    QVERIFY(set.remove(held[0]));
    QVERIFY(!set.contains(text));
}

void TestPhraseSet::aCopyGoesOnApart()
{
    // A copy of the set shares its table until either changes.
    const QString kept = QStringLiteral("kept");
    const QString gone = QStringLiteral("gone");
    PhraseSet set;
    set.insert(kept);
    set.insert(gone);
    PhraseSet copy;
    copy.assign(set, 10);
    QVERIFY(set.remove(gone));
    QVERIFY(!set.contains(gone));
    QVERIFY(copy.contains(gone));
    const QString added = QStringLiteral("added");
    copy.insert(added);
    QVERIFY(!set.contains(added));
    QVERIFY(copy.contains(kept) && set.contains(kept));
    QCOMPARE(copy.distinct(), qsizetype(3));
    QCOMPARE(set.distinct(), qsizetype(1));
}

QTEST_GUILESS_MAIN(TestPhraseSet)
#include "tst_phraseset.moc"
