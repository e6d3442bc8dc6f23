/*
 * Turns one search request into the list of web addresses that carry it out. A request is checked
 * first, then its phrase is encoded once, each ticked post type gets a fixed head and its filter
 * members, and the period is resolved to dates, cut into slices if asked, and written as nested
 * JSON that goes into the address as Base64. The results reach a callback one by one, and the
 * list-building functions are thin wrappers that collect them. Counting and refusing work on
 * months instead of the real slices, so they stay quick for long periods. No state is kept between
 * calls, and today is passed in.
 */
#include "search/searchrequest.h"

#include "common/base64.h"
#include "common/codepage.h"
#include "common/text.h"

#include <algorithm>

namespace {

// A null date has year, month and day 0, so it comes out as three "0" texts. Code that turns the
// texts back into a QDate gets an invalid date from them, which is how a missing custom date is
// noticed.
PeriodTexts texts(QDate start, QDate end)
{
    const auto n = [](int v) { return QString::number(v); };
    return {n(start.year()), n(start.month()), n(start.day()),
            n(end.year()),   n(end.month()),   n(end.day())};
}

// The length comes from the calendar of that very year, so February 2024 ends on the 29th and
// February 2023 on the 28th.
QDate lastDayOfMonth(int year, int month)
{
    const QDate first(year, month, 1);
    return QDate(year, month, first.daysInMonth());
}

// Widths are fixed at 4, 2 and 2, so 1 March 2024 gives "2024", "03" and "01" where texts() gives
// "2024", "3" and "1". Both dates must be valid; the caller falls back to the unpadded texts
// otherwise.
PeriodTexts paddedTexts(QDate start, QDate end)
{
    const auto n = [](int v, int width) {
        return QStringLiteral("%1").arg(v, width, 10, QLatin1Char('0'));
    };
    return {n(start.year(), 4), n(start.month(), 2), n(start.day(), 2),
            n(end.year(), 4),   n(end.month(), 2),   n(end.day(), 2)};
}

// The creation-time member of the filter object, without the braces around it.
QString datePiece(const QString& key, const QString& name, const PeriodTexts& t)
{
    // Three backslashes and a quote: reading the outer string leaves a backslash and a quote, and
    // reading the args string inside it leaves the bare quote.
    const QString q = QStringLiteral(R"(\\\")"); // an innermost quote
    // The month and day members repeat the larger units: for 1 March 2024 start_year is "2024",
    // start_month "2024-3" and start_day "2024-3-1", or "2024-03" and "2024-03-01" with padded
    // texts. The order of the members is part of the encoded text, so moving one changes the
    // address.
    return u'"' + key + QStringLiteral(R"(":"{\"name\":\")") + name +
           QStringLiteral(R"(\",\"args\":\"{\\\"start_year\\\":)") + q + t.startYear +
           QStringLiteral(R"(\\\",\\\"start_month\\\":\\\")") + t.startYear + u'-' + t.startMonth +
           QStringLiteral(R"(\\\",\\\"end_year\\\":\\\")") + t.endYear +
           QStringLiteral(R"(\\\",\\\"end_month\\\":)") + q + t.endYear + u'-' + t.endMonth +
           QStringLiteral(R"(\\\",\\\"start_day\\\":\\\")") + t.startYear + u'-' + t.startMonth +
           u'-' + t.startDay + QStringLiteral(R"(\\\",\\\"end_day\\\":\\\")") + t.endYear + u'-' +
           t.endMonth + u'-' + t.endDay + QStringLiteral(R"(\\\"}\"}")");
}

// A filter member: its key, then {"name":…,"args":…} as JSON text in a string.
QString filterPiece(const FilterPiece& piece)
{
    // The args go in exactly as they stand, two strings deep, so their quotes must already be
    // escaped for that depth when the piece arrives here.
    return u'"' + piece.key + QStringLiteral(R"(":"{\"name\":\")") + piece.name +
           QStringLiteral(R"(\",\"args\":\")") + piece.args + QStringLiteral(R"(\"}")");
}

// Works byte by byte, so a character outside ASCII becomes one escape per UTF-8 byte: "é" gives
// "%C3%A9". ASCII letters and digits pass as they are, and so do the bytes listed in keep.
QString percentEncoded(const QByteArray& utf8, const QByteArray& keep)
{
    QString out;
    out.reserve(utf8.size());
    for (const char byte : utf8) {
        // Where char is signed, a byte above 0x7F is negative and would not print as two hex
        // digits; the cast brings it into 0 to 255.
        const uchar c = uchar(byte);
        const bool unreserved = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                (c >= '0' && c <= '9') || keep.contains(char(c));
        if (unreserved)
            out += QLatin1Char(char(c));
        else
            out += u'%' + QString::number(c, 16).toUpper().rightJustified(2, u'0');
    }
    return out;
}

} // namespace

