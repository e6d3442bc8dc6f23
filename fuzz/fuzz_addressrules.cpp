// Reads rule files of any shape and composes a search with every one that
// passes the checks: nothing may crash, and an accepted set must write
// addresses on a Facebook host without blanks or control characters.

#include "search/addressrules.h"
#include "search/searchrequest.h"

#include <QUrl>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray json(reinterpret_cast<const char*>(data), qsizetype(size));
    const ReadRules read = parseAddressRules(json);
    if (!read.rules)
        return 0;
    SearchRequest request;
    request.firstPhrase = QStringLiteral("free \"shipping\" & <more>");
    request.ticked.fill(true);
    request.period = PeriodChoice::Custom;
    request.dtStart = QDate(2024, 3, 1);
    request.dtEnd = QDate(2024, 3, 9);
    request.split = PeriodSplit::Weeks;
    request.filters.locationId = QStringLiteral("108424279189115");
    request.filters.newestFirst = true;
    forEachSearchAddress(request, QDate(2024, 3, 31), *read.rules, [](const SearchAddress& a) {
        const QUrl url(a.text);
        const QString host = url.host();
        if (!url.isValid() || url.scheme() != u"https" ||
            !(host == u"facebook.com" || host.endsWith(u".facebook.com")))
            std::abort();
        for (const QChar c : a.text) {
            if (c <= u' ' || (c >= u'\x7F' && c <= u'\x9F'))
                std::abort();
        }
    });
    return 0;
}
