#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Reading the reply of the version endpoint. The server's body is taken as
// untrusted input: every routine here accepts any bytes and answers "no
// version" rather than failing in another way.

// The largest reply body the check takes, before and after inflating.
inline constexpr qsizetype kVersionReplyLimit = 64 * 1024;

// The body inflated as its Content-Encoding says: "gzip", "deflate" (with or
// without the zlib wrapper), "identity" or none; a list is undone from its
// last coding to its first. Nothing when a coding is unknown, the data is
// damaged or cut short, or the body or any inflated form of it is larger
// than limit bytes.
std::optional<QByteArray> inflateReplyBody(const QByteArray& body,
                                           const QByteArray& contentEncoding,
                                           qsizetype limit = kVersionReplyLimit);

// The body as text in the character set that the Content-Type declares.
// Without a usable declaration a byte-order mark decides, else Latin-1.
QString replyText(const QByteArray& body, const QByteArray& contentType);

// The version that a reply begins with, as sent: after leading blanks and
// control characters, whole numbers joined by single dots, followed by white
// space or the end of the text ("2.0.0.8 beta" gives "2.0.0.8"). Empty when
// the reply does not begin with a version (an HTML page, an empty body).
QString replyVersion(const QString& reply);

// Compares two versions number by number, a missing number counting as 0, so
// "2.0.1" is above "2.0.0.7" and "2.0" equals "2.0.0.0". Numbers of any length
// compare by value. Negative, 0 or positive as a is below, equal to or above b.
int compareVersions(const QString& a, const QString& b);

// The version that a reply announces, from its raw body and headers; empty
// when the reply is unusable.
QString readVersionReply(const QByteArray& body, const QByteArray& contentEncoding,
                         const QByteArray& contentType);
