#include "saved/phraseset.h"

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

QTEST_GUILESS_MAIN(TestPhraseSet)
#include "tst_phraseset.moc"
