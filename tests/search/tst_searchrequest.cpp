#include "search/searchrequest.h"

#include <QTest>

Q_DECLARE_METATYPE(PeriodChoice)

namespace {

// The filter of "This month" on 15 March 2024, character for character.
const QString kMarch2024Filter = QStringLiteral(
    R"({"rp_creation_time":"{\"name\":\"creation_time\",\"args\":\"{\\\"start_year\\\":\\\"2024\\\",\\\"start_month\\\":\\\"2024-3\\\",\\\"end_year\\\":\\\"2024\\\",\\\"end_month\\\":\\\"2024-3\\\",\\\"start_day\\\":\\\"2024-3-1\\\",\\\"end_day\\\":\\\"2024-3-31\\\"}\"}"})");

const QString kMarch2024TopAddress = QStringLiteral(
    "https://www.facebook.com/search/top/?q=free+shipping&epa=FILTERS&filters="
    "eyJycF9jcmVhdGlvbl90aW1lIjoie1wibmFtZVwiOlwiY3JlYXRpb25fdGltZVwiLFwiYXJnc1wiOlwie1xcXCJzdGFydF"
    "95ZWFyXFxcIjpcXFwiMjAyNFxcXCIsXFxcInN0YXJ0X21vbnRoXFxcIjpcXFwiMjAyNC0zXFxcIixcXFwiZW5kX3llYXJc"
    "XFwiOlxcXCIyMDI0XFxcIixcXFwiZW5kX21vbnRoXFxcIjpcXFwiMjAyNC0zXFxcIixcXFwic3RhcnRfZGF5XFxcIjpcXF"
    "wiMjAyNC0zLTFcXFwiLFxcXCJlbmRfZGF5XFxcIjpcXFwiMjAyNC0zLTMxXFxcIn1cIn0ifQ");

// Ticks the first post type, top, so that one address comes out. Both dates are set whatever the
// period is; they matter for the custom period alone.
SearchRequest request(const QString& first, const QString& second = {},
                      PeriodChoice period = PeriodChoice::Anytime)
{
    SearchRequest r;
    r.firstPhrase = first;
    r.secondPhrase = second;
    r.ticked[0] = true;
    r.period = period;
    r.dtStart = r.dtEnd = QDate(2019, 9, 11);
    return r;
}

// Takes the text between "/?q=" and "&epa=", where 4 is the length of the first marker. An address
// without a date filter has no "&epa=", and the length of -1 then makes mid run to the end.
QString queryOf(const QString& address)
{
    const qsizetype q = address.indexOf(QStringLiteral("/?q="));
    const qsizetype epa = address.indexOf(QStringLiteral("&epa="));
    return address.mid(q + 4, epa < 0 ? -1 : epa - q - 4);
}

} // namespace

class TestSearchRequest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void workedExample();
    void resolvePeriod_data();
    void resolvePeriod();
    void anytimeHasNoFilter();
    void customTakesDatesUnchecked();
    void phrase_data();
    void phrase();
    void bothPhrasesEmpty_data();
    void bothPhrasesEmpty();
    void postTypesInTableOrder();
    void noPostTypeGivesNoAddress();
    void phraseLength_data();
    void phraseLength();
};

void TestSearchRequest::workedExample()
{
    const auto period = ResolvePeriod(PeriodChoice::ThisMonth, QDate(2024, 3, 15), {}, {});
    QVERIFY(period);
    // Months and days are plain numbers without a leading zero: March is 3, not 03.
    QCOMPARE(*period, (PeriodTexts{"2024", "3", "1", "2024", "3", "31"}));
    const QString filter = BuildDateFilter(period->startYear, period->startMonth, period->startDay,
                                           period->endYear, period->endMonth, period->endDay);
    // The length is checked first because a wrong number is easier to read in a failure than two
    // long texts full of backslashes.
    QCOMPARE(filter.size(), 265);
    QCOMPARE(filter, kMarch2024Filter);

    const SearchAddresses result = ComposeSearchAddresses(
        request(QStringLiteral("free shipping"), {}, PeriodChoice::ThisMonth), QDate(2024, 3, 15));
    QVERIFY(!result.phraseMissing);
    QCOMPARE(result.addresses, QStringList{kMarch2024TopAddress});
    const QString s = result.addresses[0].section(QStringLiteral("&filters="), 1);
    // 265 bytes are 88 groups of three and one byte over. Base64 makes 89 * 4 = 356 characters of
    // that, the last two being "=", and the address leaves those off, so 354 remain.
    QCOMPARE(s.size(), 354);
    // The two padding signs are put back so that the text can be compared with Qt's own encoding
    // of the filter.
    QCOMPARE(s + QStringLiteral("=="), QString::fromLatin1(kMarch2024Filter.toLatin1().toBase64()));
}

