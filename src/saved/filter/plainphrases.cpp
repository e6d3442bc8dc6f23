#include "saved/filter/plainphrases.h"

#include "common/simd.h"
#include "common/text.h"

#include <array>

namespace {

// Appends the text lowered, a byte a character; false, with nothing
// appended, when it holds a character beyond ASCII.
bool appendLowered(std::string& out, QStringView text)
{
    const size_t start = out.size();
    const qsizetype n = text.size();
    out.resize(start + size_t(n));
    if (!LowerAscii(text.utf16(), n, out.data() + start)) {
        out.resize(start);
        return false;
    }
    return true;
}

} // namespace

void PlainPhrases::clear()
{
    m_rows = 0;
    m_built = false;
}

void PlainPhrases::Part::clear()
{
    text.clear();
    starts.clear();
    groups.clear();
    held.clear();
    kinds.clear();
}

void PlainPhrases::Part::add(const Source& source)
{
    starts.push_back(quint32(text.size()));
    groups.push_back(source.group);
    const QStringView trimmed = trimView(source.phrase);
    // Places are 32-bit: a part of more than 4 GB keeps the rest to the table.
    const bool fits = text.size() + size_t(trimmed.size()) + kPadding <= 0xFFFFFFFFu;
    const size_t at = text.size();
    const bool plain = !source.tagged && fits && appendLowered(text, trimmed);
    held.push_back(plain);
    kinds.push_back(plain ? kindsOf(text.data() + at, qsizetype(text.size() - at)) : 0);
}

namespace {

// Letters 0 to 25, digits 26 to 35, the blank 36, the rest shared in 37 to 63.
constexpr int kindBit(unsigned char c)
{
    if (c >= 'a' && c <= 'z')
        return c - 'a';
    if (c >= '0' && c <= '9')
        return 26 + (c - '0');
    if (c == ' ')
        return 36;
    return 37 + c % 27;
}

constexpr std::array<quint64, 128> kindBits = [] {
    std::array<quint64, 128> bits{};
    for (int c = 0; c < 128; ++c)
        bits[size_t(c)] = quint64(1) << kindBit((unsigned char)c);
    return bits;
}();

} // namespace

quint64 PlainPhrases::kindsOf(const char* text, qsizetype size)
{
    quint64 kinds = 0;
    for (qsizetype i = 0; i < size; ++i)
        kinds |= kindBits[size_t((unsigned char)text[i] & 0x7F)];
    return kinds;
}

bool PlainPhrases::kindIsOwn(char c)
{
    return kindBit((unsigned char)c) <= 36;
}
