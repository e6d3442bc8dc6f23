/*
 * Turns the chosen search filters into the named pieces an address carries, and turns what a user
 * typed or pasted into the digits those filters hold. parseFacebookId sends bare text to fromText
 * and anything with a slash or question mark to fromAddress, which picks one part of the address
 * and passes it on to fromText for the final check. filterPieces is the one list of active
 * filters, and filtersText builds its display text from that list. checkFilters is separate:
 * filterPieces does not call it, so a caller has to ask it first. Nothing here keeps state between
 * calls.
 */
#include "search/searchfilters.h"

#include <QUrl>
#include <QUrlQuery>

namespace {

// Bits of postTypes(): Top, Posts, People, Photos, Pages, Places, Videos, Events.
constexpr unsigned kTop = 1u << 0;
constexpr unsigned kPosts = 1u << 1;
constexpr unsigned kPeople = 1u << 2;
constexpr unsigned kPhotos = 1u << 3;
constexpr unsigned kPages = 1u << 4;
// Bit 5, Places, is skipped because no filter below applies to it.
constexpr unsigned kVideos = 1u << 6;
constexpr unsigned kEvents = 1u << 7;

bool isAsciiDigits(QStringView s)
{
    if (s.isEmpty())
        return false;
    for (const QChar c : s) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

// Unlike isAsciiDigits, this also accepts the decimal digits of other scripts, so that such input
// gets a message of its own.
bool isAnyDigits(QStringView s)
{
    if (s.isEmpty())
        return false;
    for (const QChar c : s) {
        if (!c.isDigit())
            return false;
    }
    return true;
}

// A name as Facebook gives people and pages in their addresses: letters,
// digits and dots, beginning with a letter.
bool looksLikeUserName(QStringView s)
{
    if (s.isEmpty() || !s.front().isLetter())
        return false;
    for (const QChar c : s) {
        if (!c.isLetterOrNumber() && c != u'.')
            return false;
    }
    return true;
}

QString needsId(const QString& field, const QString& what)
{
    // Both values go into one arg() call, so a percent sign in the user's input is not taken for a
    // placeholder.
    return QStringLiteral("%1: %2; Facebook's search needs the numeric ID").arg(field, what);
}

// text is what gets checked, shown is what the messages quote; they differ when the ID came from
// an address's query. The order matters: plain digits are settled first, so the later tests only
// choose the message.
ParsedId fromText(const QString& text, const QString& field, const QString& shown)
{
    if (isAsciiDigits(text)) {
        // The limit counts characters, leading zeros included: 20 digits pass, 21 are refused. The
        // text is never converted to a number.
        if (text.size() > kMaxIdDigits) {
            return {{},
                    QStringLiteral("%1: '%2' has %3 digits; a numeric ID has at most %4")
                        .arg(field, shown)
                        .arg(text.size())
                        .arg(kMaxIdDigits)};
        }
        return {text, {}};
    }
    if (isAnyDigits(text))
        return {{},
                needsId(field,
                        QStringLiteral("'%1' is not written with the digits 0 to 9").arg(shown))};
    if (looksLikeUserName(text))
        return {{}, needsId(field, QStringLiteral("'%1' is a user name").arg(shown))};
    return {{}, needsId(field, QStringLiteral("'%1' is not a numeric ID").arg(shown))};
}

// The ID an address holds, or the name it holds in its place.
ParsedId fromAddress(const QString& input, const QString& field)
{
    const bool hasScheme = input.contains(QStringLiteral("://"));
    // Without a scheme QUrl would read the host as part of the path, so "facebook.com/groups/123"
    // needs one added. The dot test then turns away text such as "abc/def", whose host would be
    // "abc".
    const QUrl url(hasScheme ? input : QStringLiteral("https://") + input);
    if (!url.isValid() || !url.host().contains(u'.'))
        return {{}, needsId(field, QStringLiteral("'%1' is not a numeric ID").arg(input))};

    // An id in the query wins over the path: in "profile.php?id=123" the path names only the page.
    const QUrlQuery query(url);
    if (query.hasQueryItem(QStringLiteral("id")))
        return fromText(query.queryItemValue(QStringLiteral("id")), field, input);

    // Empty parts are dropped, so a trailing slash changes nothing: "/groups/123/" gives "groups",
    // "123", and then "123" alone.
    QStringList parts = url.path().split(u'/', Qt::SkipEmptyParts);
    if (parts.size() >= 2 && (parts[0] == u"groups" || parts[0] == u"people"))
        parts.removeFirst();
    // .../pages/Name/123456789 and .../people/Name/123456789: the ID comes last.
    if (parts.size() >= 2 && parts[0] == u"pages")
        parts.removeFirst();
    if (parts.isEmpty())
        return {{}, needsId(field, QStringLiteral("'%1' holds no ID").arg(input))};
    // "/people/Name/123" is down to "Name", "123" here, and the last part is taken. Digits of
    // other scripts count too, so that fromText can explain them instead of reporting the name.
    if (parts.size() >= 2 && isAnyDigits(parts.last()))
        return fromText(parts.last(), field, parts.last());
    return fromText(parts.first(), field, parts.first());
}

QString videoName(VideoSource source)
{
    switch (source) {
    case VideoSource::Live:
        return QStringLiteral("videos_live");
    case VideoSource::Episodes:
        return QStringLiteral("videos_episode");
    case VideoSource::Feed:
        return QStringLiteral("videos_feed");
    case VideoSource::None:
        break;
    }
    return {};
}

QString videoCaption(VideoSource source)
{
    switch (source) {
    case VideoSource::Live:
        return QStringLiteral("Live videos");
    case VideoSource::Episodes:
        return QStringLiteral("Episodes");
    case VideoSource::Feed:
        return QStringLiteral("Videos from your feed");
    case VideoSource::None:
        break;
    }
    return {};
}

} // namespace

// Compares with a default-made object, so a field added to SearchFilters is covered without a
// change here.
bool SearchFilters::isEmpty() const
{
    return *this == SearchFilters{};
}

QList<FilterPiece> filterPieces(const SearchFilters& f)
{
    QList<FilterPiece> pieces;
    // An empty ID means the filter is off. Otherwise the ID goes into args and also ends the
    // caption, as in "In group 123".
    const auto withId = [&pieces](const QString& id, const char* key, const char* name,
                                  const char* caption, unsigned types) {
        if (!id.isEmpty()) {
            pieces.append({QString::fromLatin1(key), QString::fromLatin1(name), id,
                           QString::fromLatin1(caption) + u' ' + id, types});
        }
    };
    // A switch has no value to pass, so args stays empty and the name alone carries the choice.
    const auto flag = [&pieces](bool on, const char* key, const char* name, const char* caption,
                                unsigned types) {
        if (on) {
            pieces.append({QString::fromLatin1(key),
                           QString::fromLatin1(name),
                           {},
                           QString::fromLatin1(caption),
                           types});
        }
    };
    withId(f.authorId, "rp_author", "author", "Posts by", kTop | kPosts | kPhotos);
    // Shares the key rp_author with the author filter above. With both set, both pieces are
    // returned; checkFilters is what refuses that pair.
    flag(f.publicOnly, "rp_author", "merged_public_posts", "Public posts only", kTop | kPosts);
    withId(f.groupId, "rp_group", "group_posts", "In group", kTop | kPosts);
    withId(f.locationId, "rp_location", "location", "Tagged at", kTop | kPosts | kPhotos | kVideos);
    flag(f.newestFirst, "rp_chrono_sort", "chronosort", "Newest first", kTop | kPosts);
    withId(f.cityId, "city", "users_location", "Living in", kPeople);
    withId(f.employerId, "employer", "users_employer", "Working at", kPeople);
    withId(f.schoolId, "school", "users_school", "Studied at", kPeople);
    withId(f.friendsOfId, "friends", "users_friends_of_people", "Friends of", kPeople);
    flag(f.verifiedOnly, "verified", "pages_verified", "Verified pages only", kPages);
    withId(f.categoryId, "category", "pages_category", "Page category", kPages);
    // The key is the same for each source and the name tells them apart. None is kept out here,
    // since videoName and videoCaption return an empty string for it.
    if (f.videoSource != VideoSource::None) {
        pieces.append({QStringLiteral("videos_source"),
                       videoName(f.videoSource),
                       {},
                       videoCaption(f.videoSource),
                       kVideos});
    }
    withId(f.eventsLocationId, "rp_events_location", "filter_events_location", "Events at",
           kEvents);
    return pieces;
}

QString filtersText(const SearchFilters& filters)
{
    QStringList captions;
    for (const FilterPiece& piece : filterPieces(filters))
        captions << piece.caption;
    return captions.join(QStringLiteral(", "));
}

// Only rp_author can occur twice among the pieces, so this is the one pair to test.
QString checkFilters(const SearchFilters& filters)
{
    // Both are the same piece of Facebook's filter object; the second would
    // overwrite the first.
    if (!filters.authorId.isEmpty() && filters.publicOnly)
        return QStringLiteral("Posts by one person or page and public posts only exclude each "
                              "other; choose one");
    return {};
}

ParsedId parseFacebookId(const QString& input, const QString& fieldName)
{
    const QString text = input.trimmed();
    if (text.isEmpty())
        return {{}, QStringLiteral("%1: enter the numeric ID").arg(fieldName)};
    // A question mark alone is enough, so "profile.php?id=123" pasted without its host is still
    // read as an address: "profile.php" passes as the host and the query gives 123.
    if (text.contains(u'/') || text.contains(u'?'))
        return fromAddress(text, fieldName);
    return fromText(text, fieldName, text);
}
