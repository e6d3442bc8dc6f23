/*
 * Checks that a search turned into one line of JSON comes back as the same record and leads to the
 * same addresses. Requests built by requestOf() pass through recordOf(), recordToJson() and
 * recordFromJson(), and the result is compared with what ComposeSearchAddresses() gives for the
 * original request. Further cases pin the exact bytes written, the lines that must be refused, and
 * the texts shown for post types and period. The current time is passed in as a fixed value, so
 * periods such as "this month" always resolve to the same dates.
 */
#include "search/searchrecord.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

// Lets these types travel through test columns, which store their values as QVariant. The macro
// has to stand outside any namespace and before the first use.
Q_DECLARE_METATYPE(PeriodChoice)
Q_DECLARE_METATYPE(SearchRequest)
Q_DECLARE_METATYPE(PeriodSplit)

namespace {

// One bit for each post type, all set: a count of 8 would give 255.
constexpr int kAllTypes = (1 << kPostTypeCount) - 1;

// Bit i of types ticks post type i, so 0b101 ticks the types at index 0 and 2. Dates left out are
// null, which suits the periods that do not use them.
SearchRequest requestOf(const QString& first, const QString& second, int types, PeriodChoice period,
                        QDate start = {}, QDate end = {})
{
    SearchRequest r;
    r.firstPhrase = first;
    r.secondPhrase = second;
    for (int i = 0; i < kPostTypeCount; ++i)
        r.ticked[i] = (types >> i) & 1;
    r.period = period;
    r.dtStart = start;
    r.dtEnd = end;
    return r;
}

QDateTime at(QDate date, QTime time, int offsetMinutes)
{
    return QDateTime(date, time, Qt::OffsetFromUTC, offsetMinutes * 60);
}

// The 250 milliseconds put a fraction into the input; the round trip below compares times in whole
// seconds.
const QDateTime kEvening = at(QDate(2026, 12, 13), QTime(19, 30, 5, 250), 60);

// A record as this version writes it, for the reading cases below.
const QByteArray kLine =
    R"({"format":1,"time":"2026-12-13T19:30:05+01:00","today":"2026-12-13","phrase":"red boots",)"
    R"("second":"","types":["top","posts"],"period":"this-month","from":"2026-12-01","to":"2026-12-31"})";

// Must stay in step with kLine: one test expects exactly those bytes from this record, and the
// reading cases expect this record from those bytes.
SearchRecord lineRecord()
{
    return recordOf(requestOf(QStringLiteral("red boots"), {}, 0b11, PeriodChoice::ThisMonth),
                    at(QDate(2026, 12, 13), QTime(19, 30, 5), 60));
}

} // namespace

class TestSearchRecord : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsBackToTheSameAddresses_data();
    void readsBackToTheSameAddresses();
    void writesTheFieldsAPersonReads();
    void filtersAndSplitsReadBack_data();
    void filtersAndSplitsReadBack();
    void writesFiltersAndSplit();
    void writesTheAddressForm();
    void reading_data();
    void reading();
    void everyTornLineIsUnreadable();
    void texts_data();
    void texts();
};

