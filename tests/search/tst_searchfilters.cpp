/*
 * Checks how search filters, a period and an optional split turn a request into search addresses,
 * by decoding the addresses again and comparing them with independently written expectations. A
 * table of filter rows drives both the address tests and the tests of which ticked post types a
 * filter reaches: rows are picked by index, set on a request, and later looked up again as the
 * expected JSON. Small helpers undo the encoding, from address to Base64 to nested JSON. The
 * remaining tests cover ID parsing, slicing a period into days, weeks or months, and the order of
 * the addresses when a split multiplies them. Fixed dates stand in for today, so the results don't
 * depend on the clock.
 */
#include "search/searchrequest.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <functional>

// Lets QTest keep this enum and the next one in data columns. The declarations have to stand at
// global scope, before the first addColumn and QFETCH that use the types.
Q_DECLARE_METATYPE(PeriodChoice)
Q_DECLARE_METATYPE(PeriodSplit)

namespace {

// The filter table as the tests know it, apart from the code under test.
struct Row
{
    // Goes into the names of the data rows, so a failing case can be told from the test output.
    const char* label;
    // Switches on this one filter and leaves the others as they are, so several rows can be
    // applied in turn to the same request.
    std::function<void(SearchFilters&)> set;
    // Member name in the outer filter object. Rows with the same key, such as the two with
    // rp_author or the three with videos_source, can't appear together in one address, because the
    // object holds one value per key.
    QString key;
    QString name;
    // Expected "args" text: the ID for a filter that takes one, empty for a filter that is simply
    // on or off.
    QString args;
    QStringList appliesTo; // post type values
};

// Tests refer to these rows by position, for instance 5 for the city and 14 for the events
// location. Inserting or moving a row therefore changes the meaning of the index lists in the data
// functions. Row order is also the order in which the keys are expected in an address.
const QList<Row>& table()
{
    // Built on the first call and never changed afterwards, so pointers to its rows stay valid
    // until the program ends.
    static const QList<Row> rows{
        {"posts by",
         [](SearchFilters& f) { f.authorId = QStringLiteral("100012345678"); },
         "rp_author",
         "author",
         "100012345678",
         {"top", "posts", "photos"}},
        {"public posts only",
         [](SearchFilters& f) { f.publicOnly = true; },
         "rp_author",
         "merged_public_posts",
         "",
         {"top", "posts"}},
        {"group",
         [](SearchFilters& f) { f.groupId = QStringLiteral("123456789"); },
         "rp_group",
         "group_posts",
         "123456789",
         {"top", "posts"}},
        {"tagged location",
         [](SearchFilters& f) { f.locationId = QStringLiteral("108424279189115"); },
         "rp_location",
         "location",
         "108424279189115",
         {"top", "posts", "photos", "videos"}},
        {"newest first",
         [](SearchFilters& f) { f.newestFirst = true; },
         "rp_chrono_sort",
         "chronosort",
         "",
         {"top", "posts"}},
        {"city",
         [](SearchFilters& f) { f.cityId = QStringLiteral("11"); },
         "city",
         "users_location",
         "11",
         {"people"}},
        {"employer",
         [](SearchFilters& f) { f.employerId = QStringLiteral("12"); },
         "employer",
         "users_employer",
         "12",
         {"people"}},
        {"school",
         [](SearchFilters& f) { f.schoolId = QStringLiteral("13"); },
         "school",
         "users_school",
         "13",
         {"people"}},
        {"friends of",
         [](SearchFilters& f) { f.friendsOfId = QStringLiteral("14"); },
         "friends",
         "users_friends_of_people",
         "14",
         {"people"}},
        {"verified pages",
         [](SearchFilters& f) { f.verifiedOnly = true; },
         "verified",
         "pages_verified",
         "",
         {"pages"}},
        {"page category",
         [](SearchFilters& f) { f.categoryId = QStringLiteral("15"); },
         "category",
         "pages_category",
         "15",
         {"pages"}},
        {"live videos",
         [](SearchFilters& f) { f.videoSource = VideoSource::Live; },
         "videos_source",
         "videos_live",
         "",
         {"videos"}},
        {"episodes",
         [](SearchFilters& f) { f.videoSource = VideoSource::Episodes; },
         "videos_source",
         "videos_episode",
         "",
         {"videos"}},
        {"videos from the feed",
         [](SearchFilters& f) { f.videoSource = VideoSource::Feed; },
         "videos_source",
         "videos_feed",
         "",
         {"videos"}},
        {"events at",
         [](SearchFilters& f) { f.eventsLocationId = QStringLiteral("16"); },
         "rp_events_location",
         "filter_events_location",
         "16",
         {"events"}},
    };
    return rows;
}

// Stands in the order of the request's ticked array and of the composed addresses: index 1 is
// posts and index 2 is people. The same words serve as the path segment in the address and as the
// entries of Row::appliesTo.
const QStringList kTypeValues{"top",   "posts",  "people", "photos",
                              "pages", "places", "videos", "events"};

// In the middle of a month, so "This month" has to reach past today to 31 March, and "Last year"
// is the whole of 2023.
const QDate kToday(2024, 3, 15);

// The creation-time piece of "This month" on kToday, which the worked example
// in tst_searchrequest holds to the character.
const QString kMarch2024Filter = BuildDateFilter("2024", "3", "1", "2024", "3", "31");

// Ticks all post types, so composing gives one address per type as long as no split is set. The
// phrase has a space in it to show up as "free+shipping" in the address.
SearchRequest everyType(PeriodChoice period)
{
    SearchRequest r;
    r.firstPhrase = QStringLiteral("free shipping");
    r.ticked.fill(true);
    r.period = period;
    return r;
}

// The filter object of an address, as text; empty when it has none.
QString filterObject(const QString& address)
{
    const QString marker = QStringLiteral("&epa=FILTERS&filters=");
    const qsizetype at = address.indexOf(marker);
    if (at < 0)
        return {};
    // Everything after the marker is taken as Base64, so the filters have to be the last parameter
    // of the address.
    QByteArray s = address.mid(at + marker.size()).toLatin1();
    // The address carries the Base64 without its padding, which has to be put back before
    // decoding. A text of 10 characters, for example, gets two "=" to reach 12.
    while (s.size() % 4 != 0)
        s += '=';
    // Without the abort option Qt skips characters that aren't Base64 and decodes the rest, which
    // could hide a damaged address. With it an error gives an empty text, and the comparisons in
    // the tests fail.
    return QString::fromLatin1(QByteArray::fromBase64(s, QByteArray::AbortOnBase64DecodingErrors));
}

// Gives an empty object for text that isn't valid JSON or isn't an object. Callers can chain
// lookups without checks in between: a missing member reads as an empty string, which parses to an
// empty object again.
QJsonObject parsed(const QString& text)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {};
    return document.object();
}

