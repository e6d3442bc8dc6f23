/*
 * Lowers typed text once, up front, if it is ASCII without wildcards.
 */
#include "saved/filterscan.h"

CellFilter::CellFilter(const QString& typed) : m_pattern(typed)
{
    const bool plain = std::all_of(typed.begin(), typed.end(), [](QChar c) {
        return c.unicode() < 0x80 && c != u'*' && c != u'?';
    });
    if (!plain)
        return;
    for (QChar c : typed) {
        const char16_t unit = c.unicode();
        // Only capitals take the bit: 0x41 becomes 0x61, but "@" would turn into a backquote.
        m_lower += char(unit >= u'A' && unit <= u'Z' ? unit | 0x20 : unit);
    }
}
