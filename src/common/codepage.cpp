#include "common/codepage.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace {
constexpr const char* kCodePage = "windows-1252";
constexpr char kConverterSubstitute = 0x1A;
} // namespace

QByteArray toAnsi(const QString& text)
{
    QStringEncoder encoder(kCodePage);
    QByteArray bytes = encoder.encode(text);
    if (!encoder.hasError())
        return bytes;
    // The converter writes SUB for what it cannot map; a single-byte code page
    // gives one byte per code point, so walk both and put "?" there instead.
    qsizetype b = 0;
    for (qsizetype i = 0; i < text.size() && b < bytes.size(); ++i, ++b) {
        char32_t cp = text.at(i).unicode();
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() &&
            text.at(i + 1).isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        if (bytes.at(b) == kConverterSubstitute && cp != 0x1A)
            bytes[b] = '?';
    }
    return bytes;
}

QString fromAnsi(const QByteArray& bytes)
{
    QStringDecoder decoder(kCodePage);
    return decoder.decode(bytes);
}
