/*
 * Checks how rule sets turn a search request into addresses, and how rule files are read, accepted
 * or refused. Expected values come from sources kept apart from the rule files: tables of intended
 * filters, periods worked out by hand, and addresses pinned as text. A composed address is taken
 * apart again, from URL to query to Base64 to JSON held inside JSON strings, and compared layer by
 * layer. Tests of bad files write them into a temporary folder, load a book from it and check that
 * the built-in sets still answer. The checks of composed addresses share one fixed date, so
 * periods and slices do not depend on the day of the run.
 */
#include "search/addressrulebook.h"
#include "search/addressrules.h"
#include "search/searchrequest.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

#include <chrono>
#include <functional>
#include <future>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Lets QTest::addColumn() and QFETCH carry a SearchRequest inside a QVariant. The macro
// specialises a template of the global namespace, so it has to stand outside the unnamed namespace
// below.
Q_DECLARE_METATYPE(SearchRequest)

namespace {

// A Friday in the middle of a month in a leap year: last month ends on 29 February, this month
// still has days to come, and the current week runs on to Sunday the 17th. periodOn15March2024()
// and the pinned addresses hold for this date only, so a change here means working all of them out
// again.
const QDate kToday(2024, 3, 15);

// These two names must equal the "name" member in the built-in files, which builtInSetsRead()
// compares.
const QString kClassic = QStringLiteral("classic");
const QString kCurrent = QStringLiteral("current");

// What each built-in set is meant to write for a filter of the program,
// written out here rather than read from the set's file, so that a change of
// the file shows up as a failure.
struct IntendedFilter
{
    // One of ruleFilterNames(), which setFilter() and idOf() also go by.
    QString filter;
    QString key; // without the set's key suffix
    // Goes into the "name" member of the filter's inner object, next to "args".
    QString name;
    // When false, "args" is still written, as an empty text.
    bool takesId;
    // Addresses of other post types leave the filter out without an error; a filter that the set
    // does not list at all makes it refuse the whole request.
    QStringList postTypes;
};

// Both tables are built on the first call and handed out by reference afterwards. A name other
// than kClassic gets the table of the current set.
const QList<IntendedFilter>& intendedFilters(const QString& set)
{
    const QStringList topPosts{QStringLiteral("top"), QStringLiteral("posts")};
    const QStringList people{QStringLiteral("people")};
    const QStringList pages{QStringLiteral("pages")};
    const QStringList videos{QStringLiteral("videos")};
    // The order counts, since builtInSetsRead() compares it with the file's. Filters may share a
    // key: "author" and "public-only" both write rp_author and therefore exclude each other, while
    // the three video filters share videos_source and can't meet because a request holds one video
    // source.
    static const QList<IntendedFilter> classic{
        {"author", "rp_author", "author", true, {"top", "posts", "photos"}},
        {"public-only", "rp_author", "merged_public_posts", false, topPosts},
        {"group", "rp_group", "group_posts", true, topPosts},
        {"location", "rp_location", "location", true, {"top", "posts", "photos", "videos"}},
        {"newest-first", "rp_chrono_sort", "chronosort", false, topPosts},
        {"city", "city", "users_location", true, people},
        {"employer", "employer", "users_employer", true, people},
        {"school", "school", "users_school", true, people},
        {"friends-of", "friends", "users_friends_of_people", true, people},
        {"verified-only", "verified", "pages_verified", false, pages},
        {"category", "category", "pages_category", true, pages},
        {"videos-live", "videos_source", "videos_live", false, videos},
        {"videos-episodes", "videos_source", "videos_episode", false, videos},
        {"videos-feed", "videos_source", "videos_feed", false, videos},
        {"events-location", "rp_events_location", "filter_events_location", true, {"events"}},
    };
    // A filter without an entry here is one the current set must refuse; refusedFilters_data()
    // draws its rows from these gaps. "location" covers fewer post types than in the classic
    // table.
    static const QList<IntendedFilter> current{
        {"public-only", "rp_author", "merged_public_posts", false, topPosts},
        {"location", "rp_location", "location", true, topPosts},
        {"newest-first", "recent_posts", "recent_posts", false, topPosts},
    };
    return set == kClassic ? classic : current;
}

// Added to the period's key as well as to the filters' keys: in the current set "rp_location" is
// written as "rp_location:0".
QString keySuffixOf(const QString& set)
{
    return set == kClassic ? QString() : QStringLiteral(":0");
}

// A distinct ID for each filter, so that an ID in the wrong member shows.
QString idOf(const QString& filter)
{
    // The first name gets "1000", the second "1001" and so on, so the IDs follow the order of
    // ruleFilterNames(). They are plain digits, as the rule sets demand of an ID.
    return QString::number(1000 + ruleFilterNames().indexOf(filter));
}

// Has to know each name in ruleFilterNames(), because the data functions loop over that list; a
// name without a branch ends the test program through qFatal(). The three video filters write the
// same member, so of two such calls the later one wins.
void setFilter(SearchFilters* f, const QString& filter)
{
    const QString id = idOf(filter);
    if (filter == u"author")
        f->authorId = id;
    else if (filter == u"public-only")
        f->publicOnly = true;
    else if (filter == u"group")
        f->groupId = id;
    else if (filter == u"location")
        f->locationId = id;
    else if (filter == u"newest-first")
        f->newestFirst = true;
    else if (filter == u"city")
        f->cityId = id;
    else if (filter == u"employer")
        f->employerId = id;
    else if (filter == u"school")
        f->schoolId = id;
    else if (filter == u"friends-of")
        f->friendsOfId = id;
    else if (filter == u"verified-only")
        f->verifiedOnly = true;
    else if (filter == u"category")
        f->categoryId = id;
    else if (filter == u"videos-live")
        f->videoSource = VideoSource::Live;
    else if (filter == u"videos-episodes")
        f->videoSource = VideoSource::Episodes;
    else if (filter == u"videos-feed")
        f->videoSource = VideoSource::Feed;
    else if (filter == u"events-location")
        f->eventsLocationId = id;
    else
        qFatal("no such filter: %s", qPrintable(filter));
}

// The usual request: each post type ticked and one phrase, which checkAddress() relies on when it
// compares the q parameter.
SearchRequest allTypes(PeriodChoice period, PeriodSplit split = PeriodSplit::None)
{
    SearchRequest r;
    r.firstPhrase = QStringLiteral("free shipping");
    r.ticked.fill(true);
    r.period = period;
    // Set for each period, though only Custom is meant to use them. The eight days cross a leap
    // day, the end of a month and the end of a week: by weeks they give 27 February to 3 March and
    // 4 to 5 March, by months 27 to 29 February and 1 to 5 March.
    r.dtStart = QDate(2024, 2, 27);
    r.dtEnd = QDate(2024, 3, 5);
    r.split = split;
    return r;
}

// The days each choice covers on kToday, worked out by hand.
std::optional<DateSlice> periodOn15March2024(PeriodChoice choice)
{
    switch (choice) {
    // No value stands for "no period", which expectedSlices() turns into one slice without dates.
    case PeriodChoice::Anytime:
        return std::nullopt;
    // Runs to the last day of the month, past kToday, while this year below stops at kToday.
    case PeriodChoice::ThisMonth:
        return DateSlice{QDate(2024, 3, 1), QDate(2024, 3, 31)};
    case PeriodChoice::ThisYear:
        return DateSlice{QDate(2024, 1, 1), QDate(2024, 3, 15)};
    case PeriodChoice::LastMonth:
        return DateSlice{QDate(2024, 2, 1), QDate(2024, 2, 29)};
    case PeriodChoice::LastYear:
        return DateSlice{QDate(2023, 1, 1), QDate(2023, 12, 31)};
    // The same dates as allTypes() sets. The request's own dates are not read here, so a custom
    // request with other dates must not be checked against this function.
    case PeriodChoice::Custom:
        return DateSlice{QDate(2024, 2, 27), QDate(2024, 3, 5)};
    }
    return std::nullopt;
}

// The slices of the period, found by grouping its days: a slice begins where
// a day falls in another day, week or month than the one before, and a slice
// that would begin after today is left out.
QList<DateSlice> expectedSlices(const SearchRequest& request)
{
    const std::optional<DateSlice> period = periodOn15March2024(request.period);
    // One slice with invalid dates, not an empty list: a search without a period still gives one
    // address for each ticked post type.
    if (!period)
        return {DateSlice{}};
    // An unsplit period is handed on whole, even where it ends after kToday, so this month stays 1
    // to 31 March.
    if (request.split == PeriodSplit::None)
        return {*period};
    // Maps a day to a number that is equal for days of the same group and differs between
    // neighbouring groups; the loop below compares nothing else.
    const auto group = [&request](QDate d) -> qint64 {
        switch (request.split) {
        case PeriodSplit::Weeks:
            // The Monday of the day's week, as dayOfWeek() counts from 1 for Monday to 7 for
            // Sunday. Friday 15 March has 5, so it goes back four days to 11 March.
            return d.addDays(1 - d.dayOfWeek()).toJulianDay();
        case PeriodSplit::Months:
            // Stays distinct across a change of year: December 2023 gives 24288 and January 2024
            // gives 24289.
            return d.year() * 12 + d.month();
        // Each day is a group of its own. None has already returned above and is listed so that
        // the switch names each enumerator.
        case PeriodSplit::Days:
        case PeriodSplit::None:
            break;
        }
        return d.toJulianDay();
    };
    QList<DateSlice> slices;
    for (QDate d = period->start; d <= period->end; d = d.addDays(1)) {
        if (slices.isEmpty() || group(d) != group(slices.last().start)) {
            // Looked at only where a slice would begin, so a slice already open may run past
            // today. This month by weeks gives 1 to 3, 4 to 10 and 11 to 17 March and stops at the
            // 18th; by days it gives fifteen slices.
            if (d > kToday)
                break;
            slices.append({d, d});
        } else {
            // The slice grows one day at a time, so a first or last slice shorter than its week or
            // month needs no case of its own.
            slices.last().end = d;
        }
    }
    return slices;
}

// No leading zeros: 1 March 2024 becomes "2024-3-1". Callers cut year and month from it at the
// hyphens, which gives "2024-3".
QString plainDate(QDate d)
{
    return QStringLiteral("%1-%2-%3").arg(d.year()).arg(d.month()).arg(d.day());
}

// Does not fail the test by itself. Bad JSON, or JSON that is a list, gives a warning that names
// the text and an empty object, on which the caller's comparison of members then fails.
QJsonObject parsedObject(const QByteArray& json, const QString& what)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        qWarning("%s is no JSON object: %s", qPrintable(what), json.constData());
    return document.object();
}

