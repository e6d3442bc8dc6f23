#include "boundedthread.h"
#include "common/textblocks.h"

#include <QList>
#include <QTest>

#include <memory>
#include <thread>

class TestTextBlocks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void textsAreTheirSourcesAndEndInNull();
    void textsOutliveTheMaker();
    void changingATextLeavesItsNeighbours_data();
    void changingATextLeavesItsNeighbours();
    void textsLetGoOnAnotherThread();
    void manyTextsFillEverySizeOfBlock();
};

namespace {

// Texts of every length up to twice a block's, so that some share a block,
// some start a new one and some need one of their own.
QList<QString> sources()
{
    QList<QString> out;
    for (int length = 1; length < 70000; length = length * 3 + 1)
        for (int k = 0; k < 40; ++k)
            out.append(QString(length, QChar(u'a' + k % 26)) + QString::number(k));
    out.append(QString::fromUtf8("\xd0\x96\xd1\x83\xd0\xba")); // beyond ASCII
    return out;
}

} // namespace

void TestTextBlocks::textsAreTheirSourcesAndEndInNull()
{
    const QList<QString> wanted = sources();
    TextBlocks blocks;
    QList<QString> made;
    for (const QString& text : wanted)
        made.append(blocks.make(text));
    QCOMPARE(made, wanted);
    for (const QString& text : made)
        QCOMPARE(text.utf16()[text.size()], u'\0');
    const QString empty = blocks.make(QStringView());
    QVERIFY(empty.isEmpty());
}

void TestTextBlocks::textsOutliveTheMaker()
{
    const QList<QString> wanted = sources();
    QList<QString> made;
    {
        TextBlocks blocks;
        for (const QString& text : wanted)
            made.append(blocks.make(text));
    }
    // Every other text let go: the blocks stay for the rest.
    for (qsizetype i = 0; i < made.size(); i += 2)
        made[i] = QString();
    for (qsizetype i = 1; i < made.size(); i += 2)
        QCOMPARE(made[i], wanted[i]);
}

void TestTextBlocks::changingATextLeavesItsNeighbours_data()
{
    QTest::addColumn<bool>("makerKept");
    QTest::addColumn<bool>("neighboursKept");
    QTest::newRow("while the maker fills the block") << true << true;
    QTest::newRow("neighbours in the block") << false << true;
    QTest::newRow("alone in its block") << false << false;
}

void TestTextBlocks::changingATextLeavesItsNeighbours()
{
    QFETCH(bool, makerKept);
    QFETCH(bool, neighboursKept);
    auto blocks = std::make_unique<TextBlocks>();
    QString before = blocks->make(u"before");
    QString text = blocks->make(u"text");
    QString after = blocks->make(u"after");
    const QString copy = text;
    if (!makerKept)
        blocks.reset();
    if (!neighboursKept) {
        before = QString();
        after = QString();
    }
    text.append(u" grown past its room");
    text.prepend(u"a ");
    text[2] = u'T';
    QCOMPARE(text, u"a Text grown past its room");
    QCOMPARE(copy, u"text");
    if (neighboursKept) {
        QCOMPARE(before, u"before");
        QCOMPARE(after, u"after");
    }
    if (makerKept)
        QCOMPARE(blocks->make(u"next"), u"next");
}

void TestTextBlocks::textsLetGoOnAnotherThread()
{
    // As the rows a background save held: copies dropped on its thread while
    // this one drops the texts.
    TextBlocks blocks;
    QList<QString> made;
    for (int i = 0; i < 100000; ++i)
        made.append(blocks.make(QString::number(i)));
    QList<QString> copies;
    for (const QString& text : std::as_const(made))
        copies.append(text);
    BoundedThread other("the thread dropping the copies", [&copies] { copies.clear(); });
    made.clear();
    other.join();
    QCOMPARE(blocks.make(u"still made"), u"still made");
}

void TestTextBlocks::manyTextsFillEverySizeOfBlock()
{
    // Blocks grow as texts are made, up to a size of several megabytes: a
    // list of a million phrases goes through every size.
    const int count = 400000;
    const auto textOf = [](int i) {
        return QString(QString::number(i) + QString(40, QChar(u'a' + i % 26)));
    };
    TextBlocks blocks;
    QList<QString> made;
    made.reserve(count);
    for (int i = 0; i < count; ++i)
        made.append(blocks.make(textOf(i)));
    for (int i = 0; i < count; ++i) {
        if (made[i] != textOf(i))
            QFAIL(qPrintable(QStringLiteral("text %1 is \"%2\"").arg(i).arg(made[i])));
    }
}

QTEST_GUILESS_MAIN(TestTextBlocks)
#include "tst_textblocks.moc"
