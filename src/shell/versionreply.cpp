/*
 * Turns the raw answer to the version request into a plain version number and compares two such
 * numbers. readVersionReply runs the steps in order: inflateReplyBody undoes the content codings
 * within a size limit, replyText decodes the bytes, and replyVersion takes the number from the
 * front. A body that cannot be inflated or does not begin with a version gives an empty string.
 */
#include "shell/versionreply.h"

#include <QList>
#include <QStringDecoder>
#include <QStringView>

#include <zlib.h>

#include <algorithm>

namespace {

// zlib's window sizes: negative for a raw stream, +16 for the gzip wrapper.
constexpr int kZlibWindow = MAX_WBITS;
constexpr int kRawWindow = -MAX_WBITS;
constexpr int kGzipWindow = MAX_WBITS + 16;

// Serves a single run: the stream is not reset, so each body needs a new object.
class InflateStream
{
public:
    explicit InflateStream(int windowBits)
    {
        m_ready = inflateInit2(&m_stream, windowBits) == Z_OK;
    }
    ~InflateStream()
    {
        if (m_ready)
            inflateEnd(&m_stream);
    }
    // A copy would share zlib's inner state and release it a second time.
    InflateStream(const InflateStream&) = delete;
    InflateStream& operator=(const InflateStream&) = delete;

