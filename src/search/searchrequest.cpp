#include "search/searchrequest.h"

#include "common/base64.h"
#include "common/codepage.h"
#include "common/text.h"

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

PeriodTexts texts(QDate start, QDate end)
{
    const auto n = [](int v) { return QString::number(v); };
    return {n(start.year()), n(start.month()), n(start.day()),
            n(end.year()),   n(end.month()),   n(end.day())};
}

QDate lastDayOfMonth(int year, int month)
{
    const QDate first(year, month, 1);
    return QDate(year, month, first.daysInMonth());
}

} // namespace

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
    const QString q = QStringLiteral(R"(\\\")"); // an innermost quote
    return QStringLiteral(
               R"({"rp_creation_time":"{\"name\":\"creation_time\",\"args\":\"{\\\"start_year\\\":)") +
           q + startYear + QStringLiteral(R"(\\\",\\\"start_month\\\":\\\")") + startYear + u'-' +
           startMonth + QStringLiteral(R"(\\\",\\\"end_year\\\":\\\")") + endYear +
           QStringLiteral(R"(\\\",\\\"end_month\\\":)") + q + endYear + u'-' + endMonth +
           QStringLiteral(R"(\\\",\\\"start_day\\\":\\\")") + startYear + u'-' + startMonth + u'-' +
           startDay + QStringLiteral(R"(\\\",\\\"end_day\\\":\\\")") + endYear + u'-' + endMonth +
           u'-' + endDay + QStringLiteral(R"(\\\"}\"}"})");
}

QString EncodeQueryPhrase(const QString& phrase)
{
    QString out;
    out.reserve(phrase.size());
    for (const QChar c : phrase) {
        const char16_t u = c.unicode();
        const bool control = u < 0x20 || (u >= 0x7F && u <= 0x9F);
        if (u == u' ') {
            out += u'+';
        } else if (control || u == u'%' || u == u'&' || u == u'#' || u == u'+') {
            for (const char byte : QString(c).toUtf8())
                out += u'%' + QString::number(uchar(byte), 16).toUpper().rightJustified(2, u'0');
        } else {
            out += c;
        }
    }
    return out;
}

SearchAddresses ComposeSearchAddresses(const SearchRequest& request, QDate today)
{
    SearchAddresses result;
    const QString kw1 = Trim(request.firstPhrase);
    const QString kw2 = Trim(request.secondPhrase);
    if (kw1.isEmpty() && kw2.isEmpty()) {
        result.phraseMissing = true;
        return result;
    }
    const QString kw = EncodeQueryPhrase(Trim(kw1 + u' ' + kw2));

    QString ft;
    if (const auto period = ResolvePeriod(request.period, today, request.dtStart, request.dtEnd)) {
        const QString dateFilter =
            BuildDateFilter(period->startYear, period->startMonth, period->startDay,
                            period->endYear, period->endMonth, period->endDay);
        QString s = EncodeBase64(toAnsi(dateFilter));
        const qsizetype pad = s.indexOf(u'=');
        if (pad >= 0)
            s.truncate(pad);
        ft = QStringLiteral("&epa=FILTERS&filters=") + s;
    }

    const QString prefix =
        QStringLiteral("https://") + QStringView(kFacebookHost) + QStringLiteral("/search/");
    for (int i = 0; i < kPostTypeCount; ++i) {
        if (request.ticked[i])
            result.addresses << prefix + postTypes()[i].value + QStringLiteral("/?q=") + kw + ft;
    }
    return result;
}