// The value of the filters parameter, as the set writes it, back to the bytes
// of the filter object; empty when it is not Base64 of the set's form.
QByteArray decodedFilterObject(const QString& set, const QString& raw)
{
    // Undoes only the form the set is meant to use and rejects the other one, so an address with
    // the wrong kind of Base64 fails even if its content is right.
    QByteArray base64;
    if (set == kClassic) {
        // Cut before the padding: only the alphabet, and a length that
        // padding makes whole.
        if (raw.contains(u'=') || raw.contains(u'%') || raw.size() % 4 == 1)
            return {};
        base64 = raw.toLatin1();
        // Puts back the padding that was cut, since whole Base64 comes in groups of four. The 354
        // characters in workedExample_data() leave a remainder of 2 and get two "=".
        while (base64.size() % 4 != 0)
            base64 += '=';
    } else {
        // Whole and percent-encoded: no "+", "/" or "=" stands as it is.
        if (raw.contains(u'+') || raw.contains(u'/') || raw.contains(u'='))
            return {};
        base64 = QByteArray::fromPercentEncoding(raw.toLatin1());
        // Here the padding had to be in the address, as "%3D", so an incomplete last group is an
        // error and not something to fill up.
        if (base64.size() % 4 != 0)
            return {};
    }
    // By default Qt skips characters outside the alphabet, and a damaged value would still decode
    // to something. This option turns such a character into a failure.
    const auto decoded =
        QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    // Failure and an empty object look alike to the caller, which is enough because a real filter
    // object is never empty.
    return decoded ? *decoded : QByteArray();
}

// The raw value of a query item, as the address holds it.
QString rawQueryValue(const QUrl& url, const QString& name)
{
    // FullyEncoded keeps the escapes, so "free+shipping" and "free%20shipping" stay apart; a
    // decoded value would hide which of them the set wrote.
    const QStringList items = url.query(QUrl::FullyEncoded).split(u'&');
    for (const QString& item : items) {
        // Only the first "=" separates name and value. Later ones stay in the value, where
        // decodedFilterObject() can reject them as unescaped padding.
        if (item.section(u'=', 0, 0) == name)
            return item.section(u'=', 1);
    }
    return {};
}

// A set's file as an object, to be changed into a bad one.
QJsonObject builtInObject(const QString& name)
{
    return QJsonDocument::fromJson(builtInRuleFile(name)).object();
}

QByteArray jsonOf(const QJsonObject& object)
{
    return QJsonDocument(object).toJson();
}

// Starts from a valid set and applies one change, so the problem reported for the result can only
// come from that change.
QByteArray classicWith(const std::function<void(QJsonObject&)>& change)
{
    QJsonObject object = builtInObject(kClassic);
    change(object);
    return jsonOf(object);
}

// Changes a member one level down, such as paths.top. A value replaces or adds the member;
// std::nullopt removes it, which is different from setting it to a JSON null.
QByteArray classicWithMember(const QString& parent, const QString& member,
                             const std::optional<QJsonValue>& value)
{
    return classicWith([&](QJsonObject& root) {
        QJsonObject inner = root.value(parent).toObject();
        if (value)
            inner.insert(member, *value);
        else
            inner.remove(member);
        // toObject() gave a copy, so the changed object has to be put back into its parent to take
        // effect.
        root.insert(parent, inner);
    });
}

// Does the same for a member of one filter. The index is the place in the file, whose order
// builtInSetsRead() holds fixed: 0 is author, 1 public-only, 2 group and 3 location.
QByteArray classicWithFilter(int index, const QString& member,
                             const std::optional<QJsonValue>& value)
{
    return classicWith([&](QJsonObject& root) {
        QJsonArray filters = root.value(QStringLiteral("filters")).toArray();
        QJsonObject filter = filters.at(index).toObject();
        if (value)
            filter.insert(member, *value);
        else
            filter.remove(member);
        // Two copies have to be written back here: the filter into the list, and then the list
        // into the root.
        filters.replace(index, filter);
        root.insert(QStringLiteral("filters"), filters);
    });
}

