/*
 * Checks that search addresses are read back into rule set, post type, phrase, period and filters,
 * and that the result can be explained as JSON. Random searches are composed and read back for
 * each built-in rule set; table rows then cover hand-made addresses in several forms and malformed
 * input. The helpers build the filter text by hand, without the composer, and compare filters and
 * periods as short texts so that a failure is readable. One rule book with the built-in sets
 * serves most tests, while the last loads its own from a folder.
 */
#include "common/text.h"
#include "search/addressreader.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

// The filter object as the pages that write it have it: each member's value
// is JSON text in a string, the period's arguments one level deeper.
QByteArray member(const QByteArray& key, const QByteArray& name, const QByteArray& args)
{
    // With rp_author, author and 1 this gives "rp_author":"{\"name\":\"author\",\"args\":\"1\"}".
    // Nothing is escaped here, so the parts must not hold quotes or backslashes of their own,
    // unless a broken member is wanted.
    return '"' + key + R"(":"{\"name\":\")" + name + R"(\",\"args\":\")" + args + R"(\"}")";
}

// Takes both days as text and does not check them, so hostileInput_data() can write a month 13 or
// a period that runs backwards.
QByteArray period(const QByteArray& key, const QByteArray& from, const QByteArray& to)
{
    const QByteArray fromYear = from.left(4);
    const QByteArray toYear = to.left(4);
    // Cuts the day off and keeps the month as written: 2024-3-1 gives 2024-3 and 2024-03-01 gives
    // 2024-03.
    const QByteArray fromMonth = from.left(from.lastIndexOf('-'));
    const QByteArray toMonth = to.left(to.lastIndexOf('-'));
    // A quote two levels down. Reading the outer JSON turns \\\" into \", and reading the member's
    // text turns that into a plain quote. With one backslash fewer the inner text would end early.
    const QByteArray q = R"(\\\")";
    return '"' + key + R"(":"{\"name\":\"creation_time\",\"args\":\"{)" + q + "start_year" + q +
           ':' + q + fromYear + q + ',' + q + "start_month" + q + ':' + q + fromMonth + q + ',' +
           q + "end_year" + q + ':' + q + toYear + q + ',' + q + "end_month" + q + ':' + q +
           toMonth + q + ',' + q + "start_day" + q + ':' + q + from + q + ',' + q + "end_day" + q +
           ':' + q + to + q + R"(}\"}")";
}

// Joins finished members into one JSON object; no members give {}. The text goes through Latin-1,
// so the members must be ASCII.
QString object(const QList<QByteArray>& members)
{
    QByteArray json = "{";
    // A size above 1 means that something already follows the opening brace, so a comma is due.
    for (const QByteArray& m : members)
        json += (json.size() > 1 ? "," : "") + m;
    return QString::fromLatin1(json + '}');
}

// Standard Base64 with its padding: {} becomes e30=.
QString whole(const QString& json)
{
    return QString::fromLatin1(json.toUtf8().toBase64());
}

// Base64 without the padding at its end: {} becomes e30.
QString cut(const QString& json)
{
    QString s = whole(json);
    while (s.endsWith(u'='))
        s.chop(1);
    return s;
}

// The Base64 characters +, / and = become %2B, %2F and %3D, so none of them can be taken for a
// part of the query, such as a + for a space.
QString percent(const QString& json)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(whole(json)));
}

// The active filters as "name" or "name=id", in the program's order.
QString filterNames(const SearchFilters& filters)
{
    QStringList out;
    for (const ActiveFilter& a : activeFilters(filters))
        out << (a.id.isEmpty() ? a.filter : a.filter + u'=' + a.id);
    return out.join(u',');
}

// Writes a period as 2024-03-01..2024-03-31, or "anytime" when there is none, so tables can state
// both cases as text.
QString periodText(const std::optional<DateSlice>& slice)
{
    if (!slice)
        return QStringLiteral("anytime");
    return slice->start.toString(Qt::ISODate) + u".." + slice->end.toString(Qt::ISODate);
}

