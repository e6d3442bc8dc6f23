/*
 * Turns bytes into Base64 text, three bytes at a time giving four characters; a last group of one
 * or two bytes is filled up with "=".
 */
#include "common/base64.h"

namespace {

constexpr char16_t Base64[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

QChar at(unsigned index)
{
    // The mask keeps the low six bits, so callers can pass shifted values that still carry higher
    // bits.
    return QChar(Base64[index & 0x3F]);
}

} // namespace

QString EncodeBase64(const QByteArray& Input)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(Input.constData());
    const qsizetype n = Input.size();
    QString out;
    out.reserve((n + 2) / 3 * 4);
    for (qsizetype i = 0; i < n; i += 3) {
        const unsigned b1 = bytes[i];
        out += at(b1 >> 2);
        if (n - i >= 3) {
            const unsigned b2 = bytes[i + 1];
            const unsigned b3 = bytes[i + 2];
            out += at((b1 << 4) | (b2 >> 4));
            out += at((b2 << 2) | (b3 >> 6));
            out += at(b3);
        } else if (n - i == 2) {
            const unsigned b2 = bytes[i + 1];
            // Two bytes left, as in "Ma" (4D 61): indices 19, 22 and 4 give "TWE", then one "=".
            out += at((b1 << 4) | (b2 >> 4));
            out += at(b2 << 2);
            out += u'=';
        } else {
            out += at(b1 << 4);
            out += QStringLiteral("==");
        }
    }
    return out;
}