// Runs work on a thread of its own and waits at most a few seconds for it: a
// FIFO opened for reading blocks until a writer comes. On time-out the FIFO
// at unblock, if any, is opened for writing so that the thread can end.
template <typename Result>
std::optional<Result> bounded(const std::function<Result()>& work, const QString& unblock = {})
{
    // Without std::launch::async the library may defer the work to get() on this very thread.
    // wait_for() would then never report it as ready, and nothing would bound the wait.
    std::future<Result> future = std::async(std::launch::async, work);
    if (future.wait_for(std::chrono::seconds(10)) == std::future_status::ready)
        return future.get();
    if (!unblock.isEmpty()) {
        // Opening for reading and writing does not wait for a partner on Linux. Opening for
        // writing alone together with O_NONBLOCK would fail if no reader were there at that
        // moment.
        const int fd = ::open(QFile::encodeName(unblock).constData(), O_RDWR | O_NONBLOCK);
        // The descriptor stays open during this wait so that a reader stuck in open() can go on.
        // Closing it afterwards gives a reader stuck in read() its end of file.
        future.wait_for(std::chrono::seconds(5));
        if (fd >= 0)
            ::close(fd);
    }
    // The future's end waits for the thread: one still blocked ends the program.
    if (future.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
        qFatal("a read of the rules still blocks after its FIFO was opened for writing");
    // The thread has ended by now, but its result came too late and is dropped; callers read the
    // empty value as "did not end in time". Since no thread outlives this function, work may
    // capture the caller's locals by reference.
    return std::nullopt;
}

// Earlier addresses of the classic form, as the program wrote them before the
// forms became files: today 15 March 2024.
// anytime two types
const QStringList kPinned0 = {
    QStringLiteral("https://www.facebook.com/search/top/?q=free+shipping"),
    QStringLiteral("https://www.facebook.com/search/posts/?q=free+shipping"),
};
// last month filters per type
const QStringList kPinned1 = {
    QStringLiteral(
        "https://www.facebook.com/search/top/?q=free+shipping&epa=FILTERS&filters=eyJycF9jcmVhdGl"
        "vbl90aW1lIjoie1wibmFtZVwiOlwiY3JlYXRpb25fdGltZVwiLFwiYXJnc1wiOlwie1xcXCJzdGFydF95ZWFyXFx"
        "cIjpcXFwiMjAyNFxcXCIsXFxcInN0YXJ0X21vbnRoXFxcIjpcXFwiMjAyNC0yXFxcIixcXFwiZW5kX3llYXJcXFw"
        "iOlxcXCIyMDI0XFxcIixcXFwiZW5kX21vbnRoXFxcIjpcXFwiMjAyNC0yXFxcIixcXFwic3RhcnRfZGF5XFxcIjp"
        "cXFwiMjAyNC0yLTFcXFwiLFxcXCJlbmRfZGF5XFxcIjpcXFwiMjAyNC0yLTI5XFxcIn1cIn0iLCJycF9sb2NhdGl"
        "vbiI6IntcIm5hbWVcIjpcImxvY2F0aW9uXCIsXCJhcmdzXCI6XCIxMDhcIn0ifQ"),
    QStringLiteral(
        "https://www.facebook.com/search/people/?q=free+shipping&epa=FILTERS&filters=eyJycF9jcmVh"
        "dGlvbl90aW1lIjoie1wibmFtZVwiOlwiY3JlYXRpb25fdGltZVwiLFwiYXJnc1wiOlwie1xcXCJzdGFydF95ZWFy"
        "XFxcIjpcXFwiMjAyNFxcXCIsXFxcInN0YXJ0X21vbnRoXFxcIjpcXFwiMjAyNC0yXFxcIixcXFwiZW5kX3llYXJc"
        "XFwiOlxcXCIyMDI0XFxcIixcXFwiZW5kX21vbnRoXFxcIjpcXFwiMjAyNC0yXFxcIixcXFwic3RhcnRfZGF5XFxc"
        "IjpcXFwiMjAyNC0yLTFcXFwiLFxcXCJlbmRfZGF5XFxcIjpcXFwiMjAyNC0yLTI5XFxcIn1cIn0iLCJjaXR5Ijoi"
        "e1wibmFtZVwiOlwidXNlcnNfbG9jYXRpb25cIixcImFyZ3NcIjpcIjQyXCJ9In0"),
    QStringLiteral(
        "https://www.facebook.com/search/videos/?q=free+shipping&epa=FILTERS&filters=eyJycF9jcmVh"
        "dGlvbl90aW1lIjoie1wibmFtZVwiOlwiY3JlYXRpb25fdGltZVwiLFwiYXJnc1wiOlwie1xcXCJzdGFydF95ZWFy"
        "XFxcIjpcXFwiMjAyNFxcXCIsXFxcInN0YXJ0X21vbnRoXFxcIjpcXFwiMjAyNC0yXFxcIixcXFwiZW5kX3llYXJc"
        "XFwiOlxcXCIyMDI0XFxcIixcXFwiZW5kX21vbnRoXFxcIjpcXFwiMjAyNC0yXFxcIixcXFwic3RhcnRfZGF5XFxc"
        "IjpcXFwiMjAyNC0yLTFcXFwiLFxcXCJlbmRfZGF5XFxcIjpcXFwiMjAyNC0yLTI5XFxcIn1cIn0iLCJycF9sb2Nh"
        "dGlvbiI6IntcIm5hbWVcIjpcImxvY2F0aW9uXCIsXCJhcmdzXCI6XCIxMDhcIn0iLCJ2aWRlb3Nfc291cmNlIjoi"
        "e1wibmFtZVwiOlwidmlkZW9zX2xpdmVcIixcImFyZ3NcIjpcIlwifSJ9"),
    QStringLiteral(
        "https://www.facebook.com/search/events/?q=free+shipping&epa=FILTERS&filters=eyJycF9jcmVh"
        "dGlvbl90aW1lIjoie1wibmFtZVwiOlwiY3JlYXRpb25fdGltZVwiLFwiYXJnc1wiOlwie1xcXCJzdGFydF95ZWFy"
        "XFxcIjpcXFwiMjAyNFxcXCIsXFxcInN0YXJ0X21vbnRoXFxcIjpcXFwiMjAyNC0yXFxcIixcXFwiZW5kX3llYXJc"
        "XFwiOlxcXCIyMDI0XFxcIixcXFwiZW5kX21vbnRoXFxcIjpcXFwiMjAyNC0yXFxcIixcXFwic3RhcnRfZGF5XFxc"
        "IjpcXFwiMjAyNC0yLTFcXFwiLFxcXCJlbmRfZGF5XFxcIjpcXFwiMjAyNC0yLTI5XFxcIn1cIn0iLCJycF9ldmVu"
        "dHNfbG9jYXRpb24iOiJ7XCJuYW1lXCI6XCJmaWx0ZXJfZXZlbnRzX2xvY2F0aW9uXCIsXCJhcmdzXCI6XCI3XCJ9"
        "In0"),
};
// odd phrase custom weeks
const QStringList kPinned2 = {
    QStringLiteral(
        "https://www.facebook.com/search/posts/?q=a%26b+%23c%2Bd+100%25+é+shop.example.com&epa=FI"
        "LTERS&filters=eyJycF9jcmVhdGlvbl90aW1lIjoie1wibmFtZVwiOlwiY3JlYXRpb25fdGltZVwiLFwiYXJnc1"
        "wiOlwie1xcXCJzdGFydF95ZWFyXFxcIjpcXFwiMjAyNFxcXCIsXFxcInN0YXJ0X21vbnRoXFxcIjpcXFwiMjAyNC"
        "0yXFxcIixcXFwiZW5kX3llYXJcXFwiOlxcXCIyMDI0XFxcIixcXFwiZW5kX21vbnRoXFxcIjpcXFwiMjAyNC0zXF"
        "xcIixcXFwic3RhcnRfZGF5XFxcIjpcXFwiMjAyNC0yLTI3XFxcIixcXFwiZW5kX2RheVxcXCI6XFxcIjIwMjQtMy"
        "0zXFxcIn1cIn0ifQ"),
    QStringLiteral(
        "https://www.facebook.com/search/posts/?q=a%26b+%23c%2Bd+100%25+é+shop.example.com&epa=FI"
        "LTERS&filters=eyJycF9jcmVhdGlvbl90aW1lIjoie1wibmFtZVwiOlwiY3JlYXRpb25fdGltZVwiLFwiYXJnc1"
        "wiOlwie1xcXCJzdGFydF95ZWFyXFxcIjpcXFwiMjAyNFxcXCIsXFxcInN0YXJ0X21vbnRoXFxcIjpcXFwiMjAyNC"
        "0zXFxcIixcXFwiZW5kX3llYXJcXFwiOlxcXCIyMDI0XFxcIixcXFwiZW5kX21vbnRoXFxcIjpcXFwiMjAyNC0zXF"
        "xcIixcXFwic3RhcnRfZGF5XFxcIjpcXFwiMjAyNC0zLTRcXFwiLFxcXCJlbmRfZGF5XFxcIjpcXFwiMjAyNC0zLT"
        "VcXFwifVwifSJ9"),
};
// this year months pages
const QStringList kPinned3 = {
    QStringLiteral(
        "https://www.facebook.com/search/pages/?q=gift+ideas&epa=FILTERS&filters=eyJycF9jcmVhdGlv"
        "bl90aW1lIjoie1wibmFtZVwiOlwiY3JlYXRpb25fdGltZVwiLFwiYXJnc1wiOlwie1xcXCJzdGFydF95ZWFyXFxc"
        "IjpcXFwiMjAyNFxcXCIsXFxcInN0YXJ0X21vbnRoXFxcIjpcXFwiMjAyNC0xXFxcIixcXFwiZW5kX3llYXJcXFwi"
        "OlxcXCIyMDI0XFxcIixcXFwiZW5kX21vbnRoXFxcIjpcXFwiMjAyNC0xXFxcIixcXFwic3RhcnRfZGF5XFxcIjpc"
        "XFwiMjAyNC0xLTFcXFwiLFxcXCJlbmRfZGF5XFxcIjpcXFwiMjAyNC0xLTMxXFxcIn1cIn0iLCJ2ZXJpZmllZCI6"
        "IntcIm5hbWVcIjpcInBhZ2VzX3ZlcmlmaWVkXCIsXCJhcmdzXCI6XCJcIn0iLCJjYXRlZ29yeSI6IntcIm5hbWVc"
        "IjpcInBhZ2VzX2NhdGVnb3J5XCIsXCJhcmdzXCI6XCIyMjAwXCJ9In0"),
    QStringLiteral(
        "https://www.facebook.com/search/pages/?q=gift+ideas&epa=FILTERS&filters=eyJycF9jcmVhdGlv"
        "bl90aW1lIjoie1wibmFtZVwiOlwiY3JlYXRpb25fdGltZVwiLFwiYXJnc1wiOlwie1xcXCJzdGFydF95ZWFyXFxc"
        "IjpcXFwiMjAyNFxcXCIsXFxcInN0YXJ0X21vbnRoXFxcIjpcXFwiMjAyNC0yXFxcIixcXFwiZW5kX3llYXJcXFwi"
        "OlxcXCIyMDI0XFxcIixcXFwiZW5kX21vbnRoXFxcIjpcXFwiMjAyNC0yXFxcIixcXFwic3RhcnRfZGF5XFxcIjpc"
        "XFwiMjAyNC0yLTFcXFwiLFxcXCJlbmRfZGF5XFxcIjpcXFwiMjAyNC0yLTI5XFxcIn1cIn0iLCJ2ZXJpZmllZCI6"
        "IntcIm5hbWVcIjpcInBhZ2VzX3ZlcmlmaWVkXCIsXCJhcmdzXCI6XCJcIn0iLCJjYXRlZ29yeSI6IntcIm5hbWVc"
        "IjpcInBhZ2VzX2NhdGVnb3J5XCIsXCJhcmdzXCI6XCIyMjAwXCJ9In0"),
    QStringLiteral(
        "https://www.facebook.com/search/pages/?q=gift+ideas&epa=FILTERS&filters=eyJycF9jcmVhdGlv"
        "bl90aW1lIjoie1wibmFtZVwiOlwiY3JlYXRpb25fdGltZVwiLFwiYXJnc1wiOlwie1xcXCJzdGFydF95ZWFyXFxc"
        "IjpcXFwiMjAyNFxcXCIsXFxcInN0YXJ0X21vbnRoXFxcIjpcXFwiMjAyNC0zXFxcIixcXFwiZW5kX3llYXJcXFwi"
        "OlxcXCIyMDI0XFxcIixcXFwiZW5kX21vbnRoXFxcIjpcXFwiMjAyNC0zXFxcIixcXFwic3RhcnRfZGF5XFxcIjpc"
        "XFwiMjAyNC0zLTFcXFwiLFxcXCJlbmRfZGF5XFxcIjpcXFwiMjAyNC0zLTE1XFxcIn1cIn0iLCJ2ZXJpZmllZCI6"
        "IntcIm5hbWVcIjpcInBhZ2VzX3ZlcmlmaWVkXCIsXCJhcmdzXCI6XCJcIn0iLCJjYXRlZ29yeSI6IntcIm5hbWVc"
        "IjpcInBhZ2VzX2NhdGVnb3J5XCIsXCJhcmdzXCI6XCIyMjAwXCJ9In0"),
};
// days leap tab
const QStringList kPinned4 = {
    QStringLiteral(
        "https://www.facebook.com/search/top/?q=x%09y&epa=FILTERS&filters=eyJycF9jcmVhdGlvbl90aW1"
        "lIjoie1wibmFtZVwiOlwiY3JlYXRpb25fdGltZVwiLFwiYXJnc1wiOlwie1xcXCJzdGFydF95ZWFyXFxcIjpcXFw"
        "iMjAyNFxcXCIsXFxcInN0YXJ0X21vbnRoXFxcIjpcXFwiMjAyNC0yXFxcIixcXFwiZW5kX3llYXJcXFwiOlxcXCI"
        "yMDI0XFxcIixcXFwiZW5kX21vbnRoXFxcIjpcXFwiMjAyNC0yXFxcIixcXFwic3RhcnRfZGF5XFxcIjpcXFwiMjA"
        "yNC0yLTI4XFxcIixcXFwiZW5kX2RheVxcXCI6XFxcIjIwMjQtMi0yOFxcXCJ9XCJ9IiwicnBfYXV0aG9yIjoie1w"
        "ibmFtZVwiOlwibWVyZ2VkX3B1YmxpY19wb3N0c1wiLFwiYXJnc1wiOlwiXCJ9IiwicnBfZ3JvdXAiOiJ7XCJuYW1"
        "lXCI6XCJncm91cF9wb3N0c1wiLFwiYXJnc1wiOlwiOTlcIn0iLCJycF9jaHJvbm9fc29ydCI6IntcIm5hbWVcIjp"
        "cImNocm9ub3NvcnRcIixcImFyZ3NcIjpcIlwifSJ9"),
    QStringLiteral(
        "https://www.facebook.com/search/top/?q=x%09y&epa=FILTERS&filters=eyJycF9jcmVhdGlvbl90aW1"
        "lIjoie1wibmFtZVwiOlwiY3JlYXRpb25fdGltZVwiLFwiYXJnc1wiOlwie1xcXCJzdGFydF95ZWFyXFxcIjpcXFw"
        "iMjAyNFxcXCIsXFxcInN0YXJ0X21vbnRoXFxcIjpcXFwiMjAyNC0yXFxcIixcXFwiZW5kX3llYXJcXFwiOlxcXCI"
        "yMDI0XFxcIixcXFwiZW5kX21vbnRoXFxcIjpcXFwiMjAyNC0yXFxcIixcXFwic3RhcnRfZGF5XFxcIjpcXFwiMjA"
        "yNC0yLTI5XFxcIixcXFwiZW5kX2RheVxcXCI6XFxcIjIwMjQtMi0yOVxcXCJ9XCJ9IiwicnBfYXV0aG9yIjoie1w"
        "ibmFtZVwiOlwibWVyZ2VkX3B1YmxpY19wb3N0c1wiLFwiYXJnc1wiOlwiXCJ9IiwicnBfZ3JvdXAiOiJ7XCJuYW1"
        "lXCI6XCJncm91cF9wb3N0c1wiLFwiYXJnc1wiOlwiOTlcIn0iLCJycF9jaHJvbm9fc29ydCI6IntcIm5hbWVcIjp"
        "cImNocm9ub3NvcnRcIixcImFyZ3NcIjpcIlwifSJ9"),
    QStringLiteral(
        "https://www.facebook.com/search/top/?q=x%09y&epa=FILTERS&filters=eyJycF9jcmVhdGlvbl90aW1"
        "lIjoie1wibmFtZVwiOlwiY3JlYXRpb25fdGltZVwiLFwiYXJnc1wiOlwie1xcXCJzdGFydF95ZWFyXFxcIjpcXFw"
        "iMjAyNFxcXCIsXFxcInN0YXJ0X21vbnRoXFxcIjpcXFwiMjAyNC0zXFxcIixcXFwiZW5kX3llYXJcXFwiOlxcXCI"
        "yMDI0XFxcIixcXFwiZW5kX21vbnRoXFxcIjpcXFwiMjAyNC0zXFxcIixcXFwic3RhcnRfZGF5XFxcIjpcXFwiMjA"
        "yNC0zLTFcXFwiLFxcXCJlbmRfZGF5XFxcIjpcXFwiMjAyNC0zLTFcXFwifVwifSIsInJwX2F1dGhvciI6IntcIm5"
        "hbWVcIjpcIm1lcmdlZF9wdWJsaWNfcG9zdHNcIixcImFyZ3NcIjpcIlwifSIsInJwX2dyb3VwIjoie1wibmFtZVw"
        "iOlwiZ3JvdXBfcG9zdHNcIixcImFyZ3NcIjpcIjk5XCJ9IiwicnBfY2hyb25vX3NvcnQiOiJ7XCJuYW1lXCI6XCJ"
        "jaHJvbm9zb3J0XCIsXCJhcmdzXCI6XCJcIn0ifQ"),
};
// people filters anytime
const QStringList kPinned5 = {
    QStringLiteral(
        "https://www.facebook.com/search/people/?q=ann+++lee&epa=FILTERS&filters=eyJlbXBsb3llciI6"
        "IntcIm5hbWVcIjpcInVzZXJzX2VtcGxveWVyXCIsXCJhcmdzXCI6XCI3XCJ9Iiwic2Nob29sIjoie1wibmFtZVwi"
        "OlwidXNlcnNfc2Nob29sXCIsXCJhcmdzXCI6XCI2XCJ9IiwiZnJpZW5kcyI6IntcIm5hbWVcIjpcInVzZXJzX2Zy"
        "aWVuZHNfb2ZfcGVvcGxlXCIsXCJhcmdzXCI6XCI1XCJ9In0"),
};
// last year author
const QStringList kPinned6 = {
    QStringLiteral(
        "https://www.facebook.com/search/photos/?q=café&epa=FILTERS&filters=eyJycF9jcmVhdGlvbl90a"
        "W1lIjoie1wibmFtZVwiOlwiY3JlYXRpb25fdGltZVwiLFwiYXJnc1wiOlwie1xcXCJzdGFydF95ZWFyXFxcIjpcX"
        "FwiMjAyM1xcXCIsXFxcInN0YXJ0X21vbnRoXFxcIjpcXFwiMjAyMy0xXFxcIixcXFwiZW5kX3llYXJcXFwiOlxcX"
        "CIyMDIzXFxcIixcXFwiZW5kX21vbnRoXFxcIjpcXFwiMjAyMy0xMlxcXCIsXFxcInN0YXJ0X2RheVxcXCI6XFxcI"
        "jIwMjMtMS0xXFxcIixcXFwiZW5kX2RheVxcXCI6XFxcIjIwMjMtMTItMzFcXFwifVwifSIsInJwX2F1dGhvciI6I"
        "ntcIm5hbWVcIjpcImF1dGhvclwiLFwiYXJnc1wiOlwiMTAwMDEyMzQ1Njc4XCJ9In0"),
    QStringLiteral(
        "https://www.facebook.com/search/places/?q=café&epa=FILTERS&filters=eyJycF9jcmVhdGlvbl90a"
        "W1lIjoie1wibmFtZVwiOlwiY3JlYXRpb25fdGltZVwiLFwiYXJnc1wiOlwie1xcXCJzdGFydF95ZWFyXFxcIjpcX"
        "FwiMjAyM1xcXCIsXFxcInN0YXJ0X21vbnRoXFxcIjpcXFwiMjAyMy0xXFxcIixcXFwiZW5kX3llYXJcXFwiOlxcX"
        "CIyMDIzXFxcIixcXFwiZW5kX21vbnRoXFxcIjpcXFwiMjAyMy0xMlxcXCIsXFxcInN0YXJ0X2RheVxcXCI6XFxcI"
        "jIwMjMtMS0xXFxcIixcXFwiZW5kX2RheVxcXCI6XFxcIjIwMjMtMTItMzFcXFwifVwifSJ9"),
};
} // namespace