void TestSearchRequest::resolvePeriod_data()
{
    QTest::addColumn<PeriodChoice>("choice");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QStringList>("expected");
    // This month runs to the end of the month and not to today: on 15 February 2024 it ends on the
    // 29th.
    QTest::newRow("this month, leap February") << PeriodChoice::ThisMonth << QDate(2024, 2, 15)
                                               << QStringList{"2024", "2", "1", "2024", "2", "29"};
    QTest::newRow("this month, common February")
        << PeriodChoice::ThisMonth << QDate(2023, 2, 15)
        << QStringList{"2023", "2", "1", "2023", "2", "28"};
    // January has no month before it in its own year, so the year has to go down with it: 2025-1
    // becomes 2024-12.
    QTest::newRow("last month across the year")
        << PeriodChoice::LastMonth << QDate(2025, 1, 10)
        << QStringList{"2024", "12", "1", "2024", "12", "31"};
    QTest::newRow("last month, January") << PeriodChoice::LastMonth << QDate(2025, 2, 15)
                                         << QStringList{"2025", "1", "1", "2025", "1", "31"};
    // February has no 31st day. Going back from 31 March must give February itself, and not slip
    // into March again.
    QTest::newRow("last month from a longer month")
        << PeriodChoice::LastMonth << QDate(2024, 3, 31)
        << QStringList{"2024", "2", "1", "2024", "2", "29"};
    // 29 February 2023 does not exist, so the result may depend on the year of today but not on
    // its day.
    QTest::newRow("last year on 29 February") << PeriodChoice::LastYear << QDate(2024, 2, 29)
                                              << QStringList{"2023", "1", "1", "2023", "12", "31"};
    QTest::newRow("this year on 1 January") << PeriodChoice::ThisYear << QDate(2024, 1, 1)
                                            << QStringList{"2024", "1", "1", "2024", "1", "1"};
    // Unlike this month, this year stops at today: 7 October, not 31 December.
    QTest::newRow("this year runs to today") << PeriodChoice::ThisYear << QDate(2024, 10, 7)
                                             << QStringList{"2024", "1", "1", "2024", "10", "7"};
}

void TestSearchRequest::resolvePeriod()
{
    QFETCH(PeriodChoice, choice);
    QFETCH(QDate, today);
    QFETCH(QStringList, expected);
    // The two custom dates are passed as invalid dates, which shows that these periods do not need
    // them.
    const auto p = ResolvePeriod(choice, today, {}, {});
    QVERIFY(p);
    QCOMPARE(
        (QStringList{p->startYear, p->startMonth, p->startDay, p->endYear, p->endMonth, p->endDay}),
        expected);
}

void TestSearchRequest::anytimeHasNoFilter()
{
    // No value means no date filter at all, and the address below then ends right after the
    // phrase.
    QVERIFY(!ResolvePeriod(PeriodChoice::Anytime, QDate(2024, 3, 15), {}, {}));
    const auto result =
        ComposeSearchAddresses(request(QStringLiteral("free shipping")), QDate(2024, 3, 15));
    QCOMPARE(result.addresses, QStringList{"https://www.facebook.com/search/top/?q=free+shipping"});
}