void TestSearchRecord::readsBackToTheSameAddresses_data()
{
    QTest::addColumn<SearchRequest>("request");
    QTest::addColumn<QDateTime>("now");
    const QString boots = QStringLiteral("red boots");
    const QString shoes = QStringLiteral("blue shoes");
    const QDate d1(2019, 9, 11);
    const QDate d2(2020, 2, 29);
    const auto row = [](const char* name, const SearchRequest& r, const QDateTime& now) {
        QTest::newRow(name) << r << now;
    };
    row("anytime, every post type", requestOf(boots, shoes, kAllTypes, PeriodChoice::Anytime),
        kEvening);
    row("this month on its last day", requestOf(boots, {}, 0b101, PeriodChoice::ThisMonth),
        at(QDate(2024, 2, 29), QTime(23, 59, 59), 0));
    row("this year", requestOf(boots, {}, 0b10, PeriodChoice::ThisYear), kEvening);
    // The month before January lies in another year: seen from 31 January 2025, it is December
    // 2024, which also has to be taken from the local date at -05:00.
    row("last month in January", requestOf(boots, {}, 0b1000, PeriodChoice::LastMonth),
        at(QDate(2025, 1, 31), QTime(0, 0), -300));
    row("last year", requestOf(boots, {}, 0b10000000, PeriodChoice::LastYear), kEvening);
    row("custom dates", requestOf(boots, shoes, 0b11, PeriodChoice::Custom, d1, d2), kEvening);
    row("custom dates the wrong way round", requestOf(boots, {}, 0b1, PeriodChoice::Custom, d2, d1),
        kEvening);
    row("dates kept by another period are not used",
        requestOf(boots, {}, 0b1, PeriodChoice::LastYear, d1, d2), kEvening);
    row("second phrase only", requestOf({}, shoes, 0b1, PeriodChoice::Anytime), kEvening);
    row("quotes and backslashes",
        requestOf(QStringLiteral(R"(say "hi" \ there \\ \")"), QStringLiteral(R"(\u0041 "")"),
                  kAllTypes, PeriodChoice::ThisMonth),
        kEvening);
    row("line breaks, tabs and other controls",
        requestOf(QStringLiteral("one\ntwo\r\nthree\tfour"), QStringLiteral("\x01\x1f\x7f end"),
                  0b11, PeriodChoice::Anytime),
        kEvening);
    // Covers letters of two, three and four bytes in UTF-8. The ligature must stay one character
    // and not be normalised to "fi".
    row("non-Latin letters",
        requestOf(QStringLiteral("Привет, мир"), QStringLiteral("東京 😀 ﬁ"), 0b110,
                  PeriodChoice::LastMonth),
        at(QDate(2026, 3, 31), QTime(8, 15), 330));
    // Half of a surrogate pair has no valid UTF-8 form, so writing it out directly would lose it,
    // yet the phrase must come back unchanged.
    row("a lone surrogate",
        requestOf(QString(QChar(0xD83D)) + QStringLiteral("x"), {}, 0b1, PeriodChoice::Anytime),
        kEvening);
    row("a phrase that looks like a record",
        requestOf(QString::fromLatin1(kLine), QStringLiteral("}{,:[]"), 0b1, PeriodChoice::Anytime),
        kEvening);
    row("blanks around the phrases",
        requestOf(QStringLiteral("  padded  "), QStringLiteral(" "), 0b1, PeriodChoice::Anytime),
        kEvening);
    row("far behind UTC", requestOf(boots, {}, 0b1, PeriodChoice::ThisYear),
        at(QDate(2026, 1, 1), QTime(0, 0, 1), -12 * 60));
    row("far ahead of UTC", requestOf(boots, {}, 0b1, PeriodChoice::ThisYear),
        at(QDate(2026, 12, 31), QTime(23, 59, 59), 14 * 60));
}

void TestSearchRecord::readsBackToTheSameAddresses()
{
    QFETCH(SearchRequest, request);
    QFETCH(QDateTime, now);
    // The yardstick: the addresses composed straight from the request, with no record involved.
    // The date is the local one at the offset of now.
    const QStringList opened = ComposeSearchAddresses(request, now.date()).addresses;
    // With no addresses at all, the last comparison could pass without proving anything.
    QVERIFY(!opened.isEmpty());

    const SearchRecord record = recordOf(request, now);
    const QByteArray line = recordToJson(record);
    QVERIFY2(!line.contains('\n') && !line.contains('\r'), line.constData());
    QJsonParseError error{};
    // Qt's own parser serves as a second opinion, so a writer and reader that share the same
    // mistake do not pass.
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
    QVERIFY(document.isObject());
    QCOMPARE(document.object().value(QStringLiteral("format")).toInt(), 1);

    const std::optional<SearchRecord> back = recordFromJson(line);
    QVERIFY2(back.has_value(), line.constData());
    QVERIFY(*back == record);
    QCOMPARE(back->request.firstPhrase, request.firstPhrase);
    QCOMPARE(back->request.secondPhrase, request.secondPhrase);
    // Compared separately because QDateTime's equality looks at the instant alone: 19:30 at +01:00
    // equals 18:30 at +00:00.
    QCOMPARE(back->time.offsetFromUtc(), now.offsetFromUtc());
    QCOMPARE(back->time.toSecsSinceEpoch(), now.toSecsSinceEpoch());
    QCOMPARE(addressesOf(*back), opened);
}

void TestSearchRecord::writesTheFieldsAPersonReads()
{
    QCOMPARE(recordToJson(lineRecord()), kLine);
    // A custom period writes its dates twice: start and end as asked for, from and to as resolved.
    // kLine, with its named period, has only from and to.
    const SearchRecord custom =
        recordOf(requestOf(QStringLiteral("x"), {}, 0b1, PeriodChoice::Custom, QDate(2019, 9, 11),
                           QDate(2020, 2, 29)),
                 at(QDate(2026, 1, 2), QTime(3, 4, 5), -330));
    QCOMPARE(recordToJson(custom),
             QByteArray(R"({"format":1,"time":"2026-01-02T03:04:05-05:30","today":"2026-01-02",)"
                        R"("phrase":"x","second":"","types":["top"],"period":"custom",)"
                        R"("start":"2019-09-11","end":"2020-02-29",)"
                        R"("from":"2019-09-11","to":"2020-02-29"})"));
}

