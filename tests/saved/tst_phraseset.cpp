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
    set.remove(second);
    QVERIFY(set.contains(u"twice"));
    set.remove(first);
    QVERIFY(!set.contains(u"twice"));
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
        set.remove(texts[i]);
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 20000; i += 2)
            set.insert(texts[i]);
        for (int i = 0; i < 20000; i += 2)
            set.remove(texts[i]);
    }
    for (int i = 0; i < 20000; ++i)
        QCOMPARE(set.contains(texts[i]), i % 2 == 1);
}

QTEST_GUILESS_MAIN(TestPhraseSet)
#include "tst_phraseset.moc"
