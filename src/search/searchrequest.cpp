/*
 * Turns the inputs of one search into Facebook search addresses: one per ticked post type, and
 * with a split period one per post type and slice. forEachSearchAddress drives the work. It joins
 * and encodes the phrases, gathers the filter members each post type takes, resolves or slices the
 * period, and hands each finished address to a callback. The filter object is JSON text pieced
 * together by hand and then Base64-encoded, so the escaping in the pieces must stay exact. The
 * current day comes in as a parameter, so a stored request and day compose the same addresses
 * again.
 */
#include "search/searchrequest.h"

#include "common/base64.h"
#include "common/codepage.h"
#include "common/text.h"

#include <algorithm>

// A row's index is also its index in SearchRequest::ticked and its bit in FilterPiece::postTypes:
// People, row 2, is tested as 1u << 2. Moving a row without the other two would attach ticks and
// filters to the wrong post type.
const std::array<PostType, kPostTypeCount>& postTypes()
{
    static const std::array<PostType, kPostTypeCount> table{{
        {QStringLiteral("Top"), QStringLiteral("top")},
        {QStringLiteral("Posts"), QStringLiteral("posts")},
        {QStringLiteral("People"), QStringLiteral("people")},
        {QStringLiteral("Photos"), QStringLiteral("photos")},
        {QStringLiteral("Pages"), QStringLiteral("pages")},
        {QStringLiteral("Places"), QStringLiteral("places")},
        {QStringLiteral("Videos"), QStringLiteral("videos")},
        {QStringLiteral("Events"), QStringLiteral("events")},
    }};
    return table;
}