// Qt Test runs the private slots as tests. Where a slot with the same name plus "_data" exists, it
// is run first and the test is repeated for each row it adds, so the names of a pair must change
// together.
class TestAddressRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void builtInSetsRead_data();
    void builtInSetsRead();
    void composedAddresses_data();
    void composedAddresses();
    void phraseEncoding_data();
    void phraseEncoding();
    void classicAddressesUnchanged_data();
    void classicAddressesUnchanged();
    void workedExample_data();
    void workedExample();
    void refusedFilters_data();
    void refusedFilters();
    void idsAreDigits_data();
    void idsAreDigits();
    void badRules_data();
    void badRules();
    void badRuleFiles_data();
    void badRuleFiles();
    void userSetReplacesBuiltIn();

private:
    // The two helpers are plain private methods, not slots, or Qt Test would take them for tests.
    // A failed check inside them returns from the helper only; a caller that should stop then has
    // to ask QTest::currentTestFailed().
    void checkAddress(const QString& set, const SearchAddress& address, const QStringList& filters);
    void checkBookKeepsBuiltIns(const AddressRuleBook& book, const QString& path,
                                const QString& problem);
};

void TestAddressRules::builtInSetsRead_data()
{
    QTest::addColumn<QString>("set");
    QTest::newRow("classic") << kClassic;
    QTest::newRow("current") << kCurrent;
}

// Reads each built-in set in two ways, by parsing its bytes and by asking a book, and expects
// equal rules from both.
void TestAddressRules::builtInSetsRead()
{
    QFETCH(QString, set);
    const ReadRules read = parseAddressRules(builtInRuleFile(set));
    // Comes before anything that dereferences read.rules, and shows the parser's reason if there
    // are none.
    QVERIFY2(read.rules, qPrintable(read.problem));
    QCOMPARE(read.rules->name, set);
    // A book made without a folder offers the built-in sets.
    const AddressRuleBook book;
    QVERIFY(book.find(set));
    QCOMPARE(*book.find(set), *read.rules);
    QVERIFY(book.entry(set)->builtIn());
    QCOMPARE(book.fileOf(set), builtInRuleFile(set));
    // classicRules() is the default the program uses when no set is passed, so it must not drift
    // from the file.
    if (set == kClassic)
        QCOMPARE(classicRules(), *read.rules);

    // Only the names and order of the filters are compared here. Their keys, names, IDs and post
    // types are checked by composedAddresses() on the addresses themselves.
    QStringList given;
    for (const RuleFilter& filter : std::as_const(read.rules->filters))
        given << filter.filter;
    QStringList intended;
    for (const IntendedFilter& filter : intendedFilters(set))
        intended << filter.filter;
    QCOMPARE(given, intended);
}

// Crosses periods, splits, post types and filters for both sets. Rows that must be refused are
// left in on purpose: the test works out from the request which outcome is due, so a row needs no
// column for it.
void TestAddressRules::composedAddresses_data()
{
    QTest::addColumn<QString>("set");
    QTest::addColumn<SearchRequest>("request");
    QTest::addColumn<QStringList>("filters");

    const std::pair<const char*, PeriodChoice> periods[] = {
        {"anytime", PeriodChoice::Anytime},    {"this month", PeriodChoice::ThisMonth},
        {"this year", PeriodChoice::ThisYear}, {"last month", PeriodChoice::LastMonth},
        {"last year", PeriodChoice::LastYear}, {"custom", PeriodChoice::Custom},
    };
    const std::pair<const char*, PeriodSplit> splits[] = {
        {"whole", PeriodSplit::None},
        {"days", PeriodSplit::Days},
        {"weeks", PeriodSplit::Weeks},
        {"months", PeriodSplit::Months},
    };
    for (const QString& set : {kClassic, kCurrent}) {
        // The text behind qPrintable() lives only until the end of the statement, which is enough
        // because newRow() copies the name.
        const auto row = [&set](const QString& what) -> QTestData& {
            return QTest::newRow(qPrintable(set + u' ' + what));
        };
        // Twenty-four rows for each set, among them anytime with a split, which has no days to
        // divide and must be refused.
        for (const auto& [periodName, period] : periods) {
            for (const auto& [splitName, split] : splits) {
                row(QLatin1String(periodName) + u' ' + QLatin1String(splitName))
                    << set << allTypes(period, split) << QStringList();
            }
        }
        // One type at a time with a location filter: types that the filter does not cover must
        // carry the period alone.
        for (int i = 0; i < kPostTypeCount; ++i) {
            SearchRequest one = allTypes(PeriodChoice::LastMonth);
            one.ticked.fill(false);
            one.ticked[i] = true;
            row(QStringLiteral("only ") + postTypes()[i].value)
                << set << one << QStringList{QStringLiteral("location")};
        }
        // Both sets get each filter of the program, so for the current set many of these rows test
        // the refusal. The three periods cover a filter without dates, with one slice and with
        // several slices.
        for (const QString& filter : ruleFilterNames()) {
            row(filter + QStringLiteral(" anytime"))
                << set << allTypes(PeriodChoice::Anytime) << QStringList{filter};
            row(filter + QStringLiteral(" this month"))
                << set << allTypes(PeriodChoice::ThisMonth) << QStringList{filter};
            row(filter + QStringLiteral(" custom days"))
                << set << allTypes(PeriodChoice::Custom, PeriodSplit::Days) << QStringList{filter};
        }
    }
    QTest::newRow("classic author location newest by weeks")
        << kClassic << allTypes(PeriodChoice::ThisMonth, PeriodSplit::Weeks)
        << QStringList{"author", "location", "newest-first"};
    // No two of these filters write the same key, which checkAddress() needs for its map. For that
    // reason "author" is absent next to "public-only", and there is a single video source.
    QTest::newRow("classic one filter for each kind")
        << kClassic << allTypes(PeriodChoice::LastMonth)
        << QStringList{"public-only", "group",       "newest-first",   "city",
                       "category",    "videos-feed", "events-location"};
    // Without a period, the addresses of types other than people must come out with no filter
    // object at all.
    QTest::newRow("classic people anytime")
        << kClassic << allTypes(PeriodChoice::Anytime)
        << QStringList{"city", "employer", "school", "friends-of"};
    QTest::newRow("classic pages by months")
        << kClassic << allTypes(PeriodChoice::LastYear, PeriodSplit::Months)
        << QStringList{"verified-only", "category"};
    // Fifteen slices, 1 to 15 March, for each post type.
    QTest::newRow("current all three by days")
        << kCurrent << allTypes(PeriodChoice::ThisMonth, PeriodSplit::Days)
        << QStringList{"public-only", "location", "newest-first"};
    QTest::newRow("current public newest anytime") << kCurrent << allTypes(PeriodChoice::Anytime)
                                                   << QStringList{"public-only", "newest-first"};
    QTest::newRow("current location newest custom weeks")
        << kCurrent << allTypes(PeriodChoice::Custom, PeriodSplit::Weeks)
        << QStringList{"location", "newest-first"};
}