// Returns the first and the last day joined by a slash, such as "2024-3-1/2024-3-31". The dates
// lie three levels deep, since the piece is JSON text inside a string of the outer object and its
// args are JSON text inside a string of the piece. An address without a creation time gives just
// "/".
QString creationStartDay(const QString& address)
{
    const QJsonObject outer = parsed(filterObject(address));
    const QJsonObject piece = parsed(outer.value(QStringLiteral("rp_creation_time")).toString());
    const QJsonObject args = parsed(piece.value(QStringLiteral("args")).toString());
    return args.value(QStringLiteral("start_day")).toString() + u'/' +
           args.value(QStringLiteral("end_day")).toString();
}

// Writes slices as "2024-03-01..2024-03-03", both days included, so a failed comparison shows
// readable dates.
QStringList sliceTexts(const QList<DateSlice>& slices)
{
    QStringList texts;
    for (const DateSlice& s : slices)
        texts << s.start.toString(Qt::ISODate) + QStringLiteral("..") + s.end.toString(Qt::ISODate);
    return texts;
}

} // namespace

// QTest runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name without the ending, which then runs once per row.
class TestSearchFilters : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void composition_data();
    void composition();
    void withoutFiltersAddressesAreUnchanged();
    void applyingToTickedTypes_data();
    void applyingToTickedTypes();
    void postsByAndPublicOnlyExcludeEachOther();
    void displayText();
    void parseId_data();
    void parseId();
    void slices_data();
    void slices();
    void splitAddressesAreSliceMajor();
    void streamingGivesTheSameAddresses();
    void refusedSplitGivesNoAddress();
};

