// Reads any text as a Facebook ID typed or pasted into a field: an accepted
// ID is 1 to 20 ASCII digits that read back as themselves; a refusal says
// why, naming the field; and bare digits of the right length are accepted as
// they are.

#include "search/searchfilters.h"

#include <cstdlib>

namespace {

bool isIdDigits(const QString& s)
{
    if (s.isEmpty() || s.size() > kMaxIdDigits)
        return false;
    for (const QChar c : s) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString input = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString field = QStringLiteral("Author ID");
    const ParsedId parsed = parseFacebookId(input, field);
    if (parsed.ok()) {
        if (!isIdDigits(parsed.digits))
            std::abort();
        const ParsedId again = parseFacebookId(parsed.digits, field);
        if (!again.ok() || again.digits != parsed.digits)
            std::abort();
    } else {
        if (!parsed.digits.isEmpty() || !parsed.message.startsWith(field + u':'))
            std::abort();
    }
    if (isIdDigits(input.trimmed()) && (!parsed.ok() || parsed.digits != input.trimmed()))
        std::abort();
    return 0;
}
