/*
 * Tests the way a published bundle of address rule sets is taken in: parsed as a whole, compared
 * with the sets at hand, described for a question to the user and written into a folder. Most
 * inputs are made from the built-in sets by changing a field or two of their JSON, so an expected
 * problem comes from that change. A bundle with one bad set yields a problem and no sets at all; a
 * good one flows from parseRuleBundle() through ruleSetChanges() to writeRuleSets().
 */
#include "common/fileerror.h"
#include "search/addressrulebook.h"
#include "search/addressrules.h"
#include "search/rulebundle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

namespace {

QJsonObject builtInSet(const QString& name)
{
    return QJsonDocument::fromJson(builtInRuleFile(name)).object();
}

// Takes the object by value, so the caller's set keeps its own name.
QJsonObject renamed(QJsonObject set, const QString& name)
{
    set[QStringLiteral("name")] = name;
    return set;
}

QByteArray bundleOf(const QJsonArray& sets)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("format"), 1}, {QStringLiteral("sets"), sets}})
        .toJson();
}

} // namespace

class TestRuleBundle : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void accepted();
    void refused_data();
    void refused();
    void changesWithSamples();
    void writtenForTheUserAlone();
    void folderThatCannotBeMade();
};

void TestRuleBundle::accepted()
{
    const QJsonObject mine = renamed(builtInSet(QStringLiteral("current")), QStringLiteral("mine"));
    const RuleBundle bundle =
        parseRuleBundle(bundleOf({builtInSet(QStringLiteral("classic")), mine}));
    QCOMPARE(bundle.problem, QString());
    QCOMPARE(bundle.sets.size(), 2);
    QCOMPARE(bundle.sets[0].rules, classicRules());
    QCOMPARE(bundle.sets[1].rules.name, QStringLiteral("mine"));
    // Each set's file reads back as the same set.
    QCOMPARE(parseAddressRules(bundle.sets[1].file).rules, bundle.sets[1].rules);
}

void TestRuleBundle::refused_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("problem");

    const QJsonObject classic = builtInSet(QStringLiteral("classic"));
    QJsonObject badPath = renamed(builtInSet(QStringLiteral("current")), QStringLiteral("mine"));
    // Values taken from a QJsonObject are copies, so the changed paths have to be put back into
    // the set.
    QJsonObject paths = badPath[QStringLiteral("paths")].toObject();
    paths[QStringLiteral("posts")] = 7;
    badPath[QStringLiteral("paths")] = paths;
    QJsonObject huge = renamed(classic, QStringLiteral("huge"));
    // The description alone fills the limit, and the other fields push the file past it.
    huge[QStringLiteral("description")] = QString(kMaxRuleFileSize, u'x');
    QJsonObject badName = classic;
    // As a file name this would lead out of the rules folder.
    badName[QStringLiteral("name")] = QStringLiteral("../up");

    QTest::newRow("not JSON") << QByteArray("{\"format\":1,") << "not JSON";
    QTest::newRow("a list") << QByteArray("[]") << "not a JSON object";
    QTest::newRow("another format")
        << QByteArray("{\"format\":2,\"sets\":[]}") << "format: must be 1";
    QTest::newRow("a member of its own")
        << QByteArray("{\"format\":1,\"sets\":[],\"extra\":0}") << "extra: not a field";
    QTest::newRow("no sets") << bundleOf({}) << "sets: must be a list of 1 to 100 rule sets";
    // Sets are counted from 0, so the second one is sets[1]; no name follows because a number has
    // none.
    QTest::newRow("a set that is no object") << bundleOf({classic, 3}) << "sets[1]: must be";
    QTest::newRow("a bad field") << bundleOf({classic, badPath})
                                 << "sets[1] (\"mine\"): paths.posts: ";
    QTest::newRow("a name that is no file name")
        << bundleOf({badName}) << "sets[0] (\"../up\"): name: ";
    QTest::newRow("a set too large for its file")
        << bundleOf({classic, huge}) << "sets[1] (\"huge\"): larger than 262144 bytes";
    QTest::newRow("one name twice")
        << bundleOf({classic, classic}) << "sets[1] (\"classic\"): name: a set of this name";
    // Blanks are not JSON either, so this message shows that the size is checked before the
    // parsing.
    QTest::newRow("the whole too large")
        << QByteArray(kMaxRuleBundleSize + 1, ' ') << "larger than 4194304 bytes";
}