// Pieces of phrases that each encoding treats in its own way.
const QStringList kPhrasePieces{
    QStringLiteral("a"),    QStringLiteral("Zz9"),
    QStringLiteral(" "),    QStringLiteral("  "),
    QStringLiteral("&"),    QStringLiteral("+"),
    QStringLiteral("%"),    QStringLiteral("#"),
    QStringLiteral("="),    QStringLiteral("?"),
    QStringLiteral("/"),    QStringLiteral("%20"),
    QStringLiteral("\""),   QStringLiteral("\\"),
    QStringLiteral("\t"),   QStringLiteral("é"),
    QStringLiteral("ß"),    QStringLiteral("日本"),
    QStringLiteral("😀"),    QStringLiteral("\u0085"),
    QStringLiteral("-._~"), QStringLiteral("q=1&filters=x"),
};

// Joins pieces at random, so signs that matter in a query meet each other in many orders. A piece
// such as %20 or q=1&filters=x has to come back as plain text, neither decoded once too often nor
// split into parameters.
QString randomPhrase(QRandomGenerator& random)
{
    QString phrase;
    // The upper bound is excluded: zero to seven pieces, so an empty phrase occurs too.
    const int pieces = random.bounded(0, 8);
    for (int i = 0; i < pieces; ++i)
        phrase += kPhrasePieces[random.bounded(int(kPhrasePieces.size()))];
    return phrase;
}

// Makes IDs from one digit up to the longest length allowed. They may begin with zeros, which
// would be lost if an ID ever passed through a number.
QString randomId(QRandomGenerator& random)
{
    QString id;
    const int digits = random.bounded(1, kMaxIdDigits + 1);
    for (int i = 0; i < digits; ++i)
        id += QChar(u'0' + random.bounded(10));
    return id;
}

QDate randomDay(QRandomGenerator& random)
{
    // 365 * 30 is 10950, so the days run from 2000-01-01 to 2029-12-23 and take in leap days.
    return QDate(2000, 1, 1).addDays(random.bounded(365 * 30));
}

// Filters the set can write together: each of its filters on by chance, and
// tried again while two of them would write the same member.
SearchFilters randomFilters(QRandomGenerator& random, const AddressRules& rules)
{
    // Each filter is on with a chance of one in four. A set that the rules cannot write is thrown
    // away whole and drawn again, and after 20 misses the search goes without filters.
    for (int attempt = 0; attempt < 20; ++attempt) {
        SearchFilters filters;
        for (const RuleFilter& filter : rules.filters) {
            if (random.bounded(4) == 0)
                setRuleFilter(filters, filter.filter,
                              filter.takesId ? randomId(random) : QString());
        }
        if (checkFiltersWith(filters, rules).isEmpty())
            return filters;
    }
    return {};
}

// The filters of request that the rules write into the addresses of postType.
SearchFilters filtersFor(const SearchFilters& filters, const AddressRules& rules, int postType)
{
    SearchFilters applying;
    for (const ActiveFilter& a : activeFilters(filters)) {
        for (const RuleFilter& rule : rules.filters) {
            // postTypes holds one bit for each post type, counted from bit 0: for post type 1 the
            // value is shifted right by one and its lowest bit tested. The shift binds tighter
            // than the &.
            if (rule.filter == a.filter && (rule.postTypes >> postType & 1u))
                setRuleFilter(applying, a.filter, a.id);
        }
    }
    return applying;
}

} // namespace

class TestAddressReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void composedAddressesReadBack_data();
    void composedAddressesReadBack();
    void documentedForms_data();
    void documentedForms();
    void hostileInput_data();
    void hostileInput();
    void explainsAsJson();
    void usersOwnSetIsChosenForItsForm();

