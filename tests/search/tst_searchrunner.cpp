/*
 * Checks that RunSearch opens the composed addresses in order, or shows one warning and opens
 * nothing when the phrase or the post type is missing.
 */
#include "fakes.h"
#include "search/searchrunner.h"

#include <QTest>

class TestSearchRunner : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void opensEveryAddressInOrder();
    void phraseWarningComesFirst();
    void postTypeWarningWhenNothingOpened();
};

void TestSearchRunner::opensEveryAddressInOrder()
{
    // RunSearch is handed neither of these objects, so both have to exist before it is called.
    RecordingMessages messages;
    RecordingOpener opener;
    SearchRequest r;
    r.firstPhrase = QStringLiteral("free shipping");
    r.secondPhrase = QStringLiteral("gift ideas");
    // Two ticked types give two addresses. The period is left at its default, and the expected
    // addresses carry no date filter.
    r.ticked[0] = r.ticked[1] = true;
    RunSearch(r, QDate(2024, 3, 15));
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
    // Three blanks count as no phrase.
    r.firstPhrase = QStringLiteral("   ");
    RunSearch(r, QDate(2024, 3, 15));
    // Comparing the whole list also proves that no second warning about the post type follows.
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
    // A valid phrase and period are not enough: with nothing ticked there is no address to put
    // them in.
    r.period = PeriodChoice::LastMonth;
    RunSearch(r, QDate(2024, 3, 15));
    QCOMPARE(messages.texts(), QStringList{"Select a post type to search"});
    QVERIFY(opener.opened.isEmpty());
}

QTEST_GUILESS_MAIN(TestSearchRunner)
#include "tst_searchrunner.moc"
