/*
 * Checks that GroupNames numbers texts by their exact content: idOf gives the known number or the
 * next free one, and text gives the text back, with 0 kept for the empty group. Two coarser views
 * rest on those numbers: countingKey joins texts that differ only in case or surrounding blanks,
 * and ranks gives the same place to texts that differ only in case. Each slot starts from its own
 * new object, as the numbers depend on the order of the calls.
 */
#include "saved/index/groupnames.h"

#include <QTest>

#include <memory>

class TestGroupNames : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sameTextSameNumber();
    void manyGroupsKeepTheirNumbers();
    void countingKeys_data();
    void countingKeys();
    void ranksFoldCase();
    void clearKeepsTheEmptyGroup();
    void aCopyOutlivesTheOriginal();
};

void TestGroupNames::sameTextSameNumber()
{
    GroupNames groups;
    QCOMPARE(groups.idOf(QString()), 0);
    const int shoes = groups.idOf(QStringLiteral("shoes"));
    QVERIFY(shoes > 0);
    // A different QString with the same text, and the very same QString.
    QCOMPARE(groups.idOf(QString::fromLatin1("sho") + u"es"), shoes);
    const QString hats = QStringLiteral("hats");
    const int id = groups.idOf(hats);
    QCOMPARE(groups.idOf(hats), id);
    QVERIFY(id != shoes);
    QCOMPARE(groups.idOf(QStringLiteral("Shoes")) == shoes, false); // the text is kept exactly
    QCOMPARE(groups.text(shoes), QStringLiteral("shoes"));
    // The empty group counts too: it, shoes, hats and Shoes make 4.
    QCOMPARE(groups.size(), 4);
}

void TestGroupNames::manyGroupsKeepTheirNumbers()
{
    // Enough groups for the look-up to grow several times, texts that share
    // long beginnings and lengths, asked for by view and by string.
    GroupNames groups;
    QStringList texts;
    // Padding to six digits gives every text the same length, so they differ only near the end.
    for (int i = 0; i < 3000; ++i)
        texts << QStringLiteral("group number %1").arg(i, 6, 10, QLatin1Char('0'));
    QList<int> ids;
    for (const QString& text : texts)
        ids << groups.idOf(QStringView(text));
    QCOMPARE(groups.size(), texts.size() + 1);
    for (int i = 0; i < texts.size(); ++i) {
        QCOMPARE(ids[i], i + 1);
        QCOMPARE(groups.text(ids[i]), texts[i]);
        // A QString built from pointer and size copies the text, so this look-up cannot succeed by
        // address; the view below points into the original.
        QCOMPARE(groups.idOf(QString(texts[i].constData(), texts[i].size())), ids[i]);
        QCOMPARE(groups.idOf(QStringView(texts[i]).first(texts[i].size())), ids[i]);
    }
    QCOMPARE(groups.size(), texts.size() + 1);
    groups.clear();
    // After clear the numbers start again at 1 in the order of asking, so the last text takes 1.
    QCOMPARE(groups.idOf(QStringView(texts.last())), 1);
    QCOMPARE(groups.idOf(texts.first()), 2);
}

void TestGroupNames::countingKeys_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("same");
    QTest::newRow("letter case") << "Shoes"
                                 << "shoes" << true;
    QTest::newRow("surrounding blanks") << " shoes "
                                        << "shoes" << true;
    QTest::newRow("non-ASCII case") << "ÉTÉ"
                                    << "été" << true;
    QTest::newRow("different") << "shoes"
                               << "hats" << false;
}

void TestGroupNames::countingKeys()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, same);
    GroupNames groups;
    const int ka = groups.countingKey(groups.idOf(a));
    const int kb = groups.countingKey(groups.idOf(b));
    QVERIFY(ka >= 0 && kb >= 0);
    QCOMPARE(ka == kb, same);
    QCOMPARE(groups.countingKeys(), same ? 1 : 2);
    QCOMPARE(groups.countingKey(0), -1);
    // Blanks alone count as no group and get -1 like the empty one.
    QCOMPARE(groups.countingKey(groups.idOf(QStringLiteral("   "))), -1);
}

void TestGroupNames::ranksFoldCase()
{
    GroupNames groups;
    // b is numbered before A and a, so ranks that merely followed the numbers would fail below.
    const int b = groups.idOf(QStringLiteral("b"));
    const int upperA = groups.idOf(QStringLiteral("A"));
    const int a = groups.idOf(QStringLiteral("a"));
    const std::vector<int> rank = groups.ranks();
    QCOMPARE(rank.size(), size_t(4));
    QCOMPARE(rank[size_t(upperA)], rank[size_t(a)]);
    QVERIFY(rank[0] < rank[size_t(a)]); // the empty group's text sorts first
    QVERIFY(rank[size_t(a)] < rank[size_t(b)]);
}

void TestGroupNames::clearKeepsTheEmptyGroup()
{
    GroupNames groups;
    groups.idOf(QStringLiteral("x"));
    groups.clear();
    QCOMPARE(groups.size(), 1);
    QCOMPARE(groups.text(0), QString());
    QCOMPARE(groups.countingKeys(), 0);
    QCOMPARE(groups.idOf(QStringLiteral("y")), 1);
}

void TestGroupNames::aCopyOutlivesTheOriginal()
{
    // The look-up views the texts it was given: a copy must go on finding
    // them once the original and the caller's strings are gone.
    auto groups = std::make_unique<GroupNames>();
    // Joined at run time, so the text lies in memory that can be freed; a literal would outlive
    // every object here and hide a dangling view.
    QString shoes = QStringLiteral("shoes ") + QString::number(1);
    const int id = groups->idOf(shoes);
    groups->idOf(QStringView(u"hats"));
    GroupNames copy = *groups;
    groups->clear();
    groups.reset();
    shoes = QStringLiteral("changed");
    QCOMPARE(copy.idOf(QStringView(u"shoes 1")), id);
    QCOMPARE(copy.idOf(QStringLiteral("hats")), 2);
    QCOMPARE(copy.text(id), QStringLiteral("shoes 1"));
    // The copy goes on counting after shoes 1 and hats, untouched by the clear of the original.
    QCOMPARE(copy.idOf(QStringLiteral("new")), 3);
}

QTEST_GUILESS_MAIN(TestGroupNames)
#include "tst_groupnames.moc"