// For both periods, tries the 15 filters one by one and then four fixed combinations, which makes
// 38 rows. The combinations avoid filters that share a key, because the test counts one outer
// member per filter.
void TestSearchFilters::composition_data()
{
    QTest::addColumn<QList<int>>("rows"); // indexes into table()
    QTest::addColumn<PeriodChoice>("period");
    const auto periods = {std::pair{"anytime", PeriodChoice::Anytime},
                          std::pair{"this month", PeriodChoice::ThisMonth}};
    for (const auto& [periodName, period] : periods) {
        for (int i = 0; i < table().size(); ++i) {
            QTest::addRow("%s alone, %s", table()[i].label, periodName) << QList<int>{i} << period;
        }
        // Every filter but one of each pair that share a key.
        QTest::addRow("all that go together, %s", periodName)
            << QList<int>{0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 14} << period;
        QTest::addRow("public posts, group and newest first, %s", periodName)
            << QList<int>{1, 2, 4} << period;
        QTest::addRow("people and pages together, %s", periodName)
            << QList<int>{5, 8, 9, 10} << period;
        QTest::addRow("none, %s", periodName) << QList<int>{} << period;
    }
}

// Works out from the table which filters each post type should carry, then decodes its address and
// compares count, content and order.
void TestSearchFilters::composition()
{
    QFETCH(QList<int>, rows);
    QFETCH(PeriodChoice, period);
    SearchRequest request = everyType(period);
    for (const int row : rows)
        table()[row].set(request.filters);

    const QStringList addresses = ComposeSearchAddresses(request, kToday).addresses;
    // A failed comparison leaves the test at once, so the indexing below can rely on the number of
    // addresses.
    QCOMPARE(addresses.size(), kPostTypeCount);
    for (int t = 0; t < kPostTypeCount; ++t) {
        const QString& address = addresses[t];
        const QString head = QStringLiteral("https://www.facebook.com/search/%1/?q=free+shipping")
                                 .arg(kTypeValues[t]);
        QVERIFY(address.startsWith(head));

        QList<const Row*> expected;
        for (const int row : rows) {
            if (table()[row].appliesTo.contains(kTypeValues[t]))
                expected << &table()[row];
        }
        // With no period and no filter for this type, the address must end after the phrase,
        // without an empty filters parameter. "city alone, anytime" takes this path for every type
        // but people.
        if (period == PeriodChoice::Anytime && expected.isEmpty()) {
            QCOMPARE(address, head);
            continue;
        }
        QVERIFY2(address.startsWith(head + QStringLiteral("&epa=FILTERS&filters=")),
                 qPrintable(address));

        const QString text = filterObject(address);
        const QJsonObject outer = parsed(text);
        QVERIFY2(!outer.isEmpty(), qPrintable(text));
        const bool dated = period != PeriodChoice::Anytime;
        // Catches filters that leak into a type they don't apply to. For "city alone, this month"
        // the people address must have two members and the others one.
        QCOMPARE(outer.size(), expected.size() + (dated ? 1 : 0));
        if (dated) {
            // The creation time comes first, exactly as without filters.
            QVERIFY(text.startsWith(kMarch2024Filter.chopped(1)));
            QCOMPARE(creationStartDay(address), QStringLiteral("2024-3-1/2024-3-31"));
        }
        // Order is checked on the text, since QJsonObject sorts its keys and loses the order they
        // were written in. A missing key gives -1, which is never greater than the start value, so
        // it fails as well.
        qsizetype last = dated ? 0 : -1;
        for (const Row* row : expected) {
            const QJsonObject piece = parsed(outer.value(row->key).toString());
            QCOMPARE(piece.size(), 2);
            QCOMPARE(piece.value(QStringLiteral("name")).toString(), row->name);
            // A missing member would also read as an empty string and so match the filters without
            // arguments; this makes sure args is really there as a string.
            QVERIFY(piece.value(QStringLiteral("args")).isString());
            QCOMPARE(piece.value(QStringLiteral("args")).toString(), row->args);
            // Quotes inside the nested JSON are escaped with a backslash, so this pattern matches
            // a key of the outer object and not one further in.
            const qsizetype at = text.indexOf(u'"' + row->key + QStringLiteral("\":"));
            QVERIFY2(at > last, qPrintable(row->key + QStringLiteral(" out of order in ") + text));
            last = at;
        }
    }
}