void TestRuleBundle::refused()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, problem);
    const RuleBundle bundle = parseRuleBundle(json);
    // Expected texts are only the start of the message, hence startsWith(); the whole message is
    // printed on failure.
    QVERIFY2(bundle.problem.startsWith(problem), qPrintable(bundle.problem));
    QVERIFY(bundle.sets.isEmpty());
}

void TestRuleBundle::changesWithSamples()
{
    // Published: classic as it is, current on another host, and a new set.
    QJsonObject moved = builtInSet(QStringLiteral("current"));
    moved[QStringLiteral("host")] = QStringLiteral("m.facebook.com");
    const QJsonObject fresh =
        renamed(builtInSet(QStringLiteral("classic")), QStringLiteral("fresh"));
    const RuleBundle bundle =
        parseRuleBundle(bundleOf({builtInSet(QStringLiteral("classic")), moved, fresh}));
    QCOMPARE(bundle.problem, QString());

    // A default-constructed book still knows the built-in sets: "current" counts as changed and
    // not as added. The unchanged "classic" is left out, which makes two changes of three sets.
    const QList<RuleSetChange> changes = ruleSetChanges(AddressRuleBook(), bundle);
    QCOMPARE(changes.size(), 2);
    QCOMPARE(changes[0].name, QStringLiteral("current"));
    QVERIFY(!changes[0].added);
    QVERIFY(changes[0].oldSample.startsWith(u"https://www.facebook.com/search/posts"));
    QCOMPARE(
        changes[0].newSample,
        QString(changes[0].oldSample).replace(QStringLiteral("//www."), QStringLiteral("//m.")));
    QVERIFY(changes[0].oldSample.contains(u"free"));
    QCOMPARE(changes[1].name, QStringLiteral("fresh"));
    QVERIFY(changes[1].added);
    QCOMPARE(changes[1].newSample, ruleSample(classicRules()));

    const QString question = describeRuleSetChanges(changes, QStringLiteral("/x/address-rules"));
    QVERIFY(question.contains("now: " + changes[0].oldSample + "\nnew: " + changes[0].newSample));
    QVERIFY(question.contains("\"fresh\", new:\n" + changes[1].newSample));
}

void TestRuleBundle::writtenForTheUserAlone()
{
    QTemporaryDir dir;
    // Does not exist yet, so writeRuleSets() has to create it and its permissions are that
    // function's doing.
    const QString folder = dir.filePath(QStringLiteral("address-rules"));
    const RuleBundle bundle = parseRuleBundle(
        bundleOf({renamed(builtInSet(QStringLiteral("classic")), QStringLiteral("fresh"))}));
    writeRuleSets(folder, ruleSetChanges(AddressRuleBook(), bundle));
    // The group's and others' bits.
    const QFileDevice::Permissions groupAndOthers(0x0077);
    QCOMPARE(QFile::permissions(folder) & groupAndOthers, QFileDevice::Permissions());
    // A folder without the owner's execute bit could not be entered, so the file in it would be
    // out of reach.
    QVERIFY(QFile::permissions(folder) & QFileDevice::ExeOwner);
    const QString file = folder + QStringLiteral("/fresh.json");
    QCOMPARE(QFile::permissions(file) & groupAndOthers, QFileDevice::Permissions());
    const AddressRuleBook book = AddressRuleBook::load(folder);
    // Must stand before the next line, which dereferences what find() gives.
    QVERIFY(book.find(QStringLiteral("fresh")));
    // The paths are compared and not the whole set, whose name differs from "classic".
    QCOMPARE(book.find(QStringLiteral("fresh"))->paths, classicRules().paths);
}

void TestRuleBundle::folderThatCannotBeMade()
{
    // A file where the folder would go: root may write anywhere, so the
    // failure comes from the file system's shape, not from permissions.
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("blocked")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString folder = blocker.fileName() + QStringLiteral("/address-rules");
    const RuleBundle bundle = parseRuleBundle(bundleOf({builtInSet(QStringLiteral("current"))}));
    // Built by hand, since the test needs only a name and a valid file text to reach the writing.
    RuleSetChange change;
    change.name = QStringLiteral("current");
    change.file = bundle.sets[0].file;
    QVERIFY_THROWS_EXCEPTION(FileError, writeRuleSets(folder, {change}));
    QVERIFY(!QFileInfo::exists(folder));
}

QTEST_MAIN(TestRuleBundle)
#include "tst_rulebundle.moc"
