/*
 * Table-driven checks of how the answer to a version request is turned into a version number and
 * compared with the installed one. The body has its content coding undone within a size limit, is
 * decoded to text by its charset, and is then cut down to a leading dotted number;
 * readVersionReply is tested on all three together. Input that can't be used ends in an empty
 * string there, and in an empty optional from inflateReplyBody. The tested functions take plain
 * values, so the runner creates no application object.
 */
#include "compression.h"
#include "shell/versionreply.h"

#include <QStringEncoder>
#include <QTest>

class TestVersionReply : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void replyVersion_data();
    void replyVersion();
    void compareVersions_data();
    void compareVersions();
    void inflateReplyBody_data();
    void inflateReplyBody();
    void replyText_data();
    void replyText();
    void readVersionReply_data();
    void readVersionReply();
};

// Pins the accepted form: after leading blanks, ASCII digit groups joined by single dots, ended by
// a blank or the end of the text. Whatever follows that blank is ignored, and a start of another
// form gives an empty string.
void TestVersionReply::replyVersion_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("expected");
    QTest::newRow("four numbers") << "2.0.0.8"
                                  << "2.0.0.8";
    QTest::newRow("blanks and a line break") << "  2.1.0.0\r\n"
                                             << "2.1.0.0";
    QTest::newRow("words after a blank") << "2.0.0.8 beta"
                                         << "2.0.0.8";
    QTest::newRow("words after a tab") << "2.0.0.8\tnotes"
                                       << "2.0.0.8";
    QTest::newRow("a page after a line break") << "2.0.0.8\n<html></html>"
                                               << "2.0.0.8";
    QTest::newRow("two-digit number kept whole") << "2.0.0.10"
                                                 << "2.0.0.10";
    QTest::newRow("one number") << "20071"
                                << "20071";
    QTest::newRow("leading zeros as sent") << "02.0.0.08"
                                           << "02.0.0.08";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("only blanks") << " \t\r\n"
                                 << "";
    // The number inside the page must not be found: reading starts at the first non-blank
    // character and does not search ahead.
    QTest::newRow("html page") << "<!DOCTYPE html><html><body>2.0.0.8</body></html>"
                               << "";
    QTest::newRow("letter before") << "v2.0.0.8"
                                   << "";
    QTest::newRow("letters joined on") << "2.0.0.8beta"
                                       << "";
    QTest::newRow("empty number") << "2.0..8"
                                  << "";
    QTest::newRow("trailing dot") << "2.0.0.8."
                                  << "";
    QTest::newRow("leading dot") << ".2.0.0.8"
                                 << "";
    QTest::newRow("sign") << "+2.0.0.8"
                          << "";
    QTest::newRow("hexadecimal") << "$7D8"
                                 << "";
    // These count as digits to QChar::isDigit(), so a test for Unicode digits would let them
    // through.
    QTest::newRow("non-ASCII digits") << QStringLiteral("٢.٠") << "";
}

void TestVersionReply::replyVersion()
{
    QFETCH(QString, reply);
    QFETCH(QString, expected);
    // The :: reaches the function under test; without it the name would mean this slot, which
    // takes no arguments. The other tests in this class do likewise.
    QCOMPARE(::replyVersion(reply), expected);
}

void TestVersionReply::compareVersions_data()
{
    QTest::addColumn<QString>("available");
    // 1 when available is newer than installed, 0 when they are equal, -1 when it is older.
    QTest::addColumn<int>("order");
    // Each row is compared with this build's version, 2.0.0.7.
    QTest::newRow("next build") << "2.0.0.8" << 1;
    QTest::newRow("same") << "2.0.0.7" << 0;
    QTest::newRow("previous build") << "2.0.0.6" << -1;
    // Groups are compared as numbers: 10 is above 7, though as text "10" sorts before "7".
    QTest::newRow("two-digit build") << "2.0.0.10" << 1;
    QTest::newRow("newer, fewer numbers") << "2.0.1" << 1;
    QTest::newRow("major release") << "3.0" << 1;
    QTest::newRow("older minor") << "1.9.9.9" << -1;
    QTest::newRow("one large number") << "20071" << 1;
    QTest::newRow("missing numbers count as 0") << "2" << -1;
    QTest::newRow("extra zero") << "2.0.0.7.0" << 0;
    QTest::newRow("extra number") << "2.0.0.7.1" << 1;
    QTest::newRow("leading zero") << "2.0.0.07" << 0;
    // An unsigned 64-bit number has at most 20 digits; a conversion that failed to 0 here would
    // call this version older than 2.0.0.7.
    QTest::newRow("beyond 64 bits") << "99999999999999999999999.0" << 1;
}

void TestVersionReply::compareVersions()
{
    QFETCH(QString, available);
    QFETCH(int, order);
    const QString installed = QStringLiteral("2.0.0.7");
    QCOMPARE(::compareVersions(available, installed), order);
    QCOMPARE(::compareVersions(installed, available), -order);
}