private:
    // Made without a folder and used for the built-in sets; usersOwnSetIsChosenForItsForm() loads
    // a book of its own instead.
    AddressRuleBook m_book;
};

// One row for each built-in set, so a set added to the program is tested without a change here.
void TestAddressReader::composedAddressesReadBack_data()
{
    QTest::addColumn<QString>("set");
    for (const QString& name : builtInRuleNames())
        QTest::newRow(qPrintable(name)) << name;
}

void TestAddressReader::composedAddressesReadBack()
{
    QFETCH(QString, set);
    const AddressRules& rules = *m_book.find(set);
    // A fixed seed makes a failing run repeat with the same searches.
    QRandomGenerator random(20240315u + uint(set.size()));
    int addresses = 0;
    for (int run = 0; run < 1500; ++run) {
        SearchRequest request;
        request.firstPhrase = randomPhrase(random);
        request.secondPhrase = random.bounded(3) == 0 ? randomPhrase(random) : QString();
        // Starts at 1, so at least one post type is ticked. The bits choose the types: 5, binary
        // 101, ticks types 0 and 2.
        const int ticks = random.bounded(1, 1 << kPostTypeCount);
        for (int i = 0; i < kPostTypeCount; ++i)
            request.ticked[i] = ticks >> i & 1;
        request.period = PeriodChoice(random.bounded(6));
        request.dtStart = randomDay(random);
        // Adds 0 to 399 days, so the end is never before the start and a period of one day occurs.
        request.dtEnd = request.dtStart.addDays(random.bounded(400));
        request.split = PeriodSplit(random.bounded(4));
        request.filters = randomFilters(random, rules);
        const QDate today = randomDay(random);
        // A fine split of a long period can give a great many addresses. Above 64 the split is
        // dropped, which bounds the work of a run while the period itself stays in the test.
        if (countSearchAddresses(request, today) > 64)
            request.split = PeriodSplit::None;

        // The phrase expected back: both parts trimmed and joined by one space. The outer Trim
        // removes the space left over when a part is empty, so "a" and "" give "a".
        const QString phrase = Trim(Trim(request.firstPhrase) + u' ' + Trim(request.secondPhrase));
        // A failing check inside the lambda returns from the lambda only, so the outer loop has to
        // ask for failures itself further down.
        forEachSearchAddress(request, today, rules, [&](const SearchAddress& address) {
            ++addresses;
            const ReadAddress read = readSearchAddress(address.text, m_book);
            QVERIFY2(read.complete(), qPrintable(address.text + u' ' + read.problem + u' ' +
                                                 read.unknown.join(u',')));
            QCOMPARE(read.rules, set);
            QCOMPARE(read.postType, address.postType);
            QCOMPARE(read.phrase, phrase);
            // An address without a period carries a slice whose start is not a valid day, while
            // the reader gives no slice at all; both become "anytime".
            QCOMPARE(periodText(read.period), address.slice.start.isValid()
                                                  ? periodText(address.slice)
                                                  : periodText(std::nullopt));
            // An address carries only the filters that the rules write for its post type, so the
            // request's filters are narrowed to those before comparing.
            QCOMPARE(filterNames(read.filters),
                     filterNames(filtersFor(request.filters, rules, address.postType)));
            // The search read back writes the very same address.
            QCOMPARE(composeSearch(requestFromAddress(read), today, rules).texts(),
                     QStringList{address.text});
        });
        // Without this the loop would go on after a failure and report it again for later
        // searches.
        if (QTest::currentTestFailed())
            return;
    }
    // Keeps the test from passing on next to nothing: 1500 runs must give more than two addresses
    // each on average.
    QVERIFY2(addresses > 3000, qPrintable(QString::number(addresses)));
}