void TestSearchRecord::filtersAndSplitsReadBack_data()
{
    QTest::addColumn<SearchRequest>("request");
    const QString boots = QStringLiteral("red boots");
    const auto row = [](const char* name, SearchRequest r, const SearchFilters& filters,
                        PeriodSplit split) {
        r.filters = filters;
        r.split = split;
        QTest::newRow(name) << r;
    };
    // Sets the filters together, except publicOnly, which has a row of its own below.
    SearchFilters every;
    every.authorId = QStringLiteral("100012345678");
    every.groupId = QStringLiteral("2");
    every.locationId = QStringLiteral("3");
    every.newestFirst = true;
    every.cityId = QStringLiteral("4");
    every.employerId = QStringLiteral("5");
    every.schoolId = QStringLiteral("6");
    every.friendsOfId = QStringLiteral("7");
    every.verifiedOnly = true;
    every.categoryId = QStringLiteral("8");
    every.videoSource = VideoSource::Episodes;
    // Twenty nines exceed the largest unsigned 64-bit number, 18446744073709551615, so an id has
    // to be kept as text throughout.
    every.eventsLocationId = QStringLiteral("99999999999999999999");
    SearchFilters publicOnly;
    publicOnly.publicOnly = true;
    SearchFilters live;
    live.videoSource = VideoSource::Live;
    SearchFilters feed;
    feed.videoSource = VideoSource::Feed;

    row("every filter, anytime", requestOf(boots, {}, kAllTypes, PeriodChoice::Anytime), every,
        PeriodSplit::None);
    row("public posts only, this month", requestOf(boots, {}, 0b11, PeriodChoice::ThisMonth),
        publicOnly, PeriodSplit::None);
    row("live videos by week", requestOf(boots, {}, kAllTypes, PeriodChoice::LastMonth), live,
        PeriodSplit::Weeks);
    // Five days, from 27 February to 2 March, across the leap day of 2024.
    row("split by day without filters",
        requestOf(boots, {}, 0b101, PeriodChoice::Custom, QDate(2024, 2, 27), QDate(2024, 3, 2)),
        {}, PeriodSplit::Days);
    row("every filter by month", requestOf(boots, {}, kAllTypes, PeriodChoice::ThisYear), every,
        PeriodSplit::Months);
    // Only the first post type is ticked, yet the chosen video source must still be stored and
    // read back.
    row("feed videos, not ticked", requestOf(boots, {}, 0b1, PeriodChoice::Anytime), feed,
        PeriodSplit::None);
}

void TestSearchRecord::filtersAndSplitsReadBack()
{
    QFETCH(SearchRequest, request);
    const QStringList opened = ComposeSearchAddresses(request, kEvening.date()).addresses;
    QVERIFY(!opened.isEmpty());

    const SearchRecord record = recordOf(request, kEvening);
    // Either a filter or a split is enough for format 2: one row has a split without filters, and
    // others have filters without a split.
    QCOMPARE(record.format, 2);
    const QByteArray line = recordToJson(record);
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
    QCOMPARE(document.object().value(QStringLiteral("format")).toInt(), 2);

    const std::optional<SearchRecord> back = recordFromJson(line);
    QVERIFY2(back.has_value(), line.constData());
    QVERIFY(*back == record);
    QVERIFY(back->request.filters == request.filters);
    QCOMPARE(back->request.split, request.split);
    QCOMPARE(addressesOf(*back), opened);
}

void TestSearchRecord::writesFiltersAndSplit()
{
    SearchRequest request = requestOf(QStringLiteral("x"), {}, 0b1, PeriodChoice::LastYear);
    request.filters.groupId = QStringLiteral("123");
    request.filters.newestFirst = true;
    request.filters.videoSource = VideoSource::Feed;
    request.split = PeriodSplit::Months;
    const SearchRecord record = recordOf(request, at(QDate(2026, 1, 2), QTime(3, 4, 5), 0));
    // Only the filters that were set appear under "targets", and a zero offset is written as
    // +00:00. Seen from 2 January 2026, last year runs from 2025-01-01 to 2025-12-31.
    QCOMPARE(recordToJson(record),
             QByteArray(R"({"format":2,"time":"2026-01-02T03:04:05+00:00","today":"2026-01-02",)"
                        R"("phrase":"x","second":"","types":["top"],"period":"last-year",)"
                        R"("split":"months","targets":{"group":"123","newest-first":true,)"
                        R"("videos":"feed"},"from":"2025-01-01","to":"2025-12-31"})"));
    QCOMPARE(periodText(record), QStringLiteral("Last year, 2025-01-01 to 2025-12-31, by month"));
}

