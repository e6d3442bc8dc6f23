/*
 * Tests cell text against a typed filter where a star stands for any run of units, even none, and
 * a question mark for exactly one. The constructor cuts the filter at its stars into case-folded
 * pieces. Matching looks for these in order, anywhere in the trimmed cell, with tags stripped
 * first when the caller says it is tagged.
 */
#include "saved/filter/filterpattern.h"

#include "common/casefold.h"
#include "common/text.h"

#include <QList>

namespace {

qsizetype find(QStringView text, const std::u16string& piece, qsizetype from)
{
    const char16_t* h = text.utf16();
    const qsizetype n = text.size();
    const qsizetype m = qsizetype(piece.size());
    // The constructor skips empty parts, so a piece has a first unit and the comparison below can
    // start at the second.
    const char16_t first = piece[0];
    for (qsizetype at = from; at + m <= n; ++at) {
        if (first != u'?' && foldUnit(h[at]) != first)
            continue;
        qsizetype k = 1;
        while (k < m && (piece[size_t(k)] == u'?' || foldUnit(h[at + k]) == piece[size_t(k)]))
            ++k;
        if (k == m)
            return at;
    }
    return -1;
}

} // namespace

FilterPattern::FilterPattern(const QString& typed)
{
    for (QStringView piece : QStringView(typed).split(u'*', Qt::SkipEmptyParts)) {
        std::u16string folded;
        for (QChar c : piece)
            folded += c == u'?' ? u'?' : foldUnit(c.unicode());
        m_pieces.push_back(std::move(folded));
    }
}

bool FilterPattern::matches(QStringView text) const
{
    qsizetype from = 0;
    for (const std::u16string& piece : m_pieces) {
        const qsizetype at = find(text, piece, from);
        if (at < 0)
            return false;
        // Taking the leftmost place leaves the most text for later pieces, so no retry is needed.
        // Pieces cannot overlap: "ab*b" fails on "ab", as the search for "b" starts at 2.
        from = at + qsizetype(piece.size());
    }
    // A filter that is empty or only stars has no pieces and matches every text.
    return true;
}

bool FilterPattern::matchesCell(QStringView text, bool tagged) const
{
    if (!tagged)
        return matches(trimView(text));
    const QString plain = stripTags(text);
    return matches(trimView(plain));
}

QString stripTags(QStringView s, qsizetype* scanned)
{
    QString out;
    out.reserve(s.size());
    qsizetype looked = 0;
    qsizetype i = 0;
    while (i < s.size()) {
        const qsizetype open = s.indexOf(u'<', i);
        const qsizetype end = open < 0 ? s.size() : open;
        out += s.sliced(i, end - i);
        looked += end - i;
        if (open < 0)
            break;
        const qsizetype close = s.indexOf(u'>', open + 1);
        // Counts units passed over, tags included: "x<b>y" gives "xy" and 1 + 3 + 1 = 5.
        looked += (close < 0 ? s.size() : close + 1) - open;
        if (close < 0) {
            // No tag closes any more: the rest stays as it is.
            out += s.sliced(open);
            break;
        }
        i = close + 1;
    }
    if (scanned)
        *scanned = looked;
    return out;
}