// The choices end differently: the current month runs to its last day even when that lies after
// today, while the current year stops at today. Custom dates are passed on unchecked, so they may
// be null or run backwards.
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
    return u'{' +
           datePiece(QStringLiteral("rp_creation_time"), QStringLiteral("creation_time"),
                     {startYear, startMonth, startDay, endYear, endMonth, endDay}) +
           u'}';
}

// Walks UTF-16 units, not characters. Halves of a surrogate pair match none of the special cases
// and are copied in order, so the pair stays whole. For example, "a+b c" becomes "a%2Bb+c".
QString encodeQueryPhrase(const QString& phrase)
{
    QString out;
    out.reserve(phrase.size());
    for (const QChar c : phrase) {
        const char16_t u = c.unicode();
        const bool control = u < 0x20 || (u >= 0x7F && u <= 0x9F);
        if (u == u' ') {
            out += u'+';
        } else if (control || u == u'%' || u == u'&' || u == u'#' || u == u'+') {
            // Control characters from 0x80 to 0x9F take two bytes in UTF-8, hence the loop: U+0085
            // is written "%C2%85".
            for (const char byte : QString(c).toUtf8())
                out += u'%' + QString::number(uchar(byte), 16).toUpper().rightJustified(2, u'0');
        } else {
            out += c;
        }
    }
    return out;
}

QString encodePhrase(const QString& phrase, PhraseEncoding encoding)
{
    switch (encoding) {
    case PhraseEncoding::Classic:
        return encodeQueryPhrase(phrase);
    case PhraseEncoding::Percent:
        // Here a blank becomes "%20" and not "+", and text outside ASCII is escaped too, unlike in
        // the classic form.
        return percentEncoded(phrase.toUtf8(), "-._~");
    }
    return {};
}

QString encodeFilterObject(const QByteArray& object, Base64Form form)
{
    QString s = EncodeBase64(object);
    switch (form) {
    case Base64Form::Cut:
        // Padding stands only at the end of Base64, so cutting at the first "=" loses no data.
        if (const qsizetype pad = s.indexOf(u'='); pad >= 0)
            s.truncate(pad);
        return s;
    case Base64Form::Whole:
        return s;
    case Base64Form::Percent:
        // With nothing to keep, whatever is not a letter or digit is escaped, so the padding "="
        // becomes "%3D".
        return percentEncoded(s.toLatin1(), {});
    }
    return s;
}

QStringList filteredPostTypes(const SearchRequest& request, const AddressRules& rules)
{
    // Bit i stands for the post type at index i in postTypes(), the same numbering that ticked
    // uses.
    unsigned covered = 0;
    for (const FilterPiece& piece : filterPieces(request.filters, rules))
        covered |= piece.postTypes;
    QStringList captions;
    for (int i = 0; i < kPostTypeCount; ++i) {
        if (request.ticked[i] && (covered >> i & 1u))
            captions << postTypes()[i].caption;
    }
    return captions;
}

bool filtersApplyToNone(const SearchRequest& request, const AddressRules& rules)
{
    // The first test matters: without filters the list of covered types is empty too, and that
    // must not count as a problem.
    return !request.filters.isEmpty() && filteredPostTypes(request, rules).isEmpty();
}

