/*
 * Reads numeric IDs out of typed or pasted text, and answers simple questions about a set of
 * search filters: whether it is empty, how it reads as text and whether its choices conflict.
 * parseFacebookId() sends text with a slash or question mark through fromAddress(), which picks
 * one candidate from the URL; both routes end in fromText(), the one place that accepts digits. A
 * refusal comes back as a message beside empty digits, and nothing here keeps state.
 */
#include "search/searchfilters.h"

#include "search/addressrules.h"

#include <QUrl>
#include <QUrlQuery>

namespace {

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
    // Both values go in with one arg() call, so a percent sequence in a pasted address, such as
    // %20, is not taken for a placeholder.
    return QStringLiteral("%1: %2; Facebook's search needs the numeric ID").arg(field, what);
}

ParsedId fromText(const QString& text, const QString& field, const QString& shown)
{
    // ASCII digits come first because isAnyDigits() accepts them too; what reaches that later test
    // has at least one digit of another script.
    if (isAsciiDigits(text)) {
        // Twenty digits pass and 21 are refused. Only the length is checked, never a numeric
        // value, so leading zeros stay.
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
    const QUrl url(hasScheme ? input : QStringLiteral("https://") + input);
    // The dot in the host is what tells an address from text like "a/b". A pasted
    // "profile.php?id=5" passes, with profile.php as its host, and yields 5.
    if (!url.isValid() || !url.host().contains(u'.'))
        return {{}, needsId(field, QStringLiteral("'%1' is not a numeric ID").arg(input))};

    const QUrlQuery query(url);
    // An id parameter decides the result even when it is empty or malformed; the path is then not
    // tried.
    if (query.hasQueryItem(QStringLiteral("id")))
        return fromText(query.queryItemValue(QStringLiteral("id")), field, input);

    QStringList parts = url.path().split(u'/', Qt::SkipEmptyParts);
    if (parts.size() >= 2 && (parts[0] == u"groups" || parts[0] == u"people"))
        parts.removeFirst();
    // .../pages/Name/123456789 and .../people/Name/123456789: the ID comes last.
    if (parts.size() >= 2 && parts[0] == u"pages")
        parts.removeFirst();
    if (parts.isEmpty())
        return {{}, needsId(field, QStringLiteral("'%1' holds no ID").arg(input))};
    // For pages/Name/123456789 the parts are now Name and 123456789, so the last is taken. For
    // groups/123456789 one part is left, and the line below takes it.
    if (parts.size() >= 2 && isAnyDigits(parts.last()))
        return fromText(parts.last(), field, parts.last());
    return fromText(parts.first(), field, parts.first());
}

} // namespace

bool SearchFilters::isEmpty() const
{
    // Compares every field with its default, so a new field counts here without a change.
    return *this == SearchFilters{};
}

QString filtersText(const SearchFilters& filters)
{
    QStringList captions;
    for (const ActiveFilter& filter : activeFilters(filters))
        captions << filter.caption;
    return captions.join(QStringLiteral(", "));
}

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
    if (text.contains(u'/') || text.contains(u'?'))
        return fromAddress(text, fieldName);
    return fromText(text, fieldName, text);
}