// Settles first whether the request has to be refused, and then checks number, order and content
// of the addresses. The order of the slices and types is part of what is expected.
void TestAddressRules::composedAddresses()
{
    QFETCH(QString, set);
    QFETCH(SearchRequest, request);
    QFETCH(QStringList, filters);
    const AddressRuleBook book;
    const AddressRules* rules = book.find(set);
    QVERIFY(rules);
    // QFETCH gave this test its own copy of the request, so the filters set here do not leak into
    // other rows.
    for (const QString& filter : std::as_const(filters))
        setFilter(&request.filters, filter);

    QList<SearchAddress> got;
    const ComposeCheck check = forEachSearchAddress(
        request, kToday, *rules, [&got](const SearchAddress& address) { got << address; });

    const QList<IntendedFilter>& intended = intendedFilters(set);
    // One filter outside the set's table is enough to refuse the whole request; the other filters
    // must not be sent without it, as the search would be wider than asked.
    const bool lacking = std::any_of(filters.begin(), filters.end(), [&](const QString& f) {
        return std::none_of(intended.begin(), intended.end(),
                            [&](const IntendedFilter& i) { return i.filter == f; });
    });
    if (lacking) {
        // A refusal has to come before the first address, hence the check that the callback was
        // not called.
        QVERIFY(!check.filtersRefused.isEmpty());
        QVERIFY(got.isEmpty());
        return;
    }
    // Anytime has no first and last day, so there is nothing to split.
    if (request.period == PeriodChoice::Anytime && request.split != PeriodSplit::None) {
        QVERIFY(!check.splitRefused.isEmpty());
        QVERIFY(got.isEmpty());
        return;
    }
    QVERIFY2(check.ok(), qPrintable(check.message()));

    // Indices of the ticked types in rising order, the order in which addresses of one slice must
    // follow each other.
    QList<int> types;
    for (int i = 0; i < kPostTypeCount; ++i) {
        if (request.ticked[i])
            types << i;
    }
    const QList<DateSlice> slices = expectedSlices(request);
    // Checked before the loop, since the loop indexes both lists by n.
    QCOMPARE(got.size(), slices.size() * types.size());
    // Types change fastest: all types of the first slice come first, then those of the second.
    // With three ticked types, address 4 is type 4 % 3 = 1 of slice 4 / 3 = 1.
    for (qsizetype n = 0; n < got.size(); ++n) {
        QCOMPARE(got[n].postType, types[n % types.size()]);
        QCOMPARE(got[n].slice, slices[n / types.size()]);
        checkAddress(set, got[n], filters);
        // A failed check in checkAddress() does not end this function. Stopping here keeps one
        // fault from being reported for each remaining address and prints the address concerned.
        if (QTest::currentTestFailed()) {
            qWarning("address %lld: %s", qlonglong(n), qPrintable(got[n].text));
            return;
        }
    }
}

// Takes one address apart from the outside in. It expects the phrase of allTypes() and IDs from
// idOf(), so it suits only requests built with these helpers.
void TestAddressRules::checkAddress(const QString& set, const SearchAddress& address,
                                    const QStringList& filters)
{
    const bool classic = set == kClassic;
    const QString type = postTypes()[address.postType].value;
    // Strict mode makes a malformed address invalid, where the default mode would quietly repair
    // it.
    const QUrl url(address.text, QUrl::StrictMode);
    QVERIFY(url.isValid());
    QCOMPARE(url.scheme(), QStringLiteral("https"));
    QCOMPARE(url.host(), QStringLiteral("www.facebook.com"));
    // QUrl gives -1 when the address names no port.
    QCOMPARE(url.port(), -1);
    QVERIFY(url.userInfo().isEmpty());
    QVERIFY(!url.hasFragment());
    // The classic paths end in a slash and the current ones do not.
    QCOMPARE(url.path(), QStringLiteral("/search/") + type + (classic ? u"/" : u""));
    QCOMPARE(rawQueryValue(url, QStringLiteral("q")),
             classic ? QStringLiteral("free+shipping") : QStringLiteral("free%20shipping"));

    const QString suffix = keySuffixOf(set);
    const QString periodKey = QStringLiteral("rp_creation_time") + suffix;
    // A slice without dates marks a search over anytime, whose object must hold no period member.
    const bool dated = address.slice.start.isValid();
    // Keyed by the full key, so of two filters with one key only the last would be kept. The rows
    // never combine such filters.
    QMap<QString, std::pair<QString, QString>> members; // key: name, args
    for (const IntendedFilter& f : intendedFilters(set)) {
        // Both must hold: the row asks for the filter, and the filter covers this post type. With
        // "city" set, the people address gets the member and the top address does not.
        if (filters.contains(f.filter) && f.postTypes.contains(type))
            members.insert(f.key + suffix, {f.name, f.takesId ? idOf(f.filter) : QString()});
    }

    QStringList names;
    const QUrlQuery query(url);
    for (const auto& item : query.queryItems())
        names << item.first;
    // With neither dates nor members, the address ends after the phrase and must not carry an
    // empty filter object. This is the case for the top address of an anytime search filtered by
    // city.
    if (!dated && members.isEmpty()) {
        QCOMPARE(names, QStringList{QStringLiteral("q")});
        return;
    }
    const QStringList withObject =
        classic ? QStringList{"q", "epa", "filters"} : QStringList{"q", "filters"};
    // Compares the order of the parameters as well as their names, and a parameter too many fails
    // too.
    QCOMPARE(names, withObject);
    if (classic)
        QCOMPARE(query.queryItemValue(QStringLiteral("epa")), QStringLiteral("FILTERS"));

    const QByteArray object =
        decodedFilterObject(set, rawQueryValue(url, QStringLiteral("filters")));
    QVERIFY2(!object.isEmpty(), "the filters parameter is not Base64 of the set's form");
    // The object must be pure ASCII. The cast is needed because char may be signed, and a byte
    // above 0x7F would then be negative and pass the comparison.
    for (const char c : object)
        QVERIFY(uchar(c) < 0x80);
    const QJsonObject outer = parsedObject(object, QStringLiteral("the filter object"));
    QStringList keys = members.keys();
    if (dated)
        keys << periodKey;
    // QJsonObject::keys() comes sorted, so the expected list has to be sorted again after the
    // period's key was added at its end.
    keys.sort();
    QCOMPARE(outer.keys(), keys);

    for (const QString& key : std::as_const(keys)) {
        // Each value is a text that holds JSON, not a nested object. The period goes one level
        // deeper, as its "args" text holds an object again.
        QVERIFY2(outer.value(key).isString(), qPrintable(key));
        const QJsonObject inner = parsedObject(outer.value(key).toString().toUtf8(), key);
        // Sorted, so "args" stands before "name" whatever order the address uses.
        QCOMPARE(inner.keys(), (QStringList{"args", "name"}));
        QVERIFY(inner.value(QStringLiteral("name")).isString());
        QVERIFY(inner.value(QStringLiteral("args")).isString());
        const QString name = inner.value(QStringLiteral("name")).toString();
        const QString args = inner.value(QStringLiteral("args")).toString();
        // For filters "args" is the bare ID or an empty text and is not parsed further.
        if (key != periodKey) {
            QCOMPARE(name, members.value(key).first);
            QCOMPARE(args, members.value(key).second);
            continue;
        }
        QCOMPARE(name, QStringLiteral("creation_time"));
        const QDate start = address.slice.start;
        const QDate end = address.slice.end;
        const QJsonObject days = parsedObject(args.toUtf8(), QStringLiteral("the period's args"));
        // All six values are texts, and month and day repeat what is above them: 1 March 2024
        // gives the year "2024", the month "2024-3" and the day "2024-3-1".
        const QJsonObject expected{
            {"start_year", QString::number(start.year())},
            {"start_month", plainDate(start).section(u'-', 0, 1)},
            {"end_year", QString::number(end.year())},
            {"end_month", plainDate(end).section(u'-', 0, 1)},
            {"start_day", plainDate(start)},
            {"end_day", plainDate(end)},
        };
        // Both sides are written out with sorted members, so order plays no part here. The exact
        // order of the bytes is held by the pinned addresses and the worked examples.
        QCOMPARE(QJsonDocument(days).toJson(QJsonDocument::Compact),
                 QJsonDocument(expected).toJson(QJsonDocument::Compact));
    }
}

// The last column is the phrase exactly as it must stand between "?q=" and the next "&".
void TestAddressRules::phraseEncoding_data()
{
    QTest::addColumn<QString>("set");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("raw");

    // Blanks at the ends go, while the three inside stay three: one "+" for each, not one for the
    // run.
    QTest::newRow("classic blanks") << kClassic << " free   shipping "
                                    << ""
                                    << "free+++shipping";
    // The two phrases are joined by a single blank.
    QTest::newRow("classic second phrase") << kClassic << "gift"
                                           << "shop.example.com"
                                           << "gift+shop.example.com";
    // Left as they are, these characters would end the query value or change its meaning: "&"
    // begins a new parameter, "#" a fragment, "+" reads as a blank and "%" starts an escape.
    QTest::newRow("classic query marks") << kClassic << "a&b #c+d 100%"
                                         << ""
                                         << "a%26b+%23c%2Bd+100%25";
    // The classic form leaves slash, question mark, equals sign and letters beyond ASCII alone.
    // The current form escapes them in the rows further down.
    QTest::newRow("classic kept as typed") << kClassic << "x/y?z=1 é 日本"
                                           << ""
                                           << "x/y?z=1+é+日本";
    // A tab inside the phrase is escaped and not treated as a blank, so it becomes "%09" and not
    // "+".
    QTest::newRow("classic tab inside") << kClassic << "x\ty"
                                        << ""
                                        << "x%09y";
    QTest::newRow("current blanks") << kCurrent << " free   shipping "
                                    << ""
                                    << "free%20%20%20shipping";
    // With an empty first phrase, no blank of the join may be left at the front.
    QTest::newRow("current second phrase") << kCurrent << ""
                                           << "shop.example.com"
                                           << "shop.example.com";
    QTest::newRow("current query marks") << kCurrent << "a&b #c+d 100%"
                                         << ""
                                         << "a%26b%20%23c%2Bd%20100%25";
    QTest::newRow("current slash question equals") << kCurrent << "x/y?z=1"
                                                   << ""
                                                   << "x%2Fy%3Fz%3D1";
    // Escaped byte by byte from UTF-8. The emoji takes two QChars in the string, but must come out
    // as one sequence of four bytes and not as two halves.
    QTest::newRow("current letters beyond ASCII")
        << kCurrent << "café 日本 😀"
        << ""
        << "caf%C3%A9%20%E6%97%A5%E6%9C%AC%20%F0%9F%98%80";
    // The unreserved marks of RFC 3986 stay as they are.
    QTest::newRow("current unreserved marks") << kCurrent << "a-b.c_d~e"
                                              << ""
                                              << "a-b.c_d~e";
    QTest::newRow("current tab inside") << kCurrent << "x\ty"
                                        << ""
                                        << "x%09y";
}

