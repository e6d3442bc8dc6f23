// Reads arbitrary text as a pasted search address: the reading must never
// crash, and whatever it reads as a search must explain as one JSON object
// and read back the same once composed again.

#include "search/addressreader.h"

#include <QJsonDocument>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const AddressRuleBook book;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const ReadAddress read = readSearchAddress(text, book);
    if (!QJsonDocument::fromJson(explainToJson(read)).isObject())
        std::abort();
    if (!read.ok()) {
        if (read.postType != -1 || !read.unknown.isEmpty())
            std::abort();
        return 0;
    }
    const AddressRules* rules = book.find(read.rules);
    if (!rules || read.postType < 0 || read.postType >= kPostTypeCount)
        std::abort();
    // A search read in full composes an address that reads back the same,
    // unless the rules refuse its filters or it has no phrase.
    if (!read.complete())
        return 0;
    const ComposedSearch composed =
        composeSearch(requestFromAddress(read), QDate(2024, 3, 15), *rules);
    if (!composed.check.ok())
        return 0;
    for (const SearchAddress& address : composed.addresses) {
        const ReadAddress again = readSearchAddress(address.text, book);
        if (!again.complete() || again.postType != read.postType || again.phrase != read.phrase ||
            again.period != read.period)
            std::abort();
    }
    return 0;
}
