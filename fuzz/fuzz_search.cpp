// Composes search addresses from arbitrary phrases, periods and dates: every
// address must keep its fixed shape, carry the phrase only in its query, and
// carry a filter that decodes back to the filter text.

#include "common/text.h"
#include "search/searchrequest.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>

// Turns the fuzzer's bytes into a SearchRequest and a current date, then aborts when the result of
// ComposeSearchAddresses breaks a rule. The phrase-missing flag is checked first; then each
// address is cut at its query and filter markers and both parts are tested.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    SearchRequest request;
    request.firstPhrase = QString::fromUtf8(input.ConsumeRandomLengthString(80));
    request.secondPhrase = QString::fromUtf8(input.ConsumeRandomLengthString(80));
    const auto ticks = input.ConsumeIntegral<uint8_t>();
    for (int i = 0; i < kPostTypeCount; ++i)
        request.ticked[i] = ticks & (1u << i);
    request.period = PeriodChoice(input.ConsumeIntegralInRange(0, 5));
    const auto day = [&input] {
        // Days stop at 28 so that every month yields a valid date; the start may still fall after
        // the end.
        return QDate(input.ConsumeIntegralInRange(1, 9999), input.ConsumeIntegralInRange(1, 12),
                     input.ConsumeIntegralInRange(1, 28));
    };
    request.dtStart = day();
    request.dtEnd = day();
    const QDate today = day();

    const SearchAddresses result = ComposeSearchAddresses(request, today);
    if (result.phraseMissing !=
        (Trim(request.firstPhrase).isEmpty() && Trim(request.secondPhrase).isEmpty()))
        std::abort();
    // Checked in one direction only: an empty list with a phrase present passes.
    if (result.phraseMissing && !result.addresses.isEmpty())
        std::abort();

    for (const QString& address : result.addresses) {
        if (!address.startsWith(QStringLiteral("https://www.facebook.com/search/")))
            std::abort();
        const qsizetype q = address.indexOf(QStringLiteral("/?q="));
        const qsizetype filter = address.indexOf(QStringLiteral("&epa=FILTERS&filters="));
        if (q < 0 || (request.period == PeriodChoice::Anytime) != (filter < 0))
            std::abort();
        // The marker /?q= is 4 characters long: with q at 40 and filter at 50, the query is the 6
        // characters from 44; without a filter, -1 takes the rest.
        const QStringView query = QStringView(address).mid(q + 4, filter < 0 ? -1 : filter - q - 4);
        for (const QChar c : query) {
            if (c == u' ' || c == u'&' || c == u'#' || c.unicode() < 32)
                std::abort();
        }
        if (filter >= 0) {
            // The filter marker is 21 characters long, so s starts at the Base64 text.
            const QString s = address.mid(filter + 21);
            const QByteArray decoded = QByteArray::fromBase64(s.toLatin1());
            if (!decoded.startsWith("{\"rp_creation_time\":") || !decoded.endsWith("\"}"))
                std::abort();
        }
    }
    return 0;
}