void TestVersionReply::inflateReplyBody_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<bool>("usable");
    QTest::addColumn<QByteArray>("expected");
    const QByteArray text = "2.0.0.8\n";
    // Padded with spaces to exactly kVersionReplyLimit bytes; over is one byte longer. The pair
    // fixes the limit as inclusive, for plain bodies and for inflated ones.
    const QByteArray full = text + QByteArray(kVersionReplyLimit - text.size(), ' ');
    const QByteArray over = full + ' ';
    const QByteArray gzip = compressed(text, Wrapper::Gzip);

    QTest::newRow("no coding") << text << QByteArray() << true << text;
    QTest::newRow("identity") << text << QByteArray("identity") << true << text;
    QTest::newRow("gzip") << gzip << QByteArray("gzip") << true << text;
    QTest::newRow("x-gzip, upper case") << gzip << QByteArray("X-GZIP") << true << text;
    // Two forms go by the name deflate: the standard means the zlib wrapping, but some servers
    // send the stream without it, as in the next row.
    QTest::newRow("deflate, zlib format")
        << compressed(text, Wrapper::Zlib) << QByteArray("deflate") << true << text;
    QTest::newRow("deflate, bare stream")
        << compressed(text, Wrapper::Raw) << QByteArray("deflate") << true << text;
    // The header lists codings in the order they were applied: the zlib layer is inside, so gzip
    // comes off first.
    QTest::newRow("two codings, undone last first")
        << compressed(compressed(text, Wrapper::Zlib), Wrapper::Gzip) << QByteArray("deflate, gzip")
        << true << text;
    QTest::newRow("unknown coding") << text << QByteArray("br") << false << QByteArray();
    QTest::newRow("not gzip at all") << text << QByteArray("gzip") << false << QByteArray();
    // Removes 6 of the 8 bytes of the gzip trailer, so the compressed data is whole and just the
    // checksum and length are incomplete; that is refused as well.
    QTest::newRow("gzip cut short")
        << gzip.left(gzip.size() - 6) << QByteArray("gzip") << false << QByteArray();
    QTest::newRow("empty gzip") << QByteArray() << QByteArray("gzip") << false << QByteArray();
    QTest::newRow("plain body at the limit") << full << QByteArray() << true << full;
    QTest::newRow("plain body over the limit") << over << QByteArray() << false << QByteArray();
    QTest::newRow("inflates to the limit")
        << compressed(full, Wrapper::Gzip) << QByteArray("gzip") << true << full;
    QTest::newRow("inflates beyond the limit")
        << compressed(over, Wrapper::Gzip) << QByteArray("gzip") << false << QByteArray();
    // Small as sent but 64 times the limit once inflated, so a check of the received size alone
    // would miss it.
    QTest::newRow("deflate bomb") << compressed(QByteArray(64 * kVersionReplyLimit, '0'),
                                                Wrapper::Zlib)
                                  << QByteArray("deflate") << false << QByteArray();
}

void TestVersionReply::inflateReplyBody()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, encoding);
    QFETCH(bool, usable);
    QFETCH(QByteArray, expected);
    const std::optional<QByteArray> result = ::inflateReplyBody(body, encoding);
    QCOMPARE(result.has_value(), usable);
    // A refused body has no value to read, and its expected column is just a filler.
    if (usable)
        QCOMPARE(*result, expected);
}

void TestVersionReply::replyText_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QString>("expected");
    const QString accented = QStringLiteral("2.0.0.8 été");
    QTest::newRow("undeclared is Latin-1")
        << QByteArray("2.0.0.8 \xe9t\xe9") << QByteArray("text/plain") << accented;
    QTest::newRow("declared UTF-8")
        << accented.toUtf8() << QByteArray("text/plain; charset=utf-8") << accented;
    QTest::newRow("quoted, upper case")
        << accented.toUtf8() << QByteArray("text/plain;CHARSET=\"UTF-8\"") << accented;
    QTest::newRow("UTF-16 declared")
        << QByteArray(QStringEncoder(QStringConverter::Utf16LE).encode(accented))
        << QByteArray("text/plain; charset=utf-16le") << accented;
    // The mark picks UTF-8 over the Latin-1 default and must not show up in the text.
    QTest::newRow("byte-order mark without a declaration")
        << QByteArray("\xef\xbb\xbf") + accented.toUtf8() << QByteArray() << accented;
    QTest::newRow("unknown charset falls back")
        << QByteArray("2.0.0.8") << QByteArray("text/plain; charset=x-no-such-set") << "2.0.0.8";
}

void TestVersionReply::replyText()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    QFETCH(QString, expected);
    QCOMPARE(::replyText(body, contentType), expected);
}

void TestVersionReply::readVersionReply_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << QByteArray("2.0.0.8") << QByteArray() << QByteArray("text/plain")
                           << "2.0.0.8";
    QTest::newRow("gzip with blanks")
        << compressed("  2.1.0.0\r\n", Wrapper::Gzip) << QByteArray("gzip")
        << QByteArray("text/plain") << "2.1.0.0";
    // Written in the machine's own byte order; with no charset declared, the mark is what tells
    // the reader which one.
    QTest::newRow("UTF-16 with a byte-order mark")
        << QByteArray(QStringEncoder(QStringConverter::Utf16, QStringConverter::Flag::WriteBom)
                          .encode(u"2.0.0.9"))
        << QByteArray() << QByteArray() << "2.0.0.9";
    QTest::newRow("html page") << QByteArray("<html>2.0.0.8</html>") << QByteArray()
                               << QByteArray("text/html") << "";
    // Starts with a valid zlib header, so the failure comes while inflating and must still end as
    // an empty version.
    QTest::newRow("damaged deflate") << QByteArray("\x78\x9c garbage") << QByteArray("deflate")
                                     << QByteArray("text/plain") << "";
}

void TestVersionReply::readVersionReply()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, encoding);
    QFETCH(QByteArray, contentType);
    QFETCH(QString, expected);
    QCOMPARE(::readVersionReply(body, encoding, contentType), expected);
}

QTEST_APPLESS_MAIN(TestVersionReply)
#include "tst_versionreply.moc"