// Each row gives an address and the parts expected from it. Filters are listed in the program's
// order, not that of the address, and the last column names what could not be understood.
void TestAddressReader::documentedForms_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("rules");
    QTest::addColumn<QString>("postType");
    QTest::addColumn<QString>("phrase");
    QTest::addColumn<QString>("period");
    QTest::addColumn<QString>("filters");
    QTest::addColumn<QStringList>("unknown");

    const QString fb = QStringLiteral("https://www.facebook.com");
    // The slash before the query also occurs in the classic rows, yet this address belongs to the
    // current set: its member keys with :0 weigh more than the slash.
    QTest::newRow("feed reader: slash before the query, padded days, whole Base64 encoded")
        << fb + "/search/posts/?q=free%20shipping&filters=" +
               percent(object({period("rp_creation_time:0", "2024-03-01", "2024-03-31"),
                               member("recent_posts:0", "recent_posts", "")}))
        << "current"
        << "posts"
        << "free shipping"
        << "2024-03-01..2024-03-31"
        << "newest-first" << QStringList();
    // Days without padding must read as the same days as padded ones: 2021-1-1 gives 2021-01-01.
    QTest::newRow("link builder: no slash, plain days, tagged location")
        << fb + "/search/posts?q=hello%20world&filters=" +
               percent(object({member("rp_author:0", "merged_public_posts", ""),
                               period("rp_creation_time:0", "2021-1-1", "2021-12-31"),
                               member("rp_location:0", "location", "108424279189115")}))
        << "current"
        << "posts"
        << "hello world"
        << "2021-01-01..2021-12-31"
        << "public-only,location=108424279189115" << QStringList();
    // This object is 62 bytes long, two more than a multiple of three, so its Base64 ends in one
    // =, which arrives as %3D. The filter read is the same as for recent_posts in the first row.
    QTest::newRow("group sorter: chronosort with the key suffix, Base64 ending in %3D")
        << fb + "/search/posts?q=bake%20sale&filters=" +
               percent(object({member("rp_chrono_sort:0", "chronosort", "")}))
        << "current"
        << "posts"
        << "bake sale"
        << "anytime"
        << "newest-first" << QStringList();
    // The padding is missing here and the text must decode all the same. epa=FILTERS belongs to
    // this form and is not reported as unknown.
    QTest::newRow("classic: epa, Base64 cut at the padding")
        << fb + "/search/top/?q=free+shipping&epa=FILTERS&filters=" +
               cut(object({period("rp_creation_time", "2024-3-1", "2024-3-31"),
                           member("rp_author", "author", "100012345678")}))
        << "classic"
        << "top"
        << "free shipping"
        << "2024-03-01..2024-03-31"
        << "author=100012345678" << QStringList();
    QTest::newRow("classic people search")
        << fb + "/search/people/?q=ann&epa=FILTERS&filters=" +
               cut(object({member("city", "users_location", "110"),
                           member("friends", "users_friends_of_people", "4")}))
        << "classic"
        << "people"
        << "ann"
        << "anytime"
        << "city=110,friends-of=4" << QStringList();
    // The fragment follows the Base64 directly and has to be taken off before decoding.
    QTest::newRow("whole Base64 unencoded, phone host, plain http, fragment")
        << "http://m.facebook.com/search/videos/?q=cat+video&epa=FILTERS&filters=" +
               whole(object({member("videos_source", "videos_live", "")})) + "#results"
        << "classic"
        << "videos"
        << "cat video"
        << "anytime"
        << "videos-live" << QStringList();
    // With no filter text, the path without a slash and the spaces written %20 are what point to
    // the current set; the next row, with a slash and +, goes to classic.
    QTest::newRow("no scheme, capital host, nothing but the phrase")
        << "WWW.Facebook.com/search/events?q=jazz%20%26%20blues"
        << "current"
        << "events"
        << "jazz & blues"
        << "anytime"
        << "" << QStringList();
    QTest::newRow("browser's own encoding of a classic phrase")
        << fb + "/search/top/?q=caf%C3%A9+%E6%97%A5%E6%9C%AC"
        << "classic"
        << "top"
        << "café 日本"
        << "anytime"
        << "" << QStringList();
    // Unknown parameters are reported by name, without their values, in the order of the address.
    QTest::newRow("Facebook's own extras are reported, epa of the search box is not")
        << fb + "/search/top/?q=shoes&epa=SEARCH_BOX&sde=abc&__tn__=%2CO"
        << "classic"
        << "top"
        << "shoes"
        << "anytime"
        << "" << QStringList{"sde", "__tn__"};
    // One unknown member does not spoil the others: the known filter is still read, and the
    // unknown key is reported in full with its :0.
    QTest::newRow("a member no set knows, beside ones it does")
        << fb + "/search/posts?q=x&filters=" +
               percent(object({member("rp_author:0", "merged_public_posts", ""),
                               member("rp_nothing:0", "whatever", "1")}))
        << "current"
        << "posts"
        << "x"
        << "anytime"
        << "public-only" << QStringList{"rp_nothing:0"};
}

