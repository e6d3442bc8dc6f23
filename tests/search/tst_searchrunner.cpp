#include "fakes.h"
#include "search/searchhistory.h"
#include "search/searchrunner.h"

#include <QTemporaryDir>

#include <QTest>

class TestSearchRunner : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void opensEveryAddressInOrder();
    void phraseWarningComesFirst();
    void postTypeWarningWhenNothingOpened();
    void longPhraseWarnsBeforeOpening();
    void composesWithTheChosenForm();
    void searchAgainUsesTheRunsOwnForm();
    void listRunsAreCountedBeforeComposing();
};

void TestSearchRunner::opensEveryAddressInOrder()
{
    RecordingMessages messages;
    RecordingOpener opener;
    SearchRequest r;
    r.firstPhrase = QStringLiteral("free shipping");
    r.secondPhrase = QStringLiteral("gift ideas");
    r.ticked[0] = r.ticked[1] = true;
    runSearch(r, QDate(2024, 3, 15));
    QCOMPARE(opener.opened,
             (QStringList{"https://www.facebook.com/search/top/?q=free+shipping+gift+ideas",
                          "https://www.facebook.com/search/posts/?q=free+shipping+gift+ideas"}));
    QVERIFY(messages.shown.isEmpty());
}

void TestSearchRunner::phraseWarningComesFirst()
{
    RecordingMessages messages;
    RecordingOpener opener;
    SearchRequest r; // no phrase and no post type: only the phrase is reported
    r.firstPhrase = QStringLiteral("   ");
    runSearch(r, QDate(2024, 3, 15));
    QCOMPARE(messages.texts(), QStringList{"Enter a search phrase"});
    QCOMPARE(messages.shown[0].kind, MessageKind::Warning);
    QVERIFY(opener.opened.isEmpty());
}

void TestSearchRunner::postTypeWarningWhenNothingOpened()
{
    RecordingMessages messages;
    RecordingOpener opener;
    SearchRequest r;
    r.firstPhrase = QStringLiteral("x");
    r.period = PeriodChoice::LastMonth;
    runSearch(r, QDate(2024, 3, 15));
    QCOMPARE(messages.texts(), QStringList{"Select a post type to search"});
    QVERIFY(opener.opened.isEmpty());
}

void TestSearchRunner::longPhraseWarnsBeforeOpening()
{
    RecordingMessages messages;
    RecordingOpener opener;
    SearchRequest r;
    r.firstPhrase = QString(kMaxPhraseLength + 1, u'x');
    r.ticked.fill(true);
    runSearch(r, QDate(2024, 3, 15));
    QCOMPARE(messages.texts(), QStringList{"The search phrase is longer than 8192 characters"});
    QCOMPARE(messages.shown[0].kind, MessageKind::Warning);
    QVERIFY(opener.opened.isEmpty());
}

void TestSearchRunner::composesWithTheChosenForm()
{
    RecordingMessages messages;
    RecordingOpener opener;
    QTemporaryDir history;
    QVERIFY(history.isValid());
    SearchRunner runner;
    OpenOptions options;
    options.addressRules = QStringLiteral("current");
    runner.setOptions(options);
    const QString historyFile = history.filePath(QStringLiteral("history.jsonl"));
    runner.setHistoryFile(historyFile);
    SearchRequest r;
    r.firstPhrase = QStringLiteral("free shipping");
    r.ticked[1] = true;
    const QDateTime now(QDate(2024, 3, 15), QTime(12, 0));
    runner.run(r, now);
    QCOMPARE(opener.opened, QStringList{"https://www.facebook.com/search/posts?q=free%20shipping"});
    QVERIFY(messages.shown.isEmpty());
    const QList<HistoryEntry> runs = SearchHistory(historyFile).read().entries;
    QCOMPARE(runs.size(), 1);
    QCOMPARE(runs[0].record.rules, QStringLiteral("current"));

    // A filter the form has no way to write is refused, and nothing opens.
    r.filters.authorId = QStringLiteral("4");
    runner.run(r, now);
    QCOMPARE(opener.opened.size(), 1);
    QCOMPARE(messages.texts().size(), 1);
    QVERIFY2(messages.texts()[0].contains(QStringLiteral("\"current\"")) &&
                 messages.texts()[0].contains(QStringLiteral("Posts by 4")),
             qPrintable(messages.texts()[0]));

    // A form that is not there is named, and nothing opens.
    options.addressRules = QStringLiteral("mine");
    runner.setOptions(options);
    r.filters = {};
    runner.run(r, now);
    QCOMPARE(opener.opened.size(), 1);
    QCOMPARE(messages.texts().size(), 2);
    QVERIFY(messages.texts()[1].contains(QStringLiteral("\"mine\"")));
}

void TestSearchRunner::searchAgainUsesTheRunsOwnForm()
{
    RecordingMessages messages;
    RecordingOpener opener;
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    SearchRunner runner;
    runner.setRulesFolder(folder.path());
    SearchRequest r;
    r.firstPhrase = QStringLiteral("x");
    r.ticked[0] = true;
    const QDateTime now(QDate(2024, 3, 15), QTime(12, 0));
    // Options name classic, but the run was composed with current.
    runner.runAgain(recordOf(r, now, QStringLiteral("current")), now);
    QCOMPARE(opener.opened, QStringList{"https://www.facebook.com/search/top?q=x"});
    runner.runAgain(recordOf(r, now, QStringLiteral("gone")), now);
    QCOMPARE(opener.opened.size(), 1);
    QCOMPARE(messages.texts(),
             QStringList{"This search's address form \"gone\" is not there any more"});
}

void TestSearchRunner::listRunsAreCountedBeforeComposing()
{
    RecordingMessages messages;
    RecordingOpener opener;
    RecordingClipboard clipboard;
    SearchRunner runner;
    SearchRequest r;
    r.ticked[0] = true;
    r.period = PeriodChoice::Custom;
    r.dtStart = QDate(1900, 1, 1);
    r.dtEnd = QDate(2024, 3, 15);
    r.split = PeriodSplit::Days;
    // Three phrases of 45,000 days each: too many to copy or open, refused
    // before one address is made.
    const QStringList phrases{QStringLiteral("red shoes"), QStringLiteral("blue shoes"),
                              QStringLiteral("green shoes")};
    const QDate today(2024, 3, 15);
    const qint64 count = 3 * countSearchAddresses(r, today);
    QCOMPARE(runner.copyListAddresses(r, phrases, today), 0);
    QCOMPARE(clipboard.writes, 0);
    QCOMPARE(messages.texts(),
             QStringList{QStringLiteral("This list of 3 phrases makes %1 addresses, more than the "
                                        "100000 that can be copied at once")
                             .arg(count)});
    runner.runList(r, phrases, QDateTime(today, QTime(12, 0)));
    QVERIFY(opener.opened.isEmpty());
    QCOMPARE(messages.texts().size(), 2);
    QVERIFY(messages.texts()[1].startsWith(QStringLiteral("This list of 3 phrases opens")));

    // A phrase too long for an address is named, not left out.
    r.split = PeriodSplit::None;
    messages.shown.clear();
    QCOMPARE(runner.copyListAddresses(r, {QStringLiteral("x"), QString(9000, u'y')}, today), 0);
    QCOMPARE(messages.texts(), QStringList{"The search phrase is longer than 8192 characters"});
    QCOMPARE(clipboard.writes, 0);
}

QTEST_GUILESS_MAIN(TestSearchRunner)
#include "tst_searchrunner.moc"