// Compares the complete text, closing brace included, so with no filter set nothing may be added
// after the creation time.
void TestSearchFilters::withoutFiltersAddressesAreUnchanged()
{
    const QStringList addresses =
        ComposeSearchAddresses(everyType(PeriodChoice::ThisMonth), kToday).addresses;
    for (const QString& address : addresses)
        QCOMPARE(filterObject(address), kMarch2024Filter);
}

// The columns separate two questions: which ticked types get at least one filter, and which
// filters reach no ticked type. Types are given by their address words but expected back under
// their display names.
void TestSearchFilters::applyingToTickedTypes_data()
{
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QStringList>("ticked");
    QTest::addColumn<QStringList>("filtered");
    QTest::addColumn<QStringList>("applyingToNothing");
    QTest::newRow("no filters") << QList<int>{} << QStringList{"top"} << QStringList{}
                                << QStringList{};
    QTest::newRow("people filter, people ticked")
        << QList<int>{5} << QStringList{"top", "people"} << QStringList{"People"} << QStringList{};
    QTest::newRow("people filter, posts ticked")
        << QList<int>{5} << QStringList{"posts"} << QStringList{} << QStringList{"Living in 11"};
    // Newest first reaches posts but not photos, and the events filter reaches neither. One filter
    // is therefore reported as useless although the request as a whole is still filtered.
    QTest::newRow("one of two applies") << QList<int>{4, 14} << QStringList{"posts", "photos"}
                                        << QStringList{"Posts"} << QStringList{"Events at 16"};
    // Places is ticked but takes no location filter, so it is missing from the expected types.
    QTest::newRow("location over several types")
        << QList<int>{3} << QStringList{"photos", "places", "videos"}
        << QStringList{"Photos", "Videos"} << QStringList{};
}

void TestSearchFilters::applyingToTickedTypes()
{
    QFETCH(QList<int>, rows);
    QFETCH(QStringList, ticked);
    QFETCH(QStringList, filtered);
    QFETCH(QStringList, applyingToNothing);
    SearchRequest request;
    request.firstPhrase = QStringLiteral("x");
    for (const int row : rows)
        table()[row].set(request.filters);
    for (int t = 0; t < kPostTypeCount; ++t)
        request.ticked[t] = ticked.contains(kTypeValues[t]);

    QCOMPARE(filteredPostTypes(request), filtered);
    QCOMPARE(filtersApplyingToNothingTicked(request), applyingToNothing);
    // True needs at least one filter set and no ticked type that takes any of them. A request
    // without filters gives false, and so does one where just some of its filters go unused.
    QCOMPARE(filtersApplyToNone(request), !rows.isEmpty() && filtered.isEmpty());
}

// Both filters write the rp_author key with different names, so one address can't hold them
// together. An empty result from checkFilters means the combination is accepted, and clearing the
// author makes it so again.
void TestSearchFilters::postsByAndPublicOnlyExcludeEachOther()
{
    SearchFilters filters;
    filters.authorId = QStringLiteral("4");
    QVERIFY(checkFilters(filters).isEmpty());
    filters.publicOnly = true;
    QVERIFY(checkFilters(filters).contains(QStringLiteral("exclude each other")));
    filters.authorId.clear();
    QVERIFY(checkFilters(filters).isEmpty());
}