// Builds a bit mask of the ticked types and lists the pieces that share no bit with it. When
// nothing is ticked the mask is 0, so each active piece is listed.
QStringList filtersApplyingToNothingTicked(const SearchRequest& request, const AddressRules& rules)
{
    unsigned ticked = 0;
    for (int i = 0; i < kPostTypeCount; ++i)
        ticked |= request.ticked[i] ? 1u << i : 0u;
    QStringList captions;
    for (const FilterPiece& piece : filterPieces(request.filters, rules)) {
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
    // The texts are turned back into dates so that all choices share one path; "0" texts from a
    // null custom date give an invalid date, which is refused next.
    const QDate start(texts->startYear.toInt(), texts->startMonth.toInt(), texts->startDay.toInt());
    const QDate end(texts->endYear.toInt(), texts->endMonth.toInt(), texts->endDay.toInt());
    if (!start.isValid() || !end.isValid())
        return QStringLiteral("The custom range needs a start and an end date to be split");
    if (start > end)
        return QStringLiteral("The custom range starts after it ends and cannot be split");
    // An unsplit period is handed out whole, even when it begins after today; the limit at today
    // applies only to the slices below.
    if (request.split == PeriodSplit::None) {
        take({start, end});
        return {};
    }
    // Only the first day of a slice is held against today, so the last one may reach past it. With
    // today 13 March 2024, that month by weeks gives 1 to 3, 4 to 10 and 11 to 17 March; the next
    // would begin on the 18th and is left out.
    for (QDate from = start; from <= end && from <= today;) {
        QDate to;
        switch (request.split) {
        case PeriodSplit::Days:
        case PeriodSplit::None:
            to = from;
            break;
        case PeriodSplit::Weeks:
            // dayOfWeek() runs from 1 for Monday to 7 for Sunday, so Friday 1 March 2024 moves on
            // 2 days to Sunday the 3rd, and a Sunday stays where it is.
            to = from.addDays(7 - from.dayOfWeek());
            break;
        case PeriodSplit::Months:
            to = lastDayOfMonth(from.year(), from.month());
            break;
        }
        // Only the end needs cutting here: the first slice is already short at its front because
        // the loop starts on the period's first day, not on a Monday or the first of a month.
        to = std::min(to, end);
        take({from, to});
        from = to.addDays(1);
    }
    return {};
}

// When the period is refused, slices stays empty. A period wholly after today also gives no
// slices, but with refused empty, so an empty list alone does not tell the two apart.
PeriodSlices splitPeriod(const SearchRequest& request, QDate today)
{
    PeriodSlices result;
    result.refused =
        forEachPeriodSlice(request, today, [&result](const DateSlice& s) { result.slices << s; });
    return result;
}

qint64 countPeriodSlices(const SearchRequest& request, QDate today)
{
    if (request.split == PeriodSplit::None)
        return 1;
    // Months give the first and last day in a few steps, whatever the split.
    SearchRequest byMonth = request;
    byMonth.split = PeriodSplit::Months;
    QDate first;
    QDate last;
    forEachPeriodSlice(byMonth, today, [&](const DateSlice& slice) {
        if (!first.isValid())
            first = slice.start;
        last = slice.end;
    });
    // first stays null both when the split was refused and when no slice begins by today.
    if (!first.isValid())
        return 0;
    // The last slice is the last one to begin by today.
    last = std::min(last, today);
    switch (request.split) {
    case PeriodSplit::Days:
        // Both ends count: 1 to 31 March is 30 days apart and makes 31 slices.
        return first.daysTo(last) + 1;
    case PeriodSplit::Weeks: {
        const auto monday = [](QDate d) { return d.addDays(1 - d.dayOfWeek()); };
        // Compares the Mondays of both weeks, so cut weeks at either end count in full. For 1 to
        // 31 March 2024 they are 26 February and 25 March, 28 days apart: 28 / 7 + 1 = 5 slices.
        return monday(first).daysTo(monday(last)) / 7 + 1;
    }
    case PeriodSplit::Months:
        // Months are numbered through the years, so November 2023 to February 2024 gives 24290 -
        // 24287 + 1 = 4.
        return (qint64(last.year()) * 12 + last.month()) -
               (qint64(first.year()) * 12 + first.month()) + 1;
    case PeriodSplit::None:
        break;
    }
    return 1;
}

qint64 countSearchAddresses(const SearchRequest& request, QDate today)
{
    const qint64 types = std::count(request.ticked.begin(), request.ticked.end(), true);
    return types * countPeriodSlices(request, today);
}

qsizetype searchPhraseLength(const SearchRequest& request)
{
    const qsizetype first = trimView(request.firstPhrase).size();
    const qsizetype second = trimView(request.secondPhrase).size();
    // The blank counts only when both phrases have text, matching the outer Trim in
    // forEachSearchAddress: "free" and "shipping" make 4 + 8 + 1 = 13.
    return first + second + (first > 0 && second > 0 ? 1 : 0);
}

QString phraseLengthRefusal(const SearchRequest& request)
{
    if (searchPhraseLength(request) <= kMaxPhraseLength)
        return {};
    return QStringLiteral("The search phrase is longer than %1 characters").arg(kMaxPhraseLength);
}

QString ComposeCheck::message() const
{
    if (phraseMissing)
        return kEnterPhraseWarning;
    if (!phraseTooLong.isEmpty())
        return phraseTooLong;
    if (!splitRefused.isEmpty())
        return splitRefused;
    return filtersRefused;
}

// Composes in two stages: what does not depend on the dates is prepared once, then composeAll runs
// for each slice and adds the filter part. If the check fails, it is returned before take has been
// called at all.
ComposeCheck forEachSearchAddress(const SearchRequest& request, QDate today,
                                  const AddressRules& rules,
                                  const std::function<void(const SearchAddress&)>& take)
{
    // Measured before any copy: each post type's address holds the phrase.
    const ComposeCheck check = checkSearch(request, today, rules);
    if (!check.ok())
        return check;
    // The outer Trim removes the joining blank when one of the two phrases is empty.
    const QString kw = encodePhrase(
        Trim(Trim(request.firstPhrase) + u' ' + Trim(request.secondPhrase)), rules.phrase);
    const QString filtersPrefix =
        (rules.epa ? QStringLiteral("&epa=FILTERS&") : QStringLiteral("&")) + rules.filtersName +
        u'=';
    const QString periodKey = rules.periodKey + rules.keySuffix;

    // Each address's start and the filter members its post type takes: the
    // same for every slice.
    std::array<QString, kPostTypeCount> heads;
    std::array<QString, kPostTypeCount> members;
    const QList<FilterPiece> pieces = filterPieces(request.filters, rules);
    for (int i = 0; i < kPostTypeCount; ++i) {
        if (!request.ticked[i])
            continue;
        heads[i] = QStringLiteral("https://") + rules.host + rules.paths[i] + u'?' +
                   rules.queryName + u'=' + kw;
        for (const FilterPiece& piece : pieces) {
            if (piece.postTypes >> i & 1u)
                members[i] +=
                    (members[i].isEmpty() ? QString() : QStringLiteral(",")) + filterPiece(piece);
        }
    }

    // One object is reused for all the calls, so take must copy what it wants to keep beyond its
    // own call.
    SearchAddress address;
    // period is nothing for Anytime; slice holds its days where they are
    // valid dates (a custom range read from a file may lack them).
    const auto composeAll = [&](const std::optional<PeriodTexts>& period, const DateSlice& slice) {
        QString date;
        if (period) {
            // Without valid dates there is nothing to pad, so the texts from ResolvePeriod are
            // used as they are.
            const bool padded =
                rules.dates == DateForm::Padded && slice.start.isValid() && slice.end.isValid();
            date = datePiece(periodKey, rules.periodName,
                             padded ? paddedTexts(slice.start, slice.end) : *period);
        }
        address.slice = slice;
        // Post types whose members are alike share one encoding.
        std::array<QString, kPostTypeCount> parts;
        for (int i = 0; i < kPostTypeCount; ++i) {
            if (!request.ticked[i])
                continue;
            const bool dated = !date.isEmpty() && (rules.periodPostTypes >> i & 1u);
            // Looks for an earlier ticked type whose filter object would be identical: same
            // members and same answer to whether the period applies. Leaving out the period bit
            // would give a dated type the undated object of another, or the reverse. Reaching i
            // means there is none.
            int same = 0;
            while (same < i &&
                   !(request.ticked[same] && members[same] == members[i] &&
                     (rules.periodPostTypes >> same & 1u) == (rules.periodPostTypes >> i & 1u)))
                ++same;
            if (same < i) {
                parts[i] = parts[same];
            } else if (dated || !members[i].isEmpty()) {
                // The comma belongs only between a date and members; with just one of them it
                // would break the JSON. With neither, this branch is not entered and the address
                // is its head alone.
                const QString comma =
                    !dated || members[i].isEmpty() ? QString() : QStringLiteral(",");
                const QString object =
                    u'{' + (dated ? date : QString()) + comma + members[i] + u'}';
                parts[i] = filtersPrefix + encodeFilterObject(toAnsi(object), rules.base64);
            }
            address.postType = i;
            address.text = heads[i] + parts[i];
            take(address);
        }
    };

    // Goes around forEachPeriodSlice, which refuses Anytime and custom ranges that lack dates or
    // run backwards; unsplit, these still compose.
    if (request.split == PeriodSplit::None) {
        const auto period = ResolvePeriod(request.period, today, request.dtStart, request.dtEnd);
        DateSlice slice;
        if (period) {
            slice = {
                QDate(period->startYear.toInt(), period->startMonth.toInt(),
                      period->startDay.toInt()),
                QDate(period->endYear.toInt(), period->endMonth.toInt(), period->endDay.toInt())};
        }
        composeAll(period, slice);
        return check;
    }
    // checkSearch() has seen that the period splits into at least one slice.
    forEachPeriodSlice(request, today, [&](const DateSlice& slice) {
        composeAll(texts(slice.start, slice.end), slice);
    });
    return check;
}

ComposeCheck forEachSearchAddress(const SearchRequest& request, QDate today,
                                  const std::function<void(const QString&)>& take)
{
    return forEachSearchAddress(request, today, classicRules(),
                                [&take](const SearchAddress& address) { take(address.text); });
}

QString periodSplitRefusal(const SearchRequest& request, QDate today)
{
    if (request.split == PeriodSplit::None)
        return {};
    // Months refuse what days and weeks refuse, in a few steps.
    SearchRequest byMonth = request;
    // The reasons for a refusal do not depend on the kind of split, and the first slice begins on
    // the period's first day in each kind. So months also tell whether any slice of days or weeks
    // begins by today.
    byMonth.split = PeriodSplit::Months;
    bool any = false;
    const QString refused =
        forEachPeriodSlice(byMonth, today, [&any](const DateSlice&) { any = true; });
    if (!refused.isEmpty())
        return refused;
    return any ? QString() : QStringLiteral("The whole period lies after today");
}

// Sets at most one reason: each test runs only when those before it found nothing. The length
// comes first because it is measured without copying the phrases, which the trimming after it may
// do.
ComposeCheck checkSearch(const SearchRequest& request, QDate today, const AddressRules& rules)
{
    ComposeCheck check;
    check.phraseTooLong = phraseLengthRefusal(request);
    if (!check.phraseTooLong.isEmpty())
        return check;
    if (Trim(request.firstPhrase).isEmpty() && Trim(request.secondPhrase).isEmpty()) {
        check.phraseMissing = true;
        return check;
    }
    check.filtersRefused = checkFiltersWith(request.filters, rules);
    if (check.filtersRefused.isEmpty())
        check.splitRefused = periodSplitRefusal(request, today);
    return check;
}

QString searchProblem(const SearchRequest& request, QDate today, const AddressRules& rules)
{
    const ComposeCheck check = checkSearch(request, today, rules);
    if (!check.ok())
        return check.message();
    const qint64 count = countSearchAddresses(request, today);
    // Filters that narrow nothing ticked would quietly search without them.
    if (count > 0 && filtersApplyToNone(request, rules))
        return QStringLiteral("The filters apply to none of the ticked post types: ") +
               filtersApplyingToNothingTicked(request, rules).join(QStringLiteral(", "));
    // The check has passed, so there is at least one slice, and a count of 0 can only mean that no
    // post type is ticked.
    if (count == 0)
        return kSelectPostTypeWarning;
    return {};
}

QStringList ComposedSearch::texts() const
{
    QStringList list;
    list.reserve(addresses.size());
    for (const SearchAddress& address : addresses)
        list << address.text;
    return list;
}

// When the check fails, addresses stays empty and check holds the reason.
ComposedSearch composeSearch(const SearchRequest& request, QDate today, const AddressRules& rules)
{
    ComposedSearch result;
    result.check = forEachSearchAddress(
        request, today, rules, [&result](const SearchAddress& a) { result.addresses << a; });
    return result;
}

SearchAddresses ComposeSearchAddresses(const SearchRequest& request, QDate today)
{
    const ComposedSearch composed = composeSearch(request, today);
    return {composed.check.phraseMissing, composed.check.splitRefused, composed.texts()};
}

// The range is fixed and unsplit, so it is never compared with today and the sample gives the same
// addresses on any day under the same rules.
SearchRequest sampleSearch()
{
    SearchRequest request;
    request.firstPhrase = QStringLiteral("free shipping");
    request.ticked.fill(true);
    request.period = PeriodChoice::Custom;
    request.dtStart = QDate(2024, 3, 1);
    request.dtEnd = QDate(2024, 3, 31);
    return request;
}