void TestAddressRules::phraseEncoding()
{
    QFETCH(QString, set);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, raw);
    SearchRequest request = allTypes(PeriodChoice::ThisMonth);
    request.firstPhrase = first;
    request.secondPhrase = second;
    // The temporary book lives until the end of this statement, so the rules it hands out can be
    // used throughout the call.
    const ComposedSearch composed = composeSearch(request, kToday, *AddressRuleBook().find(set));
    QVERIFY(composed.check.ok());
    // An unsplit month is one slice, which leaves one address for each post type.
    QCOMPARE(composed.addresses.size(), kPostTypeCount);
    for (const SearchAddress& address : composed.addresses) {
        // Cut from the text itself, because QUrl would rewrite the letters that the classic form
        // leaves unescaped. The 3 steps over "?q=".
        const qsizetype q = address.text.indexOf(QStringLiteral("?q=")) + 3;
        // There is always a next parameter here, as the period of the request brings a filter
        // object with it.
        const qsizetype amp = address.text.indexOf(u'&', q);
        QCOMPARE(address.text.mid(q, amp - q), raw);
        if (set == kCurrent) {
            // Every reserved character is escaped, so a reader of the query
            // gets the phrase back as it was typed.
            const QUrlQuery query{QUrl(address.text)};
            // The outer trimmed() removes the joining blank when one of the phrases is empty.
            QCOMPARE(query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded),
                     QString(first.trimmed() + u' ' + second.trimmed()).trimmed());
            // Only q and filters: an unescaped "&" in the phrase would show as a further
            // parameter.
            QCOMPARE(query.queryItems().size(), 2);
        }
    }
}

// Each row rebuilds a request whose addresses are pinned above as whole texts, so a change in the
// order of members, in escaping or in padding shows as well.
void TestAddressRules::classicAddressesUnchanged_data()
{
    QTest::addColumn<SearchRequest>("request");
    QTest::addColumn<QStringList>("expected");

    // Ticks by name, starting from an array with nothing ticked.
    const auto types = [](std::initializer_list<const char*> values) {
        std::array<bool, kPostTypeCount> ticked{};
        for (const char* value : values)
            ticked[postTypeIndex(QString::fromLatin1(value))] = true;
        return ticked;
    };
    SearchRequest r;
    r.firstPhrase = QStringLiteral("free shipping");
    r.ticked = types({"top", "posts"});
    QTest::newRow("anytime two types") << r << kPinned0;

    // Starts over from a default request. Without it, filters and dates of the row before would
    // carry over; the rows below do the same.
    r = {};
    r.firstPhrase = QStringLiteral("free shipping");
    r.ticked = types({"top", "people", "videos", "events"});
    r.period = PeriodChoice::LastMonth;
    // The four filters cover different post types: location goes to top and videos, city to
    // people, the live source to videos, and the last one to events. Each address must pick out
    // its own.
    r.filters.locationId = QStringLiteral("108");
    r.filters.cityId = QStringLiteral("42");
    r.filters.videoSource = VideoSource::Live;
    r.filters.eventsLocationId = QStringLiteral("7");
    QTest::newRow("last month, filters per post type") << r << kPinned1;

    r = {};
    r.firstPhrase = QStringLiteral(" a&b #c+d 100% é ");
    r.secondPhrase = QStringLiteral("shop.example.com");
    r.ticked = types({"posts"});
    r.period = PeriodChoice::Custom;
    r.dtStart = QDate(2024, 2, 27);
    r.dtEnd = QDate(2024, 3, 5);
    // Two slices: 27 February to Sunday 3 March, and 4 to 5 March. The second ends with the period
    // and not with the week.
    r.split = PeriodSplit::Weeks;
    QTest::newRow("odd phrase, custom by weeks") << r << kPinned2;

    r = {};
    r.firstPhrase = QStringLiteral("gift ideas");
    r.ticked = types({"pages"});
    r.period = PeriodChoice::ThisYear;
    // Three slices: January, February to the 29th, and 1 to 15 March, since this year ends at
    // kToday.
    r.split = PeriodSplit::Months;
    r.filters.verifiedOnly = true;
    r.filters.categoryId = QStringLiteral("2200");
    QTest::newRow("this year by months, pages") << r << kPinned3;

    r = {};
    r.firstPhrase = QStringLiteral("x\ty");
    r.ticked = types({"top"});
    r.period = PeriodChoice::Custom;
    r.dtStart = QDate(2024, 2, 28);
    r.dtEnd = QDate(2024, 3, 1);
    // Three slices: 28 and 29 February and 1 March, so the leap day must neither be skipped nor
    // doubled.
    r.split = PeriodSplit::Days;
    r.filters.newestFirst = true;
    r.filters.publicOnly = true;
    r.filters.groupId = QStringLiteral("99");
    QTest::newRow("leap day by days, tab in phrase") << r << kPinned4;

    r = {};
    r.firstPhrase = QStringLiteral("  ann   lee  ");
    r.ticked = types({"people"});
    r.filters.friendsOfId = QStringLiteral("5");
    r.filters.schoolId = QStringLiteral("6");
    r.filters.employerId = QStringLiteral("7");
    QTest::newRow("people filters, anytime") << r << kPinned5;

    r = {};
    r.firstPhrase = QStringLiteral("café");
    r.ticked = types({"photos", "places"});
    r.period = PeriodChoice::LastYear;
    // The author filter covers photos but not places, so the two addresses differ in more than
    // their path.
    r.filters.authorId = QStringLiteral("100012345678");
    QTest::newRow("last year, author") << r << kPinned6;
}

// Runs one request through three ways in: the set looked up in a book, the default without a set,
// and ComposeSearchAddresses(). All must give the same addresses in the same order.
void TestAddressRules::classicAddressesUnchanged()
{
    QFETCH(SearchRequest, request);
    QFETCH(QStringList, expected);
    QCOMPARE(composeSearch(request, kToday, *AddressRuleBook().find(kClassic)).texts(), expected);
    QCOMPARE(composeSearch(request, kToday).texts(), expected);
    QCOMPARE(ComposeSearchAddresses(request, kToday).addresses, expected);
}

void TestAddressRules::workedExample_data()
{
    QTest::addColumn<QString>("set");
    QTest::addColumn<QString>("address");
    // Number of characters as they stand in the address, with any escapes; objectSize counts the
    // bytes after decoding.
    QTest::addColumn<int>("filterSize"); // of the filters parameter
    QTest::addColumn<int>("objectSize");
    // 265 bytes are 88 groups of three and one byte over: 88 * 4 + 2 = 354 characters once the two
    // "=" are cut.
    QTest::newRow("classic")
        << kClassic
        << QStringLiteral(
               "https://www.facebook.com/search/posts/?q=free+shipping&epa=FILTERS&filters="
               "eyJycF9jcmVhdGlvbl90aW1lIjoie1wibmFtZVwiOlwiY3JlYXRpb25fdGltZVwiLFwiYXJnc1wiOlwie1x"
               "cXCJ"
               "zdGFydF95ZWFyXFxcIjpcXFwiMjAyNFxcXCIsXFxcInN0YXJ0X21vbnRoXFxcIjpcXFwiMjAyNC0zXFxcIi"
               "xcXFw"
               "iZW5kX3llYXJcXFwiOlxcXCIyMDI0XFxcIixcXFwiZW5kX21vbnRoXFxcIjpcXFwiMjAyNC0zXFxcIixcXF"
               "wic3R"
               "hcnRfZGF5XFxcIjpcXFwiMjAyNC0zLTFcXFwiLFxcXCJlbmRfZGF5XFxcIjpcXFwiMjAyNC0zLTMxXFxcIn"
               "1cIn0"
               "ifQ")
        << 354 << 265;
    // The key suffix ":0" adds two bytes to the 265 of the classic object. 267 is a multiple of
    // three, so the 356 characters need no padding.
    QTest::newRow("current")
        << kCurrent
        << QStringLiteral("https://www.facebook.com/search/posts?q=free%20shipping&filters="
                          "eyJycF9jcmVhdGlvbl90aW1lOjAiOiJ7XCJuYW1lXCI6XCJjcmVhdGlvbl90aW1lXCIsXCJh"
                          "cmdzXCI6XCJ7XFx"
                          "cInN0YXJ0X3llYXJcXFwiOlxcXCIyMDI0XFxcIixcXFwic3RhcnRfbW9udGhcXFwiOlxcXCI"
                          "yMDI0LTNcXFwiLFx"
                          "cXCJlbmRfeWVhclxcXCI6XFxcIjIwMjRcXFwiLFxcXCJlbmRfbW9udGhcXFwiOlxcXCIyMDI"
                          "0LTNcXFwiLFxcXCJ"
                          "zdGFydF9kYXlcXFwiOlxcXCIyMDI0LTMtMVxcXCIsXFxcImVuZF9kYXlcXFwiOlxcXCIyMDI"
                          "0LTMtMzFcXFwifVw"
                          "ifSJ9")
        << 356 << 267;
}

void TestAddressRules::workedExample()
{
    // The phrase "free shipping", Posts, This month on 15 March 2024, as
    // docs/address-rules.md shows it for each built-in set.
    QFETCH(QString, set);
    QFETCH(QString, address);
    QFETCH(int, filterSize);
    QFETCH(int, objectSize);
    SearchRequest request = allTypes(PeriodChoice::ThisMonth);
    request.ticked.fill(false);
    // Index 1 is the posts type, as the expected paths show.
    request.ticked[1] = true;
    const ComposedSearch composed = composeSearch(request, kToday, *AddressRuleBook().find(set));
    QCOMPARE(composed.texts(), QStringList{address});
    // Read from the expected address, which the comparison above has just found equal to the
    // composed one.
    const QString s = rawQueryValue(QUrl(address), QStringLiteral("filters"));
    QCOMPARE(s.size(), filterSize);
    const QByteArray object = decodedFilterObject(set, s);
    QCOMPARE(object.size(), objectSize);
    // The remaining checks hold only for Base64 with its padding cut and keys without a suffix.
    if (set != kClassic)
        return;
    // The separate function for a date filter must write the very same bytes as the rule set.
    QCOMPARE(QString::fromLatin1(object), BuildDateFilter("2024", "3", "1", "2024", "3", "31"));
    // Standard Base64 of the object differs from the parameter only by the two "=", so nothing but
    // the padding was cut.
    QCOMPARE(QString::fromLatin1(object.toBase64()), s + QStringLiteral("=="));
}