void TestSearchRequest::customTakesDatesUnchecked()
{
    // The start, 20 May, is after the end, 3 May. Both go into the filter as given, with no swap
    // and no error.
    const auto p = ResolvePeriod(PeriodChoice::Custom, QDate(2024, 3, 15), QDate(2024, 5, 20),
                                 QDate(2024, 5, 3));
    QVERIFY(p);
    const QString filter = BuildDateFilter(p->startYear, p->startMonth, p->startDay, p->endYear,
                                           p->endMonth, p->endDay);
    QVERIFY(filter.contains(QStringLiteral(R"(\\\"start_day\\\":\\\"2024-5-20\\\")")));
    QVERIFY(filter.contains(QStringLiteral(R"(\\\"end_day\\\":\\\"2024-5-3\\\")")));

    // Untouched date edits cover 11 September 2019 only.
    const auto untouched = ComposeSearchAddresses(
        request(QStringLiteral("x"), {}, PeriodChoice::Custom), QDate(2024, 3, 15));
    const QString s = untouched.addresses.at(0).section(QStringLiteral("&filters="), 1);
    // fromBase64 accepts text without its padding, so the part cut from the address can be decoded
    // as it is.
    const QString decoded = QString::fromLatin1(QByteArray::fromBase64(s.toLatin1()));
    QVERIFY(decoded.contains(QStringLiteral(R"(start_day\\\":\\\"2019-9-11\\\")")));
    QVERIFY(decoded.contains(QStringLiteral(R"(end_day\\\":\\\"2019-9-11\\\")")));
}

void TestSearchRequest::phrase_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("kw");
    // Blanks at the outer ends go, one space joins the two phrases, and each space becomes a plus
    // sign.
    QTest::newRow("both phrases") << " free shipping "
                                  << "gift ideas"
                                  << "free+shipping+gift+ideas";
    // With an empty first phrase there must be no joining space, or the result would start with a
    // plus sign.
    QTest::newRow("second only") << ""
                                 << "gift ideas"
                                 << "gift+ideas";
    QTest::newRow("runs of spaces kept") << " free   shipping "
                                         << ""
                                         << "free+++shipping";
    // A bare ampersand would end the q parameter, and the search would be for H alone.
    QTest::newRow("ampersand") << "H&M sale"
                               << ""
                               << "H%26M+sale";
    // In the query a plus sign stands for a space, so a real one has to be written as %2B.
    QTest::newRow("plus") << "C++"
                          << ""
                          << "C%2B%2B";
    // A bare hash would start the fragment, which browsers do not send to the server.
    QTest::newRow("hash") << "#tag news"
                          << ""
                          << "%23tag+news";
    // A bare percent sign would be taken as the start of an escape.
    QTest::newRow("percent") << "100%"
                             << ""
                             << "100%25";
    // Control characters are dropped at the ends but kept inside a phrase, here as %09 for the
    // tab.
    QTest::newRow("control character inside") << "a\tb"
                                              << ""
                                              << "a%09b";
    QTest::newRow("letters outside ASCII as typed")
        << QStringLiteral("café été") << "" << QStringLiteral("café+été");
    // Slash, question mark and equals sign stay as typed, since they do not end a parameter value
    // in a query.
    QTest::newRow("website") << "shop.example.com/path?x=1"
                             << ""
                             << "shop.example.com/path?x=1";
}

void TestSearchRequest::phrase()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, kw);
    const auto result = ComposeSearchAddresses(request(first, second), QDate(2024, 3, 15));
    QCOMPARE(result.addresses.size(), 1);
    QCOMPARE(queryOf(result.addresses[0]), kw);
}

void TestSearchRequest::bothPhrasesEmpty_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("empty") << ""
                           << "";
    // A phrase of blanks, tabs and line breaks counts as empty, the same as one with nothing in
    // it.
    QTest::newRow("blanks and controls") << "   "
                                         << "\t\r\n";
}

void TestSearchRequest::bothPhrasesEmpty()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    SearchRequest r = request(first, second, PeriodChoice::ThisMonth);
    // Neither a phrase nor a post type is given here, and the missing phrase is still what gets
    // reported.
    r.ticked.fill(false);
    const auto result = ComposeSearchAddresses(r, QDate(2024, 3, 15));
    QVERIFY(result.phraseMissing);
    QVERIFY(result.addresses.isEmpty());
}