void TestSearchRecord::writesTheAddressForm()
{
    const SearchRequest request = requestOf(QStringLiteral("x"), {}, 0b1, PeriodChoice::Anytime);
    const QDateTime now = at(QDate(2026, 1, 2), QTime(3, 4, 5), 0);
    const SearchRecord classic = recordOf(request, now);
    QCOMPARE(classic.format, 1);
    QVERIFY(!recordToJson(classic).contains("rules"));
    // Naming an address form raises the format to 3 and adds "rules" as the last field. Without
    // the third argument the same request stays at format 1, with no such field.
    const SearchRecord current = recordOf(request, now, QStringLiteral("current"));
    QCOMPARE(current.format, 3);
    const QByteArray line = recordToJson(current);
    QVERIFY2(line.startsWith(R"({"format":3,)") && line.endsWith(R"(,"rules":"current"})"),
             line.constData());
    QCOMPARE(recordFromJson(line), std::optional(current));
}

void TestSearchRecord::reading_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("readable");
    // Replaces each occurrence of from in a copy of kLine. If from does not occur, the line stays
    // as it was and is still readable, so a row that expects a refusal would then fail instead of
    // passing unnoticed.
    const auto with = [](const char* from, const char* to) {
        QByteArray line = kLine;
        return line.replace(from, to);
    };
    QTest::newRow("as written") << kLine << true;
    // The unknown value nests objects and arrays and holds an escaped quote and a brace inside a
    // text, so it cannot be skipped by looking for the next brace.
    QTest::newRow("unknown fields are passed over")
        << with(R"("second":"")",
                R"("note":{"a":[1,-2.5e3,true,null,"x\"}"],"b":{}},"second":"","filters":[])")
        << true;
    QTest::newRow("blanks between the parts")
        << with(R"("format":1,)", " \"format\" :\t1 , ") << true;
    // Takes the format from the front, then puts it before the closing brace, the only one in
    // kLine.
    QTest::newRow("fields in another order")
        << with(R"({"format":1,"time")", R"({"time")").replace("}", ",\"format\":1}") << true;
    QTest::newRow("a CR before the line end") << kLine + "\r" << true;
    // The record must still equal lineRecord(), so the dates have to follow from "today" and the
    // period: 2026-12-13 and this month give 1 to 31 December.
    QTest::newRow("resolved dates left out")
        << with(R"(,"from":"2026-12-01","to":"2026-12-31")", "") << true;
    QTest::newRow("an escaped field name") << with(R"("phrase")", R"("phr\u0061se")") << true;

    // The result is compared with lineRecord(), so a higher format number alone must not make the
    // record read back differ.
    QTest::newRow("format 2 without filters or split")
        << with(R"("format":1)", R"("format":2)") << true;
    // "rules" is a known field, so it is not passed over like the unknown ones above: a form other
    // than the classic one needs format 3.
    QTest::newRow("another address form in a format before 3")
        << with(R"("second":"")", R"("second":"","rules":"current")") << false;
    QTest::newRow("the classic form named")
        << with(R"("second":"")", R"("second":"","rules":"classic")") << true;
    QTest::newRow("an address form that is no name")
        << with(R"("format":1)", R"("format":3)").replace("}", R"(,"rules":"../x"})") << false;
    QTest::newRow("a newer format") << with(R"("format":1)", R"("format":4)") << false;
    // The same holds for "targets" and "split", which need format 2; ignoring them would reopen a
    // different search from the one recorded.
    QTest::newRow("format 1 with filters")
        << with(R"("second":"")", R"("second":"","targets":{"author":"4"})") << false;
    QTest::newRow("format 1 split")
        << with(R"("second":"")", R"("second":"","split":"days")") << false;
    QTest::newRow("an unknown split")
        << with(R"("format":1,)", R"("format":2,"split":"hours",)") << false;
    QTest::newRow("an unknown video source")
        << with(R"("format":1,)", R"("format":2,"targets":{"videos":"reels"},)") << false;
    QTest::newRow("a filter given twice")
        << with(R"("format":1,)", R"("format":2,"targets":{"group":"1","group":"1"},)") << false;
    QTest::newRow("a flag that is not true or false")
        << with(R"("format":1,)", R"("format":2,"targets":{"public-only":1},)") << false;
    QTest::newRow("format 0") << with(R"("format":1)", R"("format":0)") << false;
    QTest::newRow("format as text") << with(R"("format":1)", R"("format":"1")") << false;
    QTest::newRow("no format") << with(R"("format":1,)", "") << false;
    QTest::newRow("no phrase") << with(R"("phrase":"red boots",)", "") << false;
    QTest::newRow("no post types") << with(R"("types":["top","posts"],)", "") << false;
    QTest::newRow("an unknown post type") << with(R"("posts")", R"("reels")") << false;
    QTest::newRow("an unknown period") << with("this-month", "this-week") << false;
    QTest::newRow("custom without its dates") << with("this-month", "custom") << false;
    QTest::newRow("a day that does not exist")
        << with(R"("today":"2026-12-13")", R"("today":"2026-02-30")") << false;
    QTest::newRow("a time without its offset") << with("+01:00", "") << false;
    QTest::newRow("a field given twice")
        << with(R"("second":"")", R"("second":"","second":"")") << false;
    QTest::newRow("a raw tab in a text") << with("red boots", "red\tboots") << false;
    // The byte C3 starts a two-byte character, but a blank follows instead of its second byte.
    QTest::newRow("bytes that are not UTF-8") << with("red boots", "red \xC3 boots") << false;
    QTest::newRow("an unknown escape") << with("red boots", R"(red \q boots)") << false;
    QTest::newRow("something after the object") << kLine + "x" << false;
    QTest::newRow("two records on one line") << kLine + kLine << false;
    QTest::newRow("not an object") << QByteArray("[1,2]") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestSearchRecord::reading()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, readable);
    const std::optional<SearchRecord> record = recordFromJson(line);
    QCOMPARE(record.has_value(), readable);
    if (readable) {
        QVERIFY(*record == lineRecord());
        QCOMPARE(addressesOf(*record), addressesOf(lineRecord()));
    }
}