// The rows name texts the refusal must contain, so that the user learns which filter and which set
// are concerned.
void TestAddressRules::refusedFilters_data()
{
    QTest::addColumn<QString>("set");
    QTest::addColumn<QStringList>("filters");
    QTest::addColumn<QStringList>("named");

    // One row for each filter of the program that the current set lacks, worked out from the
    // intended table. A filter added to the program without an entry there gets its row by itself.
    for (const QString& filter : ruleFilterNames()) {
        const QList<IntendedFilter>& current = intendedFilters(kCurrent);
        if (std::any_of(current.begin(), current.end(),
                        [&](const IntendedFilter& f) { return f.filter == filter; }))
            continue;
        // filtersText() gives the program's own wording for the filter, which the refusal is
        // expected to quote.
        SearchFilters one;
        setFilter(&one, filter);
        QTest::newRow(qPrintable(u"current " + filter))
            << kCurrent << QStringList{filter} << QStringList{filtersText(one), "\"current\""};
    }
    // One filter the set knows and one it lacks: the message has to name only the second.
    QTest::newRow("current author beside location")
        << kCurrent << QStringList{"location", "author"}
        << QStringList{"Posts by " + idOf("author"), "\"current\""};
    // Both filters are in the classic set, but they write the same key, rp_author, and one object
    // can't hold both.
    QTest::newRow("classic author and public only")
        << kClassic << QStringList{"author", "public-only"}
        << QStringList{"Posts by " + idOf("author"), "Public posts only", "exclude each other"};
}

void TestAddressRules::refusedFilters()
{
    QFETCH(QString, set);
    QFETCH(QStringList, filters);
    QFETCH(QStringList, named);
    // Split by days on purpose: many addresses would follow, and not even the first may be handed
    // out before the refusal.
    SearchRequest request = allTypes(PeriodChoice::ThisMonth, PeriodSplit::Days);
    for (const QString& filter : std::as_const(filters))
        setFilter(&request.filters, filter);
    int handedOut = 0;
    const ComposeCheck check =
        forEachSearchAddress(request, kToday, *AddressRuleBook().find(set),
                             [&handedOut](const SearchAddress&) { ++handedOut; });
    QCOMPARE(handedOut, 0);
    QVERIFY(!check.ok());
    // The request is sound except for its filters, so no other complaint may appear, and the whole
    // message must be the one about the filters.
    QVERIFY(!check.phraseMissing);
    QVERIFY(check.splitRefused.isEmpty());
    QCOMPARE(check.message(), check.filtersRefused);
    for (const QString& name : std::as_const(named))
        QVERIFY2(check.filtersRefused.contains(name), qPrintable(check.filtersRefused));
    // "Tagged at" begins the text of the location filter, which the current set supports and must
    // not blame.
    if (set == kCurrent && filters.contains(u"location"))
        QVERIFY2(!check.filtersRefused.contains(QStringLiteral("Tagged at")),
                 qPrintable(check.filtersRefused));
}

void TestAddressRules::idsAreDigits_data()
{
    QTest::addColumn<QString>("set");
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("taken");

    for (const QString& set : {kClassic, kCurrent}) {
        const auto row = [&set](const char* what) -> QTestData& {
            return QTest::newRow(qPrintable(set + u' ' + QLatin1String(what)));
        };
        // Twenty digits is the longest ID taken, and the row with twenty-one holds the other side
        // of the limit.
        row("twenty digits") << set << QStringLiteral("12345678901234567890") << true;
        row("one digit") << set << QStringLiteral("7") << true;
        row("twenty-one digits") << set << QStringLiteral("123456789012345678901") << false;
        // The quotes are escaped as they would stand at the innermost level, followed by a member
        // of their own, so a check for bare quotes alone would not be enough.
        row("quote and member") << set << QStringLiteral(R"(1\\\",\\\"rp_x\\\":\\\"2)") << false;
        row("plain quote") << set << QStringLiteral("1\"2") << false;
        row("letters") << set << QStringLiteral("zuck") << false;
        row("blank inside") << set << QStringLiteral("12 34") << false;
        // Arabic-Indic digits: QChar::isDigit() accepts them, but only 0 to 9 may pass here.
        row("digits of another script") << set << QStringLiteral("\u0661\u0662") << false;
    }
}

void TestAddressRules::idsAreDigits()
{
    // An ID goes into the filter object as it is, inside three levels of
    // JSON strings; anything but digits could end a string early.
    QFETCH(QString, set);
    QFETCH(QString, id);
    QFETCH(bool, taken);
    SearchRequest request = allTypes(PeriodChoice::ThisMonth);
    request.filters.locationId = id;
    QStringList texts;
    const ComposeCheck check =
        forEachSearchAddress(request, kToday, *AddressRuleBook().find(set),
                             [&texts](const SearchAddress& address) { texts << address.text; });
    if (taken) {
        QVERIFY2(check.ok(), qPrintable(check.message()));
        // One slice, so one address for each post type.
        QCOMPARE(texts.size(), kPostTypeCount);
        return;
    }
    QVERIFY(texts.isEmpty());
    // The refusal quotes the ID as it was given, followed by a colon and the reason.
    QVERIFY2(check.filtersRefused.startsWith(QStringLiteral("Tagged at ") + id + u':'),
             qPrintable(check.filtersRefused));
}

// Each row breaks one rule of a valid file and gives the start of the expected problem, which
// leads with the path of the faulty member, such as "paths.top" or "filters[0].key".
void TestAddressRules::badRules_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("problem"); // how the problem begins

    const auto path = [](const QString& top) {
        return classicWithMember(QStringLiteral("paths"), QStringLiteral("top"), QJsonValue(top));
    };
    const auto host = [](const QString& name) {
        return classicWith([&name](QJsonObject& root) { root.insert("host", name); });
    };
    // Builds the message around the quoted host, so the rows give only the host and the reason.
    const auto hostRow = [&host](const char* row, const QString& name, const char* reason) {
        QTest::newRow(row) << host(name)
                           << QStringLiteral("host: \"%1\" %2").arg(name, QLatin1String(reason));
    };
    const QString single = QStringLiteral(" must begin with a single \"/\"");

    // Only the start is fixed, as the detail in the brackets is left open.
    QTest::newRow("not JSON") << QByteArray(R"({"format": 1,)") << "not JSON (";
    QTest::newRow("empty") << QByteArray() << "not JSON (";
    QTest::newRow("a list") << QByteArray("[1]") << "not a JSON object";
    QTest::newRow("format 2") << classicWith([](QJsonObject& r) { r.insert("format", 2); })
                              << "format: must be 1; this version reads no other";
    // The text "1" does not stand in for the number 1.
    QTest::newRow("format as text")
        << classicWith([](QJsonObject& r) { r.insert("format", "1"); }) << "format: must be 1";
    QTest::newRow("no format") << classicWith([](QJsonObject& r) { r.remove("format"); })
                               << "format: missing";
    QTest::newRow("name with a capital")
        << classicWith([](QJsonObject& r) { r.insert("name", "Classic"); })
        << "name: must begin with a small letter";
    // A single blank counts as empty.
    QTest::newRow("empty description")
        << classicWith([](QJsonObject& r) { r.insert("description", " "); })
        << "description: must not be empty";
    QTest::newRow("missing post type path")
        << classicWithMember("paths", "events", std::nullopt) << "paths.events: missing";
    QTest::newRow("path not a text")
        << classicWithMember("paths", "top", QJsonValue(5)) << "paths.top: must be a text";
    hostRow("foreign host", "evil.com", "is not facebook.com or a host under it");
    // The allowed domain has to end the host, not merely occur in it.
    hostRow("facebook.com before a foreign host", "facebook.com.evil.com",
            "is not facebook.com or a host under it");
    // The match has to begin at a dot: this name ends in "facebook.com" but is a different domain.
    hostRow("facebook.com ending a foreign name", "evilfacebook.com",
            "is not facebook.com or a host under it");
    hostRow("empty label", "www..facebook.com", "is not a host name");
    hostRow("leading dot", ".facebook.com", "is not a host name");
    // Port, user and capitals are refused as part of the host, although the last two hosts would
    // lead to the allowed domain. The host member takes a plain name in small letters and nothing
    // else.
    hostRow("host with a port", "www.facebook.com:443", "is not a host name");
    hostRow("host with a user", "evil.com@www.facebook.com", "is not a host name");
    hostRow("host in capitals", "WWW.FACEBOOK.COM", "is not a host name");
    hostRow("label ending in a hyphen", "ww-.facebook.com", "is not a host name");
    // DNS allows at most 63 characters in a label, so this is one too many.
    hostRow("label of 64 letters", QString(64, u'a') + QStringLiteral(".facebook.com"),
            "is not a host name");
    QTest::newRow("path with a scheme")
        << path("https://x/") << "paths.top: \"https://x/\"" + single;
    // It does begin with a slash, but two of them introduce a host in a URL reference, so only a
    // single one is accepted.
    QTest::newRow("path with a host of its own")
        << path("//evil.com/x") << "paths.top: \"//evil.com/x\"" + single;
    QTest::newRow("path without its slash")
        << path("search/top") << "paths.top: \"search/top\"" + single;
    QTest::newRow("path with a colon")
        << path("/x:80/") << "paths.top: \"/x:80/\" holds a scheme or port; give the path only";
    // The path is "/\evil.com" once the C++ escape is read. Browsers treat a backslash like a
    // slash, which would make this the same as the double slash above.
    QTest::newRow("path with a backslash")
        << path("/\\evil.com") << "paths.top: \"/\\evil.com\" may hold only letters, digits and";
    // A query or fragment in the path would come before the one the composer adds.
    QTest::newRow("path with a query")
        << path("/search/top?x=1") << "paths.top: \"/search/top?x=1\" may hold only";
    QTest::newRow("path with a fragment")
        << path("/search/top#x") << "paths.top: \"/search/top#x\" may hold only";
    QTest::newRow("path climbing out")
        << path("/search/../../x") << "paths.top: \"/search/../../x\" climbs out of its folder";
    // Unknown members are refused instead of ignored, so a misspelt name is noticed.
    QTest::newRow("unknown post type path")
        << classicWithMember("paths", "reels", QJsonValue("/reels/"))
        << "paths.reels: unknown field";
    QTest::newRow("query name with a quote")
        << classicWithMember("query", "name", QJsonValue("q\""))
        << "query.name: \"q\"\" may hold only";
    QTest::newRow("unknown phrase encoding")
        << classicWithMember("query", "phrase", QJsonValue("plus"))
        << "query.phrase: \"plus\" is not one of \"classic\", \"percent\"";
    // The default parameter of the phrase is "q"; with this change both values would go under one
    // name.
    QTest::newRow("parameter is the query's")
        << classicWithMember("filterObject", "parameter", QJsonValue("q"))
        << "filterObject.parameter: must differ from query.name";
    QTest::newRow("epa not true or false")
        << classicWithMember("filterObject", "epa", QJsonValue("yes"))
        << "filterObject.epa: must be true or false";
    QTest::newRow("unknown Base64 form")
        << classicWithMember("filterObject", "base64", QJsonValue("hex"))
        << "filterObject.base64: \"hex\" is not one of \"cut\", \"whole\", \"percent\"";
    QTest::newRow("key suffix with a slash")
        << classicWithMember("filterObject", "keySuffix", QJsonValue("/0"))
        << "filterObject.keySuffix: \"/0\" may hold only";
    QTest::newRow("unknown date form")
        << classicWithMember("filterObject", "dates", QJsonValue("iso"))
        << "filterObject.dates: \"iso\" is not one of \"plain\", \"padded\"";
    QTest::newRow("period without post types")
        << classicWithMember("period", "postTypes", QJsonArray())
        << "period.postTypes: must be a list of post types";
    QTest::newRow("empty period key")
        << classicWithMember("period", "key", QJsonValue("")) << "period.key: must not be empty";
    QTest::newRow("filter without a name")
        << classicWithFilter(0, "name", std::nullopt) << "filters[0].name: missing";
    // Takes the place of the location filter, the fourth in the file. The message goes on to list
    // the names that are accepted.
    QTest::newRow("unknown filter name")
        << classicWithFilter(3, "filter", QJsonValue("colour"))
        << "filters[3].filter: \"colour\" is not one of the program's filters (author, "
           "public-only,";
    // Renames the second filter to the name of the first; the later of the two gets the blame.
    QTest::newRow("filter given twice") << classicWithFilter(1, "filter", QJsonValue("author"))
                                        << "filters[1].filter: \"author\" is given twice";
    // The period and the filters are members of one object, so a shared key would let one of them
    // displace the other.
    QTest::newRow("filter with the period's key")
        << classicWithFilter(0, "key", QJsonValue("rp_creation_time"))
        << "filters[0].key: \"rp_creation_time\" is the period's key";
    QTest::newRow("filter name with a quote")
        << classicWithFilter(0, "name", QJsonValue("a\\\"b"))
        << "filters[0].name: \"a\\\"b\" may hold only letters, digits";
    QTest::newRow("unknown args") << classicWithFilter(0, "args", QJsonValue("text"))
                                  << "filters[0].args: \"text\" is not one of \"id\", \"none\"";
    // "top" is fine, so the problem must name the faulty entry and not the list as a whole.
    QTest::newRow("unknown post type of a filter")
        << classicWithFilter(0, "postTypes", QJsonArray{"top", "reels"})
        << "filters[0].postTypes: \"reels\" is not a post type";
    QTest::newRow("unknown field at the top")
        << classicWith([](QJsonObject& r) { r.insert("colour", "red"); })
        << "colour: unknown field";
    QTest::newRow("unknown field in a filter")
        << classicWithFilter(2, "extra", QJsonValue(true)) << "filters[2].extra: unknown field";
    QTest::newRow("filters not a list")
        << classicWith([](QJsonObject& r) { r.insert("filters", QJsonObject()); })
        << "filters: must be a list";
}