void TestAddressReader::documentedForms()
{
    QFETCH(QString, address);
    QFETCH(QString, rules);
    QFETCH(QString, postType);
    QFETCH(QString, phrase);
    QFETCH(QString, period);
    QFETCH(QString, filters);
    QFETCH(QStringList, unknown);
    const ReadAddress read = readSearchAddress(address, m_book);
    // Asks for ok() and not complete(), since some rows expect unknown parts beside a result that
    // can be used.
    QVERIFY2(read.ok(), qPrintable(read.problem));
    QCOMPARE(read.rules, rules);
    // postType is a position in postTypes(), so the table can name the type by its value.
    QCOMPARE(postTypes()[read.postType].value, postType);
    QCOMPARE(read.phrase, phrase);
    QCOMPARE(periodText(read.period), period);
    QCOMPARE(filterNames(read.filters), filters);
    QCOMPARE(read.unknown, unknown);
}

// A row with problem set must be refused as a whole. The others are read as far as possible, and
// what could not be used is listed in unknown.
void TestAddressReader::hostileInput_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("problem");
    QTest::addColumn<QStringList>("unknown");

    const QString top = QStringLiteral("https://www.facebook.com/search/top/?q=x");
    // Takes raw bytes, not an object, so rows can pass text that is no JSON at all.
    const auto filters = [&top](const QByteArray& json) -> QString {
        return top + "&filters=" + QString::fromLatin1(json.toBase64());
    };
    const QStringList none;
    // Filter text that cannot be read as an object is reported under the parameter's own name.
    // When the object can be read and one member is bad, the member's key is reported instead.
    const QStringList object{"filters"};

    QTest::newRow("foreign host") << "https://example.com/search/top/?q=x" << true << none;
    QTest::newRow("facebook.com as a subdomain of another")
        << "https://www.facebook.com.example.net/search/top/?q=x" << true << none;
    // A plain comparison of endings would accept this host, as no dot stands before facebook.com.
    QTest::newRow("a name merely ending in facebook.com")
        << "https://notfacebook.com/search/top/?q=x" << true << none;
    // What stands before the @ is a user name; the host is example.com.
    QTest::newRow("user before the host")
        << "https://www.facebook.com@example.com/search/top/?q=x" << true << none;
    QTest::newRow("port") << "https://www.facebook.com:8443/search/top/?q=x" << true << none;
    QTest::newRow("javascript") << "javascript:alert(1)//www.facebook.com/search/top/?q=x" << true
                                << none;
    QTest::newRow("file") << "file:///search/top/?q=x" << true << none;
    QTest::newRow("no search") << "https://www.facebook.com/groups/123/?q=x" << true << none;
    QTest::newRow("unknown post type")
        << "https://www.facebook.com/search/reels/?q=x" << true << none;
    QTest::newRow("empty") << "" << true << none;
    // The padding alone is as long as the limit, so the whole address is over it.
    QTest::newRow("huge") << top + "&" + QString(kMaxReadAddressLength, u'a') << true << none;

    // e30 alone is the Base64 of {}, so the foreign characters are what makes this unreadable.
    QTest::newRow("Base64 with foreign characters") << top + "&filters=e30*!" << false << object;
    // Five characters are one more than a full group of four. A single leftover carries six bits,
    // less than a byte, so the text cannot be whole.
    QTest::newRow("Base64 of one character too many") << top + "&filters=e30Ae" << false << object;
    // An empty value is not the same as a missing parameter and is reported.
    QTest::newRow("empty filter object text") << top + "&filters=" << false << object;
    QTest::newRow("not JSON") << filters("rp_author") << false << object;
    QTest::newRow("JSON list") << filters("[1,2]") << false << object;
    // 200000 bytes become 266668 Base64 characters, so the address is refused for its length
    // before its nesting matters.
    QTest::newRow("nested lists") << filters(QByteArray(100000, '[') + QByteArray(100000, ']'))
                                  << true << none;
    // 40000 bytes become 53336 characters, which the length limit lets through, so here the JSON
    // reading itself has to cope with 20000 levels.
    QTest::newRow("nested lists within the size")
        << filters(QByteArray(20000, '[') + QByteArray(20000, ']')) << false << object;
    // The outer object is shallow and valid; the nesting waits in the member's text and meets the
    // second reading of JSON.
    const QByteArray deep = QByteArray(5000, '[') + QByteArray(5000, ']');
    QTest::newRow("nested lists inside a member")
        << filters("{\"rp_author\":\"" + deep + "\"}") << false << QStringList{"rp_author"};
    // The value is an object where the form wants JSON text in a string, so it is not used
    // although its content looks right.
    QTest::newRow("member that is no text")
        << filters(R"({"rp_author":{"name":"author","args":"1"}})") << false
        << QStringList{"rp_author"};
    QTest::newRow("ID that is no number")
        << filters("{" + member("rp_author", "author", "zuck") + "}") << false
        << QStringList{"rp_author"};
    QTest::newRow("day that does not exist")
        << filters("{" + period("rp_creation_time", "2024-13-1", "2024-13-40") + "}") << false
        << QStringList{"rp_creation_time"};
    QTest::newRow("period running backwards")
        << filters("{" + period("rp_creation_time", "2024-3-31", "2024-3-1") + "}") << false
        << QStringList{"rp_creation_time"};
    // The repeated a is listed once, %zz keeps its broken escape as it stands, &= gives an empty
    // name, and b needs no value to be listed.
    QTest::newRow("unknown parameters, each once")
        << top + "&a=1&a=2&%zz&=&b" << false << QStringList{"a", "%zz", "", "b"};
    QTest::newRow("second phrase") << top + "&q=y" << false << QStringList{"q"};
    // Holds a UTF-8 character cut short, an escape that is not hexadecimal and a lone percent
    // sign. None of them is a reason to refuse the address.
    QTest::newRow("broken percent escapes in the phrase")
        << "https://www.facebook.com/search/top/?q=%E6%97%%G1%" << false << none;
}