void TestSearchRecord::everyTornLineIsUnreadable()
{
    // A kill during an append can cut a line anywhere.
    const QByteArray line = recordToJson(
        recordOf(requestOf(QStringLiteral("Привет \"x\""), QStringLiteral("y"), kAllTypes,
                           PeriodChoice::Custom, QDate(2020, 1, 1), QDate(2020, 12, 31)),
                 kEvening));
    // Shows that the whole line can be read, so each refusal below is due to the cut alone. The
    // loop tries each length from 0 to one byte short of the end, including cuts inside a two-byte
    // Cyrillic letter or between a backslash and its quote.
    QVERIFY(recordFromJson(line));
    for (qsizetype size = 0; size < line.size(); ++size)
        QVERIFY2(!recordFromJson(line.first(size)), line.first(size).constData());
}

void TestSearchRecord::texts_data()
{
    QTest::addColumn<SearchRequest>("request");
    QTest::addColumn<QString>("types");
    QTest::addColumn<QString>("period");
    QTest::newRow("anytime") << requestOf(QStringLiteral("x"), {}, 0b11, PeriodChoice::Anytime)
                             << "Top, Posts"
                             << "Anytime";
    // Bits 0 and 7 are set, which gives the first and the eighth type. The dates follow from
    // kEvening in December 2026.
    QTest::newRow("this month") << requestOf(QStringLiteral("x"), {}, 0b10000001,
                                             PeriodChoice::ThisMonth)
                                << "Top, Events"
                                << "This month, 2026-12-01 to 2026-12-31";
    QTest::newRow("custom") << requestOf(QStringLiteral("x"), {}, 0b100, PeriodChoice::Custom,
                                         QDate(2019, 9, 11), QDate(2020, 2, 29))
                            << "People"
                            << "Custom, 2019-09-11 to 2020-02-29";
}

void TestSearchRecord::texts()
{
    QFETCH(SearchRequest, request);
    QFETCH(QString, types);
    QFETCH(QString, period);
    const SearchRecord record = recordOf(request, kEvening);
    QCOMPARE(postTypesText(record), types);
    QCOMPARE(periodText(record), period);
}

QTEST_GUILESS_MAIN(TestSearchRecord)
#include "tst_searchrecord.moc"