void TestSearchRequest::postTypesInTableOrder()
{
    // A period with dates is used so that each of the addresses has to carry the filter part as
    // well.
    SearchRequest r = request(QStringLiteral("x"), {}, PeriodChoice::LastYear);
    r.ticked.fill(true);
    const auto result = ComposeSearchAddresses(r, QDate(2024, 3, 15));
    // This order is also the order of the indexes in ticked and of the addresses opened, so a new
    // type placed in the middle would shift the ones after it.
    const QStringList values{"top",   "posts",  "people", "photos",
                             "pages", "places", "videos", "events"};
    QCOMPARE(result.addresses.size(), values.size());
    for (int i = 0; i < values.size(); ++i) {
        QVERIFY(result.addresses[i].startsWith(
            QStringLiteral("https://www.facebook.com/search/%1/?q=x&epa=FILTERS&filters=")
                .arg(values[i])));
    }
    QCOMPARE(postTypes()[7].caption, QStringLiteral("Events"));
}

void TestSearchRequest::noPostTypeGivesNoAddress()
{
    SearchRequest r = request(QStringLiteral("x"));
    r.ticked.fill(false);
    const auto result = ComposeSearchAddresses(r, QDate(2024, 3, 15));
    // The list is empty here as well, so phraseMissing is what lets a caller tell a missing phrase
    // from a missing post type.
    QVERIFY(!result.phraseMissing);
    QVERIFY(result.addresses.isEmpty());
}

void TestSearchRequest::phraseLength_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("composed");
    // Characters whose encodings are longest: the euro sign is nine
    // characters percent-encoded, a C1 control six in the classic form.
    const QString euros(kMaxPhraseLength, QChar(0x20AC));
    const QString controls(kMaxPhraseLength, QChar(0x80));
    QTest::newRow("at the limit, percent-encoded longest") << euros << QString() << true;
    QTest::newRow("at the limit, C1 controls") << controls << QString() << true;
    QTest::newRow("one over") << euros + u'x' << QString() << false;
    QTest::newRow("blanks around do not count")
        << QStringLiteral("   ") + euros + QStringLiteral("\t ") << QStringLiteral("  ") << true;
    QTest::newRow("both phrases and their blank at the limit")
        << euros.left(4000) << euros.left(kMaxPhraseLength - 4001) << true;
    QTest::newRow("both phrases and their blank one over")
        << euros.left(4000) << euros.left(kMaxPhraseLength - 4000) << false;
    QTest::newRow("second phrase alone over") << QString() << euros + u'x' << false;
}

void TestSearchRequest::phraseLength()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, composed);
    SearchRequest r = request(first, second, PeriodChoice::Custom);
    r.ticked.fill(true);
    r.filters.authorId = QStringLiteral("100000000000001");
    r.filters.newestFirst = true;
    r.filters.locationId = QStringLiteral("100000000000002");
    AddressRules percent = classicRules();
    percent.phrase = PhraseEncoding::Percent;
    for (const AddressRules& rules : {classicRules(), percent}) {
        const ComposedSearch result = composeSearch(r, QDate(2024, 3, 15), rules);
        if (!composed) {
            QCOMPARE(result.check.phraseTooLong,
                     QStringLiteral("The search phrase is longer than 8192 characters"));
            QCOMPARE(result.check.message(), result.check.phraseTooLong);
            QVERIFY(result.addresses.isEmpty());
            continue;
        }
        QVERIFY2(result.check.ok(), qPrintable(result.check.message()));
        QCOMPARE(result.addresses.size(), kPostTypeCount);
        // Linux takes at most 128 KiB in one argument of the browser's command.
        for (const SearchAddress& address : result.addresses)
            QVERIFY2(address.text.toUtf8().size() < 128 * 1024,
                     qPrintable(QString::number(address.text.toUtf8().size())));
    }
}

QTEST_GUILESS_MAIN(TestSearchRequest)
#include "tst_searchrequest.moc"