// The filters are set in a different order from the expected text, which shows that the text
// follows an order of its own: author, newest first, video source.
void TestSearchFilters::displayText()
{
    SearchFilters filters;
    QCOMPARE(filtersText(filters), QString());
    filters.newestFirst = true;
    filters.authorId = QStringLiteral("123");
    filters.videoSource = VideoSource::Episodes;
    QCOMPARE(filtersText(filters), QStringLiteral("Posts by 123, Newest first, Episodes"));
    QVERIFY(!filters.isEmpty());
    QVERIFY(SearchFilters{}.isEmpty());
}

// Either digits or message is filled in a row, never both. Messages start with the field label
// that the test passes in, here "Author".
void TestSearchFilters::parseId_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("digits");
    QTest::addColumn<QString>("message");
    const QString needs = QStringLiteral("; Facebook's search needs the numeric ID");
    QTest::newRow("digits") << "100012345678"
                            << "100012345678" << QString();
    QTest::newRow("one digit") << "7"
                               << "7" << QString();
    // Twenty digits is the longest ID accepted. This one is too large for a signed 64-bit integer,
    // so it must come back as text with no digit lost.
    QTest::newRow("twenty digits") << "12345678901234567890"
                                   << "12345678901234567890" << QString();
    QTest::newRow("blanks around") << " \t 123456789 \n"
                                   << "123456789" << QString();
    QTest::newRow("profile address") << "https://www.facebook.com/profile.php?id=100012345678"
                                     << "100012345678" << QString();
    QTest::newRow("group address") << "https://www.facebook.com/groups/123456789/"
                                   << "123456789" << QString();
    QTest::newRow("page address without scheme") << "facebook.com/pages/Some-Cafe/123456789"
                                                 << "123456789" << QString();
    QTest::newRow("user name") << "zuck" << QString()
                               << QStringLiteral("Author: 'zuck' is a user name") + needs;
    QTest::newRow("address with a user name")
        << "https://www.facebook.com/zuck" << QString()
        << QStringLiteral("Author: 'zuck' is a user name") + needs;
    QTest::newRow("empty") << "" << QString() << "Author: enter the numeric ID";
    QTest::newRow("blanks only") << "   " << QString() << "Author: enter the numeric ID";
    QTest::newRow("25 digits") << "1234567890123456789012345" << QString()
                               << "Author: '1234567890123456789012345' has 25 digits; a "
                                  "numeric ID has at most 20";
    // Unicode counts these characters as decimal digits, so a general digit test would let them
    // through. They get a message of their own.
    QTest::newRow("Arabic-Indic digits")
        << QStringLiteral("١٢٣٤٥") << QString()
        << QStringLiteral("Author: '١٢٣٤٥' is not written with the digits 0 to 9") + needs;
    QTest::newRow("digits and letters")
        << "123abc" << QString() << QStringLiteral("Author: '123abc' is not a numeric ID") + needs;
    QTest::newRow("negative") << "-5" << QString()
                              << QStringLiteral("Author: '-5' is not a numeric ID") + needs;
}

void TestSearchFilters::parseId()
{
    QFETCH(QString, input);
    QFETCH(QString, digits);
    QFETCH(QString, message);
    const ParsedId id = parseFacebookId(input, QStringLiteral("Author"));
    QCOMPARE(id.digits, digits);
    QCOMPARE(id.message, message);
    QCOMPARE(id.ok(), message.isEmpty());
}