void TestAddressReader::hostileInput()
{
    QFETCH(QString, address);
    QFETCH(bool, problem);
    QFETCH(QStringList, unknown);
    const ReadAddress read = readSearchAddress(address, m_book);
    QCOMPARE(!read.ok(), problem);
    if (problem) {
        QVERIFY(read.problem.startsWith(QStringLiteral("Not a Facebook")));
        // Holds for the huge address too, so the message cannot simply repeat its input.
        QVERIFY(read.problem.size() < 200);
    }
    QCOMPARE(read.unknown, unknown);
    // Whatever was read, it explains as one JSON object.
    QJsonParseError error{};
    // Runs for refused addresses as well, so the explanation must stay valid JSON when there is
    // only a problem to tell.
    QVERIFY(QJsonDocument::fromJson(explainToJson(read), &error).isObject());
}

void TestAddressReader::explainsAsJson()
{
    // The location has 20 digits, more than a JSON number read as a double can hold exactly. It is
    // expected as text, which keeps each digit.
    const QString address =
        "https://www.facebook.com/search/posts?q=caf%C3%A9%20au%20lait&sde=1&filters=" +
        percent(object({member("rp_author:0", "merged_public_posts", ""),
                        period("rp_creation_time:0", "2024-2-1", "2024-2-29"),
                        member("rp_location:0", "location", "12345678901234567890")}));
    const QJsonObject json =
        QJsonDocument::fromJson(explainToJson(readSearchAddress(address, m_book))).object();
    const QJsonObject expected = QJsonDocument::fromJson(R"({
        "rules": "current", "postType": "posts", "phrase": "café au lait",
        "period": {"from": "2024-02-01", "to": "2024-02-29"},
        "filters": {"public-only": true, "location": "12345678901234567890"},
        "unknown": ["sde"]})")
                                     .object();
    // Objects are compared by content, so the order in which the members are written does not
    // matter.
    QCOMPARE(json, expected);

    const QJsonObject anytime =
        QJsonDocument::fromJson(
            explainToJson(readSearchAddress("https://www.facebook.com/search/top/?q=a", m_book)))
            .object();
    // Without a period the member is the text "anytime" and not an object with from and to, so a
    // reader of this JSON has to expect both types.
    QCOMPARE(anytime.value("period").toString(), QStringLiteral("anytime"));
    QCOMPARE(anytime.value("filters").toObject(), QJsonObject());

    const QJsonObject problem =
        QJsonDocument::fromJson(explainToJson(readSearchAddress("https://example.com/", m_book)))
            .object();
    // A refused address gives the problem alone, with no half-read members beside it.
    QCOMPARE(problem.keys(), QStringList{"problem"});
}