namespace {

// The numbers carry no leading zeros: 2026-03-05 gives 2026, 3 and 5. A null date gives 0 for each
// part, which forEachPeriodSlice relies on to notice a missing date.
PeriodTexts texts(QDate start, QDate end)
{
    const auto n = [](int v) { return QString::number(v); };
    return {n(start.year()), n(start.month()), n(start.day()),
            n(end.year()),   n(end.month()),   n(end.day())};
}

QDate lastDayOfMonth(int year, int month)
{
    // daysInMonth accounts for leap years, so February 2028 ends on the 29th.
    const QDate first(year, month, 1);
    return QDate(year, month, first.daysInMonth());
}

// The creation-time member of the filter object, without the braces around it.
QString dateFilterPiece(const QString& startYear, const QString& startMonth,
                        const QString& startDay, const QString& endYear, const QString& endMonth,
                        const QString& endDay)
{
    const QString q = QStringLiteral(R"(\\\")"); // an innermost quote
    // Three backslashes and a quote survive two rounds of JSON unescaping: the first leaves one
    // backslash and the quote, the second the bare quote. The smaller units repeat the larger
    // ones: 5 March 2026 becomes start_year 2026, start_month 2026-3 and start_day 2026-3-5.
    return QStringLiteral(
               R"("rp_creation_time":"{\"name\":\"creation_time\",\"args\":\"{\\\"start_year\\\":)") +
           q + startYear + QStringLiteral(R"(\\\",\\\"start_month\\\":\\\")") + startYear + u'-' +
           startMonth + QStringLiteral(R"(\\\",\\\"end_year\\\":\\\")") + endYear +
           QStringLiteral(R"(\\\",\\\"end_month\\\":)") + q + endYear + u'-' + endMonth +
           QStringLiteral(R"(\\\",\\\"start_day\\\":\\\")") + startYear + u'-' + startMonth + u'-' +
           startDay + QStringLiteral(R"(\\\",\\\"end_day\\\":\\\")") + endYear + u'-' + endMonth +
           u'-' + endDay + QStringLiteral(R"(\\\"}\"}")");
}

// A filter member: its key, then {"name":…,"args":…} as JSON text in a string.
QString filterPiece(const FilterPiece& piece)
{
    // Name and args are inserted as they are, so they must already carry the escaping that their
    // depth in this string needs. Without outer braces, members can be joined with commas.
    return u'"' + piece.key + QStringLiteral(R"(":"{\"name\":\")") + piece.name +
           QStringLiteral(R"(\",\"args\":\")") + piece.args + QStringLiteral(R"(\"}")");
}

QString filtersPart(const QString& object)
{
    QString s = EncodeBase64(toAnsi(u'{' + object + u'}'));
    // The "=" signs at the end of Base64 only fill up the last group, so cutting at the first
    // loses no data. Input whose length is a multiple of three has none.
    const qsizetype pad = s.indexOf(u'=');
    if (pad >= 0)
        s.truncate(pad);
    return QStringLiteral("&epa=FILTERS&filters=") + s;
}

} // namespace

// ThisMonth runs to the month's last day even if that lies after today, while ThisYear stops at
// today.
std::optional<PeriodTexts> ResolvePeriod(PeriodChoice choice, QDate today, QDate dtStart,
                                         QDate dtEnd)
{
    const int y = today.year();
    const int m = today.month();
    switch (choice) {
    case PeriodChoice::Anytime:
        return std::nullopt;
    case PeriodChoice::ThisMonth:
        return texts(QDate(y, m, 1), lastDayOfMonth(y, m));
    case PeriodChoice::ThisYear:
        return texts(QDate(y, 1, 1), today);
    case PeriodChoice::LastMonth: {
        // addMonths keeps the day or takes the shorter month's last day; only
        // the year and month of that date matter.
        const QDate p = today.addMonths(-1);
        // On 31 March 2026, p is 28 February, which gives 1 to 28 February. In January the year
        // steps back too, hence p.year() instead of y.
        return texts(QDate(p.year(), p.month(), 1), lastDayOfMonth(p.year(), p.month()));
    }
    case PeriodChoice::LastYear:
        return texts(QDate(y - 1, 1, 1), QDate(y - 1, 12, 31));
    case PeriodChoice::Custom:
        return texts(dtStart, dtEnd);
    }
    return std::nullopt;
}

QString BuildDateFilter(const QString& startYear, const QString& startMonth,
                        const QString& startDay, const QString& endYear, const QString& endMonth,
                        const QString& endDay)
{
    return u'{' + dateFilterPiece(startYear, startMonth, startDay, endYear, endMonth, endDay) +
           u'}';
}

QString EncodeQueryPhrase(const QString& phrase)
{
    QString out;
    out.reserve(phrase.size());
    // Each character escaped here is a single UTF-16 unit, so it can be converted on its own. The
    // two halves of a surrogate pair match no test and pass through side by side.
    for (const QChar c : phrase) {
        const char16_t u = c.unicode();
        const bool control = u < 0x20 || (u >= 0x7F && u <= 0x9F);
        if (u == u' ') {
            out += u'+';
        } else if (control || u == u'%' || u == u'&' || u == u'#' || u == u'+') {
            // One escape per UTF-8 byte: U+0085 becomes %C2%85. The uchar cast keeps bytes above
            // 0x7F from turning negative, and the padding makes a tab %09 instead of %9.
            for (const char byte : QString(c).toUtf8())
                out += u'%' + QString::number(uchar(byte), 16).toUpper().rightJustified(2, u'0');
        } else {
            out += c;
        }
    }
    return out;
}

// Merges the masks of all active pieces first, so a post type covered by several filters is still
// listed once. With Top and People ticked and pieces covering bits 0 and 1, covered is 3 and only
// Top is returned.
QStringList filteredPostTypes(const SearchRequest& request)
{
    unsigned covered = 0;
    for (const FilterPiece& piece : filterPieces(request.filters))
        covered |= piece.postTypes;
    QStringList captions;
    for (int i = 0; i < kPostTypeCount; ++i) {
        if (request.ticked[i] && (covered >> i & 1u))
            captions << postTypes()[i].caption;
    }
    return captions;
}

// Also true when filters are set and nothing is ticked at all; a caller that treats that case
// differently must test for it.
bool filtersApplyToNone(const SearchRequest& request)
{
    return !request.filters.isEmpty() && filteredPostTypes(request).isEmpty();
}

QStringList filtersApplyingToNothingTicked(const SearchRequest& request)
{
    unsigned ticked = 0;
    for (int i = 0; i < kPostTypeCount; ++i)
        ticked |= request.ticked[i] ? 1u << i : 0u;
    QStringList captions;
    for (const FilterPiece& piece : filterPieces(request.filters)) {
        if ((piece.postTypes & ticked) == 0)
            captions << piece.caption;
    }
    return captions;
}

QString forEachPeriodSlice(const SearchRequest& request, QDate today,
                           const std::function<void(const DateSlice&)>& take)
{
    if (request.period == PeriodChoice::Anytime)
        return QStringLiteral("Anytime cannot be split; choose a period to split");
    const auto texts = ResolvePeriod(request.period, today, request.dtStart, request.dtEnd);
    // Anytime was turned away above, so texts holds a value here. The zeros of a null custom date
    // make an invalid QDate, caught by the next test.
    const QDate start(texts->startYear.toInt(), texts->startMonth.toInt(), texts->startDay.toInt());
    const QDate end(texts->endYear.toInt(), texts->endMonth.toInt(), texts->endDay.toInt());
    if (!start.isValid() || !end.isValid())
        return QStringLiteral("The custom range needs a start and an end date to be split");
    if (start > end)
        return QStringLiteral("The custom range starts after it ends and cannot be split");
    // An unsplit period is handed over whole, even where it reaches past today; only the loop
    // below stops there.
    if (request.split == PeriodSplit::None) {
        take({start, end});
        return {};
    }
    // Each pass begins the day after the last slice ended, so slices neither overlap nor leave
    // gaps. A slice that begins by today keeps its full length and may end later.
    for (QDate from = start; from <= end && from <= today;) {
        QDate to;
        switch (request.split) {
        case PeriodSplit::Days:
        case PeriodSplit::None:
            to = from;
            break;
        case PeriodSplit::Weeks:
            // dayOfWeek runs from 1 for Monday to 7 for Sunday: Tuesday 2026-12-01 gains 5 days
            // and ends on Sunday the 6th, while a Sunday gains none.
            to = from.addDays(7 - from.dayOfWeek());
            break;
        case PeriodSplit::Months:
            to = lastDayOfMonth(from.year(), from.month());
            break;
        }
        // A week from Monday 2026-12-28 would reach 3 January; in a period ending with December it
        // stops on the 31st.
        to = std::min(to, end);
        take({from, to});
        from = to.addDays(1);
    }
    return {};
}

PeriodSlices SplitPeriod(const SearchRequest& request, QDate today)
{
    PeriodSlices result;
    result.refused =
        forEachPeriodSlice(request, today, [&result](const DateSlice& s) { result.slices << s; });
    return result;
}

// With no post type ticked the check can come back ok although take was never called, so callers
// must look for an empty result themselves.
ComposeCheck forEachSearchAddress(const SearchRequest& request, QDate today,
                                  const std::function<void(const QString&)>& take)
{
    ComposeCheck check;
    const QString kw1 = Trim(request.firstPhrase);
    const QString kw2 = Trim(request.secondPhrase);
    if (kw1.isEmpty() && kw2.isEmpty()) {
        check.phraseMissing = true;
        return check;
    }
    // The outer Trim removes the joining blank when one phrase is empty: "" and "cats" give
    // "cats", not "+cats".
    const QString kw = EncodeQueryPhrase(Trim(kw1 + u' ' + kw2));
    const QString prefix =
        QStringLiteral("https://") + QStringView(kFacebookHost) + QStringLiteral("/search/");

    // Each address's start and the filter members its post type takes: the
    // same for every slice.
    std::array<QString, kPostTypeCount> heads;
    std::array<QString, kPostTypeCount> members;
    const QList<FilterPiece> pieces = filterPieces(request.filters);
    for (int i = 0; i < kPostTypeCount; ++i) {
        if (!request.ticked[i])
            continue;
        heads[i] = prefix + postTypes()[i].value + QStringLiteral("/?q=") + kw;
        for (const FilterPiece& piece : pieces) {
            if (piece.postTypes >> i & 1u)
                members[i] +=
                    (members[i].isEmpty() ? QString() : QStringLiteral(",")) + filterPiece(piece);
        }
    }

    const auto composeAll = [&](const std::optional<PeriodTexts>& period) {
        const QString date =
            period ? dateFilterPiece(period->startYear, period->startMonth, period->startDay,
                                     period->endYear, period->endMonth, period->endDay)
                   : QString();
        // Post types whose members are alike share one encoding.
        std::array<QString, kPostTypeCount> parts;
        for (int i = 0; i < kPostTypeCount; ++i) {
            if (!request.ticked[i])
                continue;
            int same = 0;
            // Looks for the first earlier ticked post type with equal members. Without filters,
            // every ticked type after the first reuses the first one's encoding, so each slice is
            // encoded once.
            while (same < i && !(request.ticked[same] && members[same] == members[i]))
                ++same;
            if (same < i) {
                parts[i] = parts[same];
            } else if (!date.isEmpty() || !members[i].isEmpty()) {
                const QString comma =
                    date.isEmpty() || members[i].isEmpty() ? QString() : QStringLiteral(",");
                parts[i] = filtersPart(date + comma + members[i]);
            }
            // For Anytime without matching filters the part is empty, and the address ends after
            // the phrase.
            take(heads[i] + parts[i]);
        }
    };

    // Anytime has to take this path: forEachPeriodSlice refuses it, while composeAll simply leaves
    // out the date.
    if (request.split == PeriodSplit::None) {
        composeAll(ResolvePeriod(request.period, today, request.dtStart, request.dtEnd));
        return check;
    }
    bool any = false;
    check.splitRefused = forEachPeriodSlice(request, today, [&](const DateSlice& slice) {
        any = true;
        composeAll(texts(slice.start, slice.end));
    });
    // A custom range that starts after today is valid but yields no slice; without this message it
    // would look like a search with nothing ticked.
    if (check.splitRefused.isEmpty() && !any)
        check.splitRefused = QStringLiteral("The whole period lies after today");
    return check;
}

SearchAddresses ComposeSearchAddresses(const SearchRequest& request, QDate today)
{
    SearchAddresses result;
    const ComposeCheck check = forEachSearchAddress(
        request, today, [&result](const QString& address) { result.addresses << address; });
    result.phraseMissing = check.phraseMissing;
    result.splitRefused = check.splitRefused;
    return result;
}