// An empty list has two meanings that the last column keeps apart: a valid period with nothing
// left up to today, and a period that can't be split at all. Null dates go with the preset
// periods, whose range follows from today.
void TestSearchFilters::slices_data()
{
    QTest::addColumn<PeriodChoice>("period");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<PeriodSplit>("split");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("refused");
    const QDate later(2030, 1, 1);

    QStringList leapDays;
    // Both places marked %1 are replaced by the same day, padded to two digits, so 5 gives
    // "2024-02-05..2024-02-05".
    for (int d = 1; d <= 29; ++d)
        leapDays << QStringLiteral("2024-02-%1..2024-02-%1").arg(d, 2, 10, QLatin1Char('0'));
    QTest::newRow("leap February by days")
        << PeriodChoice::Custom << QDate(2024, 2, 1) << QDate(2024, 2, 29) << PeriodSplit::Days
        << later << leapDays << false;
    QTest::newRow("this month on a leap day, by days, none after today")
        << PeriodChoice::ThisMonth << QDate() << QDate() << PeriodSplit::Days << QDate(2024, 2, 3)
        << QStringList{"2024-02-01..2024-02-01", "2024-02-02..2024-02-02", "2024-02-03..2024-02-03"}
        << false;
    // Weeks run from Monday to Sunday whatever day the range starts on. The first slice is cut to
    // Thursday to Sunday, the last ends on Wednesday with the range, and the turn of the year
    // doesn't break a week.
    QTest::newRow("across New Year by weeks from a Thursday")
        << PeriodChoice::Custom << QDate(2025, 12, 25) << QDate(2026, 1, 14) << PeriodSplit::Weeks
        << later
        << QStringList{"2025-12-25..2025-12-28", "2025-12-29..2026-01-04", "2026-01-05..2026-01-11",
                       "2026-01-12..2026-01-14"}
        << false;
    QTest::newRow("inside one month by months")
        << PeriodChoice::Custom << QDate(2024, 5, 10) << QDate(2024, 5, 20) << PeriodSplit::Months
        << later << QStringList{"2024-05-10..2024-05-20"} << false;
    QTest::newRow("across months by months")
        << PeriodChoice::Custom << QDate(2023, 11, 30) << QDate(2024, 2, 1) << PeriodSplit::Months
        << later
        << QStringList{"2023-11-30..2023-11-30", "2023-12-01..2023-12-31", "2024-01-01..2024-01-31",
                       "2024-02-01..2024-02-01"}
        << false;
    QTest::newRow("a single day by weeks")
        << PeriodChoice::Custom << QDate(2024, 3, 10) << QDate(2024, 3, 10) << PeriodSplit::Weeks
        << later << QStringList{"2024-03-10..2024-03-10"} << false;
    QTest::newRow("last year by months")
        << PeriodChoice::LastYear << QDate() << QDate() << PeriodSplit::Months << QDate(2024, 3, 15)
        << QStringList{"2023-01-01..2023-01-31", "2023-02-01..2023-02-28", "2023-03-01..2023-03-31",
                       "2023-04-01..2023-04-30", "2023-05-01..2023-05-31", "2023-06-01..2023-06-30",
                       "2023-07-01..2023-07-31", "2023-08-01..2023-08-31", "2023-09-01..2023-09-30",
                       "2023-10-01..2023-10-31", "2023-11-01..2023-11-30", "2023-12-01..2023-12-31"}
        << false;
    // A slice is dropped when it starts after today, but one already begun keeps its full length.
    // With today on 5 March the week from the 4th still ends on the 10th, and the week from the
    // 11th is gone.
    QTest::newRow("weeks after today left out, the last one whole")
        << PeriodChoice::ThisMonth << QDate() << QDate() << PeriodSplit::Weeks << QDate(2024, 3, 5)
        << QStringList{"2024-03-01..2024-03-03", "2024-03-04..2024-03-10"} << false;
    // The range starts the day after today, so no slice remains, yet this doesn't count as a
    // refusal.
    QTest::newRow("wholly after today")
        << PeriodChoice::Custom << QDate(2024, 4, 1) << QDate(2024, 4, 3) << PeriodSplit::Days
        << QDate(2024, 3, 31) << QStringList{} << false;
    QTest::newRow("anytime") << PeriodChoice::Anytime << QDate() << QDate() << PeriodSplit::Days
                             << later << QStringList{} << true;
    QTest::newRow("custom range backwards")
        << PeriodChoice::Custom << QDate(2024, 3, 2) << QDate(2024, 3, 1) << PeriodSplit::Days
        << later << QStringList{} << true;
    QTest::newRow("custom range without dates")
        << PeriodChoice::Custom << QDate() << QDate() << PeriodSplit::Months << later
        << QStringList{} << true;
}