void TestAddressReader::usersOwnSetIsChosenForItsForm()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A set of the user's own: the current form, but "/find/" paths and a
    // filter no built-in set knows the key of.
    QByteArray file = builtInRuleFile(QStringLiteral("current"));
    // replace() changes nothing when it does not find its text, so these three lines depend on the
    // exact spacing and keys of the built-in file.
    file.replace("\"name\": \"current\"", "\"name\": \"mine\"");
    file.replace("\"/search/", "\"/find/");
    file.replace(R"("key": "rp_location")", R"("key": "rp_place")");
    QFile out(dir.filePath("mine.json"));
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(file);
    // Closing writes out what is still buffered; load() reads the file from the disk.
    out.close();
    const AddressRuleBook book = AddressRuleBook::load(dir.path());
    // A set that could not be loaded is missing from find(), while its entry keeps the reason,
    // which is shown on failure.
    QVERIFY2(book.find(QStringLiteral("mine")), qPrintable(book.entry("mine")->problem));

    const ReadAddress read =
        readSearchAddress("https://www.facebook.com/find/posts?q=a%20b&filters=" +
                              percent(object({member("rp_place:0", "location", "77"),
                                              member("recent_posts:0", "recent_posts", "")})),
                          book);
    // complete() also requires that nothing is left unknown, so rp_place must have been understood
    // through the user's set.
    QVERIFY2(read.complete(), qPrintable(read.problem + read.unknown.join(u',')));
    QCOMPARE(read.rules, QStringLiteral("mine"));
    // Position 1 in postTypes() is "posts", the type named in the path.
    QCOMPARE(read.postType, 1);
    // The address has the same order of filters as expected here, but filterNames() lists them in
    // the program's order in any case.
    QCOMPARE(filterNames(read.filters), QStringLiteral("location=77,newest-first"));
}

QTEST_GUILESS_MAIN(TestAddressReader)
#include "tst_addressreader.moc"