    std::optional<QByteArray> run(const QByteArray& data, qsizetype limit)
    {
        if (!m_ready)
            return std::nullopt;
        m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
        m_stream.avail_in = uInt(data.size());
        QByteArray out;
        char chunk[16 * 1024];
        for (;;) {
            m_stream.next_out = reinterpret_cast<Bytef*>(chunk);
            m_stream.avail_out = sizeof chunk;
            // Z_BUF_ERROR means the input ended before the stream did.
            const int result = inflate(&m_stream, Z_NO_FLUSH);
            // A call that makes no progress gives Z_BUF_ERROR, so the loop cannot spin on a
            // truncated or empty body.
            if (result != Z_OK && result != Z_STREAM_END)
                return std::nullopt;
            out.append(chunk, qsizetype(sizeof chunk - m_stream.avail_out));
            // Tested after each chunk, so a small body that inflates hugely is dropped at most 16
            // KiB past the limit.
            if (out.size() > limit)
                return std::nullopt;
            if (result == Z_STREAM_END)
                return out;
        }
    }

private:
    z_stream m_stream{};
    bool m_ready = false;
};

std::optional<QByteArray> inflateWith(int windowBits, const QByteArray& data, qsizetype limit)
{
    return InflateStream(windowBits).run(data, limit);
}

bool hasZlibHeader(const QByteArray& data)
{
    if (data.size() < 2)
        return false;
    const auto method = uchar(data[0]);
    const auto flags = uchar(data[1]);
    // The two bytes, read as one big-endian number, must divide by 31. For 0x78 0x9c the low four
    // bits of the first are 8, which is Z_DEFLATED, and 120 × 256 + 156 = 30876 = 31 × 996.
    return (method & 0x0f) == Z_DEFLATED && (method * 256 + flags) % 31 == 0;
}

std::optional<QByteArray> undoCoding(QByteArrayView coding, const QByteArray& data, qsizetype limit)
{
    if (coding == "gzip" || coding == "x-gzip")
        return inflateWith(kGzipWindow, data, limit);
    // "deflate" means the zlib format, but servers also send the bare stream.
    if (coding == "deflate")
        return inflateWith(hasZlibHeader(data) ? kZlibWindow : kRawWindow, data, limit);
    return std::nullopt;
}

// The first charset parameter wins, whatever the case of its name: text/html; Charset="utf-8"
// gives utf-8 without the quotes.
QByteArray declaredCharset(const QByteArray& contentType)
{
    for (const QByteArray& parameter : contentType.split(';')) {
        const QByteArray trimmed = parameter.trimmed();
        const qsizetype equals = trimmed.indexOf('=');
        if (equals < 0 || trimmed.left(equals).trimmed().toLower() != "charset")
            continue;
        QByteArray value = trimmed.mid(equals + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return {};
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool endsVersion(QChar c)
{
    return c.unicode() <= 32 || c.isSpace();
}

QStringView withoutLeadingZeros(QStringView number)
{
    while (number.size() > 1 && number.front() == u'0')
        number = number.mid(1);
    return number;
}

} // namespace

std::optional<QByteArray> inflateReplyBody(const QByteArray& body,
                                           const QByteArray& contentEncoding, qsizetype limit)
{
    if (body.size() > limit)
        return std::nullopt;
    QByteArray data = body;
    const QList<QByteArray> codings = contentEncoding.split(',');
    // Codings are listed in the order they were applied, so the last is undone first: for
    // "deflate, gzip" that is gzip. A missing header yields one empty entry, which is skipped.
    for (auto it = codings.crbegin(); it != codings.crend(); ++it) {
        const QByteArray coding = it->trimmed().toLower();
        if (coding.isEmpty() || coding == "identity")
            continue;
        std::optional<QByteArray> inflated = undoCoding(coding, data, limit);
        if (!inflated)
            return std::nullopt;
        data = std::move(*inflated);
    }
    return data;
}

// A charset the server declares comes first, then a byte order mark; an unknown charset name falls
// through. Latin-1 comes last because it maps every byte and cannot fail.
QString replyText(const QByteArray& body, const QByteArray& contentType)
{
    const QByteArray charset = declaredCharset(contentType);
    if (!charset.isEmpty()) {
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid())
            return decoder.decode(body);
    }
    if (const auto encoding = QStringConverter::encodingForData(body)) {
        QStringDecoder decoder(*encoding);
        return decoder.decode(body);
    }
    return QString::fromLatin1(body);
}

// Takes groups of digits joined by single dots, up to a blank or the end. "1.2.10 beta" gives
// "1.2.10", while "1.2b", "1..2" and "1." give an empty string.
QString replyVersion(const QString& reply)
{
    const QStringView text(reply);
    qsizetype start = 0;
    while (start < text.size() && text[start].unicode() <= 32)
        ++start;

    qsizetype end = start;
    for (;;) {
        const qsizetype numberStart = end;
        while (end < text.size() && isDigit(text[end]))
            ++end;
        if (end == numberStart)
            return {};
        if (end == text.size() || endsVersion(text[end]))
            return text.mid(start, end - start).toString();
        if (text[end] != u'.')
            return {};
        ++end;
    }
}

// Missing groups count as 0, so "1.2" equals "1.2.0". "1.10" is above "1.9" because 10 has more
// digits than 9. The groups stay text, so a long one cannot overflow an integer.
int compareVersions(const QString& a, const QString& b)
{
    const QList<QStringView> left = QStringView(a).split(u'.');
    const QList<QStringView> right = QStringView(b).split(u'.');
    const qsizetype count = std::max(left.size(), right.size());
    for (qsizetype i = 0; i < count; ++i) {
        const QStringView x = withoutLeadingZeros(i < left.size() ? left[i] : u"0");
        const QStringView y = withoutLeadingZeros(i < right.size() ? right[i] : u"0");
        // Digits only, without leading zeros: the longer number is the larger.
        if (x.size() != y.size())
            return x.size() < y.size() ? -1 : 1;
        if (const int order = x.compare(y); order != 0)
            return order < 0 ? -1 : 1;
    }
    return 0;
}

QString readVersionReply(const QByteArray& body, const QByteArray& contentEncoding,
                         const QByteArray& contentType)
{
    const std::optional<QByteArray> inflated = inflateReplyBody(body, contentEncoding);
    if (!inflated)
        return {};
    return replyVersion(replyText(*inflated, contentType));
}