void TestSearchFilters::slices()
{
    QFETCH(PeriodChoice, period);
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    QFETCH(PeriodSplit, split);
    QFETCH(QDate, today);
    QFETCH(QStringList, expected);
    QFETCH(bool, refused);
    SearchRequest request;
    request.period = period;
    request.dtStart = start;
    request.dtEnd = end;
    request.split = split;
    const PeriodSlices result = splitPeriod(request, today);
    QCOMPARE(sliceTexts(result.slices), expected);
    QCOMPARE(!result.refused.isEmpty(), refused);
}

// All types of one slice come before the next slice. Three days, running over 29 February, and two
// types give six addresses: i / 2 picks the day and i % 2 the type, so address 3 is people on
// 2024-2-29.
void TestSearchFilters::splitAddressesAreSliceMajor()
{
    SearchRequest request = everyType(PeriodChoice::Custom);
    request.ticked.fill(false);
    request.ticked[1] = request.ticked[2] = true; // Posts, People
    request.dtStart = QDate(2024, 2, 28);
    request.dtEnd = QDate(2024, 3, 1);
    request.split = PeriodSplit::Days;
    request.filters.cityId = QStringLiteral("11");
    const SearchAddresses result = ComposeSearchAddresses(request, kToday);
    QVERIFY(result.splitRefused.isEmpty());
    QCOMPARE(result.addresses.size(), 6);
    const QStringList days{"2024-2-28", "2024-2-29", "2024-3-1"};
    for (int i = 0; i < result.addresses.size(); ++i) {
        const QString& address = result.addresses[i];
        QVERIFY(address.contains(i % 2 == 0 ? QStringLiteral("/search/posts/")
                                            : QStringLiteral("/search/people/")));
        const QString day = days[i / 2];
        QCOMPARE(creationStartDay(address), day + u'/' + day);
        // The city filter applies to people but not to posts, so it has to show up in every second
        // address, whatever the day.
        QCOMPARE(parsed(filterObject(address)).contains(QStringLiteral("city")), i % 2 == 1);
    }
}

// The callback must receive the same addresses in the same order as the list version returns. A
// year of weeks with a filter that applies to some of the types gives a long, varied sequence to
// compare.
void TestSearchFilters::streamingGivesTheSameAddresses()
{
    SearchRequest request = everyType(PeriodChoice::LastYear);
    request.split = PeriodSplit::Weeks;
    request.filters.locationId = QStringLiteral("5");
    QStringList streamed;
    const ComposeCheck check =
        forEachSearchAddress(request, kToday, [&streamed](const QString& a) { streamed << a; });
    QVERIFY(check.ok());
    // 2023 began on a Sunday: a one-day week, then 52 whole weeks.
    QCOMPARE(streamed.size(), 53 * kPostTypeCount);
    QCOMPARE(streamed, ComposeSearchAddresses(request, kToday).addresses);
}

// A period that can't be split gives an explanation in splitRefused and no addresses, rather than
// falling back to one unsplit set. The backwards range is refused because of the split alone: with
// the split off, the same dates give one address per type.
void TestSearchFilters::refusedSplitGivesNoAddress()
{
    SearchRequest request = everyType(PeriodChoice::Anytime);
    request.split = PeriodSplit::Months;
    SearchAddresses result = ComposeSearchAddresses(request, kToday);
    QVERIFY(result.addresses.isEmpty());
    QVERIFY(result.splitRefused.contains(QStringLiteral("Anytime")));

    request.period = PeriodChoice::Custom;
    request.dtStart = QDate(2024, 3, 2);
    request.dtEnd = QDate(2024, 3, 1);
    result = ComposeSearchAddresses(request, kToday);
    QVERIFY(result.addresses.isEmpty());
    QVERIFY(!result.splitRefused.isEmpty());

    // Without a split the range goes out as given, as it always has.
    request.split = PeriodSplit::None;
    result = ComposeSearchAddresses(request, kToday);
    QCOMPARE(result.addresses.size(), kPostTypeCount);
    QVERIFY(result.splitRefused.isEmpty());
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestSearchFilters)
#include "tst_searchfilters.moc"