// Tests each fault twice, on the parser alone and through a book that finds the same bytes in a
// folder.
void TestAddressRules::badRules()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, problem);
    const ReadRules read = parseAddressRules(content);
    QVERIFY(!read.rules);
    QVERIFY2(read.problem.startsWith(problem), qPrintable(read.problem));

    // The same file in the user's folder, named like a built-in set.
    QTemporaryDir dir;
    // Bears the name of a built-in set, so the test also shows that a bad file does not push the
    // good set out.
    const QString path = dir.filePath(QStringLiteral("classic.json"));
    writeFile(path, content);
    const AddressRuleBook book = AddressRuleBook::load(dir.path());
    // The parser knows only the bytes; the book puts the file's name in front of the problem.
    checkBookKeepsBuiltIns(book, path, QStringLiteral("classic.json: ") + read.problem);
}

// Expects a folder with exactly one bad file. The file has to be listed with its problem, while
// lookups by name still reach the built-in sets.
void TestAddressRules::checkBookKeepsBuiltIns(const AddressRuleBook& book, const QString& path,
                                              const QString& problem)
{
    // Two built-in sets and the bad one. A bad file adds an entry after them, whereas a good file
    // of the same name would replace one.
    QCOMPARE(book.entries().size(), 3);
    const RuleSetEntry& bad = book.entries().last();
    QCOMPARE(bad.path, path);
    // The name comes from the file's name, since the content may be unreadable.
    QCOMPARE(bad.name, QFileInfo(path).completeBaseName());
    QVERIFY(!bad.usable());
    QCOMPARE(bad.problem, problem);
    // When the bad file is called "classic", two entries bear that name, and entry(), find() and
    // fileOf() must all choose the built-in one.
    for (const QString& set : builtInRuleNames()) {
        const RuleSetEntry* entry = book.entry(set);
        QVERIFY(entry);
        QVERIFY(entry->builtIn());
        QVERIFY(book.find(set));
        QCOMPARE(*book.find(set), *parseAddressRules(builtInRuleFile(set)).rules);
        QCOMPARE(book.fileOf(set), builtInRuleFile(set));
    }
}

// Kinds of path that could hang the program or fill its memory if they were simply opened and read
// to the end. "reason" is a part of the expected problem; the folder has none because it gives no
// entry.
void TestAddressRules::badRuleFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("over the size limit") << "huge"
                                         << "The file is too large";
    QTest::newRow("sparse gigabyte") << "sparse"
                                     << "The file is too large";
    QTest::newRow("FIFO") << "fifo"
                          << "Not a regular file";
    QTest::newRow("link to /dev/zero") << "zero"
                                       << "Not a regular file";
    QTest::newRow("folder") << "folder"
                            << "";
    QTest::newRow("link to nothing") << "dangling"
                                     << "No such file";
    // The content is a valid set, but under the name of another one; a set's name and its file's
    // name have to agree.
    QTest::newRow("name differs from the file's")
        << "other name"
        << "name: \"current\" differs from the file's name \"classic.json\"";
}

void TestAddressRules::badRuleFiles()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("classic.json"));
    // Stays empty for the other kinds, and bounded() then has nothing to open on a time-out.
    QString fifo;
    if (kind == u"huge") {
        // Valid rules but for their size.
        QByteArray bytes = builtInRuleFile(kClassic);
        // Blanks after the JSON do not change its meaning, so the file is exactly one byte over
        // the limit and the size is its only fault.
        bytes += QByteArray(kMaxRuleFileSize + 1 - bytes.size(), ' ');
        writeFile(path, bytes);
        // Shows that the parser itself has no objection, so the refusal comes from the code that
        // reads the file.
        QVERIFY(parseAddressRules(bytes).rules);
    } else if (kind == u"sparse") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // One gibibyte in length, set without writing any data. The refusal must come from the
        // size and not from reading it all.
        QVERIFY(file.resize(qint64(1) << 30));
    } else if (kind == u"fifo") {
        // No one writes to this FIFO, so a plain open for reading would block for good.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        fifo = path;
    } else if (kind == u"zero") {
        // A link whose target never reaches an end and is no regular file, so the check has to
        // look at the target and not at the link.
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    } else if (kind == u"folder") {
        QVERIFY(QDir().mkdir(path));
    } else if (kind == u"dangling") {
        // The target is never created, so the link exists but opening it fails.
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone")), path));
    } else if (kind == u"other name") {
        writeFile(path, builtInRuleFile(kCurrent));
    }

    // The captures by reference hold, as bounded() does not return while its thread is still
    // running.
    const auto book =
        bounded<AddressRuleBook>([&dir] { return AddressRuleBook::load(dir.path()); }, fifo);
    QVERIFY2(book, "reading the folder did not end");
    if (kind == u"folder") {
        // Not a file: not one of the user's sets at all.
        QCOMPARE(book->entries().size(), 2);
        return;
    }
    // Reads the one file directly as well, to get the problem the book should have recorded for
    // it.
    const auto read = bounded<ReadRules>([&path] { return readAddressRulesFile(path); }, fifo);
    QVERIFY2(read, "reading the file did not end");
    QVERIFY(!read->rules);
    // The problem names the file: a fault of the file itself gives its whole path.
    QVERIFY2(read->problem.contains(QStringLiteral("classic.json")), qPrintable(read->problem));
    QVERIFY2(read->problem.contains(reason), qPrintable(read->problem));
    // The problem goes in unchanged: unlike the parser's, it already names the file.
    checkBookKeepsBuiltIns(*book, path, read->problem);
}

// The good counterpart of the bad files: a valid file named like a built-in set takes its place,
// and one with a new name joins the list.
void TestAddressRules::userSetReplacesBuiltIn()
{
    QTemporaryDir dir;
    QJsonObject mine = builtInObject(kClassic);
    mine.insert(QStringLiteral("host"), QStringLiteral("m.facebook.com"));
    mine.insert(QStringLiteral("description"),
                QStringLiteral("The classic form on the mobile host"));
    const QByteArray classicBytes = jsonOf(mine);
    writeFile(dir.filePath(QStringLiteral("classic.json")), classicBytes);
    QJsonObject other = builtInObject(kCurrent);
    // Has to match the base name of other.json, or the set would be refused.
    other.insert(QStringLiteral("name"), QStringLiteral("other"));
    writeFile(dir.filePath(QStringLiteral("other.json")), jsonOf(other));
    // Not a .json file, so it must give no entry, not even one with a problem.
    writeFile(dir.filePath(QStringLiteral("notes.txt")), "not a set");

    const AddressRuleBook book = AddressRuleBook::load(dir.path());
    QStringList names;
    for (const RuleSetEntry& entry : book.entries())
        names << entry.name;
    // The user's classic set takes the place of the built-in one at the front of the list, so the
    // count is three and not four.
    QCOMPARE(names, (QStringList{"classic", "current", "other"}));

    const RuleSetEntry* classic = book.entry(kClassic);
    QVERIFY(classic);
    QVERIFY(!classic->builtIn());
    QCOMPARE(classic->path, dir.filePath(QStringLiteral("classic.json")));
    QVERIFY(classic->problem.isEmpty());
    QCOMPARE(book.find(kClassic)->host, QStringLiteral("m.facebook.com"));
    // fileOf() gives the bytes as they were written, not the rules written out anew.
    QCOMPARE(book.fileOf(kClassic), classicBytes);
    // Replacing one built-in set leaves the other as it was.
    QVERIFY(book.entry(kCurrent)->builtIn());
    QVERIFY(book.find(QStringLiteral("other")));

    // No period and no filters, so the address is only host, path and phrase, and the changed host
    // is what sets it apart from the built-in form.
    SearchRequest request = allTypes(PeriodChoice::Anytime);
    request.ticked.fill(false);
    request.ticked[1] = true;
    QCOMPARE(composeSearch(request, kToday, *book.find(kClassic)).texts(),
             QStringList{"https://m.facebook.com/search/posts/?q=free+shipping"});
    // The program's own default stays the compiled-in set.
    QCOMPARE(classicRules().host, QStringLiteral("www.facebook.com"));
}

// The tests need files and threads but no window, so an application without a GUI is enough and
// they run without a display. The moc output is included after this line because the class with
// Q_OBJECT is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestAddressRules)
#include "tst_addressrules.moc"
