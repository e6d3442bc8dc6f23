/*
 * Checks the text that exportRuns writes for search records in five formats: CSV, HTML, Markdown,
 * plain addresses and JSON. Small builders make records with a fixed clock, the exporter turns
 * them into bytes, and the tests read those bytes back with a CSV reader, a Markdown unescaper,
 * Qt's XML and JSON parsers or a regular expression. The result is compared with the record's own
 * fields and with the addresses that addressesOf or composeSearch give for it, so the exporter and
 * the composer must agree on content and order. Several tests also compare literal text, which
 * ties them to the dates and offset set in the builder. The tests share constants and helpers but
 * no changing state, so they do not depend on the order they run in.
 */
#include "search/historyexport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

// Makes ExportFormat known to Qt's meta-type system, through which addColumn and QFETCH carry it
// as a data column in the split tests.
Q_DECLARE_METATYPE(ExportFormat)
#include <QXmlStreamReader>

#include <cctype>

namespace {

// Builds a record from a request. Bit i of types ticks post type i, so the default 0b11 ticks the
// first two and 0b110 ticks types 1 and 2. Tests that need exactly one address pass 0b1.
SearchRecord run(const QString& first, const QString& second, PeriodChoice period, int types = 0b11)
{
    SearchRequest request;
    request.firstPhrase = first;
    request.secondPhrase = second;
    for (int i = 0; i < kPostTypeCount; ++i)
        request.ticked[i] = (types >> i) & 1;
    request.period = period;
    // Set whatever the period is, but not what every period uses: a ThisMonth run is expected to
    // show 2026-12-01 to 2026-12-31, which comes from the clock below.
    request.dtStart = QDate(2019, 9, 11);
    request.dtEnd = QDate(2020, 2, 29);
    // The fixed moment of the run. An offset of -3600 seconds is -01:00, so it prints as
    // 2026-12-13T19:30:05-01:00; that text and the December range are written out in many
    // expectations, which must change along with it.
    return recordOf(request,
                    QDateTime(QDate(2026, 12, 13), QTime(19, 30, 5), Qt::OffsetFromUTC, -3600));
}

// Four runs with text that is awkward in at least one format: separators and quotes, line breaks
// and non-Latin text, formula starts, and markup. Their order and ticked types matter, because the
// CSV test picks rows by number and the HTML time test takes the first run.
QList<SearchRecord> trickyRuns()
{
    return {
        run(QStringLiteral("shoes, boots"), QStringLiteral("say \"hi\""), PeriodChoice::ThisMonth),
        run(QStringLiteral("one\r\ntwo\nthree"), QStringLiteral("Привет 東京 😀"),
            PeriodChoice::Custom, 0b10000001),
        run(QStringLiteral("=1+2"), QStringLiteral("-minus"), PeriodChoice::Anytime, 0b100),
        run(QStringLiteral("<script>alert(1)</script>"), QStringLiteral("a & b 'c'"),
            PeriodChoice::LastYear),
    };
}

// RFC 4180 read independently of the writer: quoted fields with doubled
// quotes, rows ending in CR LF only.
QList<QStringList> readCsv(const QString& text, bool* ok)
{
    // Each pass of the outer loop reads one field and the separator after it. A field moves into
    // row at a comma or CR LF, and a row moves into rows at CR LF. On failure the rows finished so
    // far are returned with ok set to false.
    QList<QStringList> rows;
    QStringList row;
    QString field;
    qsizetype i = 0;
    *ok = true;
    while (i < text.size()) {
        if (text[i] == u'"') {
            // Starts after the opening quote and has no end condition of its own: it leaves at the
            // closing quote, or fails when the text runs out first. Commas and line ends met here
            // are plain content.
            for (++i;; ++i) {
                if (i >= text.size()) {
                    *ok = false;
                    return rows;
                }
                if (text[i] == u'"') {
                    // Two quotes in a row stand for one. In "a""b" the first inner quote sees the
                    // second, adds a single quote and skips its partner, which gives a"b.
                    if (i + 1 < text.size() && text[i + 1] == u'"') {
                        field += u'"';
                        ++i;
                    } else {
                        // Steps over the closing quote so that the separator check below looks at
                        // the character after the field.
                        ++i;
                        break;
                    }
                } else {
                    field += text[i];
                }
            }
        } else {
            // An unquoted field also stops at a quote, which then matches neither separator below
            // and makes the read fail. That catches a writer that leaves a cell with quotes in it
            // bare.
            while (i < text.size() && text[i] != u',' && text[i] != u'\r' && text[i] != u'\n' &&
                   text[i] != u'"')
                field += text[i++];
        }
        // An empty field needs no special case: in "a,,b" the second pass starts on a comma, adds
        // nothing to field and appends it empty.
        if (i < text.size() && text[i] == u',') {
            row << field;
            field.clear();
            ++i;
        } else if (text.mid(i, 2) == u"\r\n") {
            row << field;
            rows << row;
            row.clear();
            field.clear();
            i += 2;
        } else {
            *ok = false; // a stray quote, a lone line end, or no line end at the end
            return rows;
        }
    }
    return rows;
}

// The cell a spreadsheet should receive: an apostrophe goes before text whose first character
// could start a formula, so "=1+2" becomes "'=1+2" and "a=1" stays. The empty test comes first
// because front() needs at least one character.
QString expectedCell(const QString& text)
{
    return !text.isEmpty() && QStringView(u"=+-@\t\r").contains(text.front()) ? u'\'' + text : text;
}

// The characters that open emphasis, code, a link, an autolink or HTML
// wherever they stand inside a line, and GitHub's strikethrough and tables.
const QString kMarkdownSpecials = QStringLiteral("\\`*_[]<~|");

// Markdown text inside a line back to the characters it shows; false if any
// of the characters above stands without its backslash, an "&" could begin a
// character reference, or a line break is raw.
bool unescapeMarkdown(const QString& text, QString* out)
{
    // Starts from empty because callers reuse one string for several calls. After a false return
    // it holds just the part read before the offending character.
    out->clear();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A null character at the end of the text, which is not punctuation. A backslash in last
        // place therefore escapes nothing and is rejected as a bare special.
        const QChar next = i + 1 < text.size() ? text[i + 1] : QChar();
        // The range test must come first: std::ispunct is defined for unsigned char values and
        // EOF, while a QChar can hold far larger ones.
        const bool asciiPunctuation = next.unicode() < 0x80 && std::ispunct(next.unicode());
        // The order of the branches matters. An escaped character is taken before the specials are
        // looked up, and the two line-break references are taken before the rule that rejects "&"
        // followed by "#". So "\&amp;" reads as "&amp;", a bare "&amp;" fails, and "a & b" passes
        // because a blank follows the "&".
        if (c == u'\\' && asciiPunctuation) {
            *out += text[++i];
        } else if (text.mid(i, 5) == u"&#10;" || text.mid(i, 5) == u"&#13;") {
            *out += text[i + 3] == u'0' ? u'\n' : u'\r';
            // Four here and one from the loop step over the five characters of the reference. Its
            // fourth character, 0 or 3, has told LF from CR.
            i += 4;
        } else if (kMarkdownSpecials.contains(c) || c == u'\n' || c == u'\r' ||
                   (c == u'&' &&
                    (next == u'#' || (next.unicode() < 0x80 && next.isLetterOrNumber())))) {
            return false;
        } else {
            *out += c;
        }
    }
    return true;
}

// The heading of the one run of a Markdown export, after its "## ".
QString markdownHeading(const QString& text)
{
    // Takes the first line that starts with "## ". The title line "# Search history" does not
    // match, as its second character is a blank; with no match the result is empty.
    for (const QString& line : text.split(u'\n')) {
        if (line.startsWith(QStringLiteral("## ")))
            return line.sliced(3);
    }
    return {};
}

// True when the heading ends in a run of "#" that Markdown takes for its
// closing sequence and drops.
bool endsInClosingSequence(const QString& heading)
{
    // The run of "#" must follow a blank or open the heading, and only blanks may come after it.
    // "C #" matches, "C#" does not, and neither does "C \#", where a backslash stands before the
    // "#".
    static const QRegularExpression closing(QStringLiteral("(^|[ \t])#+[ \t]*$"));
    return closing.match(heading).hasMatch();
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data is not a test itself:
// it fills the table for the slot with the rest of the name, which then runs once per row.
class TestHistoryExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void csvReadsBackEveryField();
    void csvDefendsAgainstFormulas_data();
    void csvDefendsAgainstFormulas();
    void csvQuotesCellsThatNeedIt_data();
    void csvQuotesCellsThatNeedIt();
    void htmlIsEscapedAndWellFormed();
    void htmlShowsTimesAPersonReads();
    void markdownEscapesItsSpecialCharacters();
    void markdownLeavesPlainTextAlone_data();
    void markdownLeavesPlainTextAlone();
    void markdownWritesNoEmptyLines();
    void addressesOnePerLine();
    void jsonGivesRecordsWithTheirAddresses();
    void splitRunsLabelEveryAddress_data();
    void splitRunsLabelEveryAddress();
    void runsComposeWithTheirOwnForm();
};

// Works out the expected rows from the same records, one row per address, and compares them with
// what the reader gets back after the byte order mark.
void TestHistoryExport::csvReadsBackEveryField()
{
    const QList<SearchRecord> runs = trickyRuns();
    const QByteArray bytes = exportRuns(runs, ExportFormat::Csv);
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    bool ok = false;
    const QList<QStringList> rows = readCsv(QString::fromUtf8(bytes.sliced(3)), &ok);
    QVERIFY(ok);
    QCOMPARE(rows.value(0), (QStringList{"time", "phrase", "second phrase", "post type", "period",
                                         "from", "to", "address"}));
    // Counts rows across all runs, starting after the header, so that the size check after the
    // loops also catches surplus rows. The four runs tick 2, 2, 1 and 2 types, which makes 8 rows
    // with the header.
    int at = 1;
    for (const SearchRecord& r : runs) {
        const QStringList addresses = addressesOf(r);
        // These runs are not split, so address i belongs to the i-th caption in this list.
        const QStringList types = postTypesText(r).split(QStringLiteral(", "));
        const ResolvedDates dates = resolvedDates(r);
        for (qsizetype i = 0; i < addresses.size(); ++i, ++at) {
            // value() gives an empty list when a row is missing, so a short export fails the
            // comparison instead of reading out of range. An invalid date prints as an empty
            // string.
            QCOMPARE(rows.value(at),
                     (QStringList{"2026-12-13T19:30:05-01:00", expectedCell(r.request.firstPhrase),
                                  expectedCell(r.request.secondPhrase), types[i],
                                  periodCaption(r.request.period), dates.from.toString(Qt::ISODate),
                                  dates.to.toString(Qt::ISODate), addresses[i]}));
        }
    }
    QCOMPARE(rows.size(), at);
    // Rows 1 and 2 belong to the first run, so row 3 opens the second run and row 5 is the single
    // row of the third. Literal text here checks the cells without going through expectedCell.
    QCOMPARE(rows[3][1], QStringLiteral("one\r\ntwo\nthree"));
    QCOMPARE(rows[5][1], QStringLiteral("'=1+2"));
}

// The cell column holds the value after CSV quoting is undone, so the rows show just the added
// apostrophe. The last two rows are the counter-cases, where the text must come back unchanged.
void TestHistoryExport::csvDefendsAgainstFormulas_data()
{
    QTest::addColumn<QString>("phrase");
    QTest::addColumn<QString>("cell");
    QTest::newRow("equals") << "=HYPERLINK(\"x\")"
                            << "'=HYPERLINK(\"x\")";
    QTest::newRow("plus") << "+1"
                          << "'+1";
    QTest::newRow("minus") << "-1+2"
                           << "'-1+2";
    QTest::newRow("at") << "@SUM(A1)"
                        << "'@SUM(A1)";
    QTest::newRow("tab") << "\t=1"
                         << "'\t=1";
    QTest::newRow("carriage return") << "\r=1"
                                     << "'\r=1";
    QTest::newRow("inside the text") << "a=1"
                                     << "a=1";
    QTest::newRow("after a blank") << " x"
                                   << " x";
}

// The phrase goes in as the second phrase, so the guard is tested on column 2; trickyRuns covers
// the first phrase with "=1+2".
void TestHistoryExport::csvDefendsAgainstFormulas()
{
    QFETCH(QString, phrase);
    QFETCH(QString, cell);
    bool ok = false;
    const QList<QStringList> rows = readCsv(
        QString::fromUtf8(exportRuns({run(QStringLiteral("x"), phrase, PeriodChoice::Anytime, 0b1)},
                                     ExportFormat::Csv)
                              .sliced(3)),
        &ok);
    QVERIFY(ok);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[1][2], cell);
}

// Each character that ends a cell or a row in CSV, alone in a cell: a
// spreadsheet reads the cell back whole only when it is quoted.
void TestHistoryExport::csvQuotesCellsThatNeedIt_data()
{
    QTest::addColumn<QString>("phrase");
    QTest::addColumn<QString>("cell"); // as written, between the commas
    // None of these phrases begins with a formula character, so no apostrophe mixes with the
    // quoting under test.
    QTest::newRow("bare LF") << "two\nlines"
                             << "\"two\nlines\"";
    QTest::newRow("bare CR") << "two\rlines"
                             << "\"two\rlines\"";
    QTest::newRow("CR LF") << "two\r\nlines"
                           << "\"two\r\nlines\"";
    QTest::newRow("LF at the end") << "line\n"
                                   << "\"line\n\"";
    QTest::newRow("comma") << "a,b"
                           << "\"a,b\"";
    QTest::newRow("quote") << "say \"hi\""
                           << "\"say \"\"hi\"\"\"";
    // The counter-case: an exporter that put quotes around every cell would fail here.
    QTest::newRow("plain") << "plain words"
                           << "plain words";
}

// Looks at the raw text first and then reads it back. The reader accepts a plain cell with or
// without quotes, so reading alone would not show which form was written.
void TestHistoryExport::csvQuotesCellsThatNeedIt()
{
    QFETCH(QString, phrase);
    QFETCH(QString, cell);
    const QString text = QString::fromUtf8(
        exportRuns({run(phrase, QStringLiteral("second"), PeriodChoice::Anytime, 0b1)},
                   ExportFormat::Csv)
            .sliced(3));
    // The header has no line break inside a cell, so the first CR LF ends it and the data row
    // starts two characters later.
    const QString row = text.mid(text.indexOf(u"\r\n") + 2);
    // The comma after the cell makes sure that it ends there, not merely that it begins as
    // expected.
    QVERIFY2(row.startsWith(QStringLiteral("2026-12-13T19:30:05-01:00,") + cell + u','),
             qPrintable(row));
    bool ok = false;
    const QList<QStringList> rows = readCsv(text, &ok);
    QVERIFY(ok);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[1].value(1), phrase);
    QCOMPARE(rows[1].value(2), QStringLiteral("second"));
}

void TestHistoryExport::htmlIsEscapedAndWellFormed()
{
    const QList<SearchRecord> runs = trickyRuns();
    const QByteArray page = exportRuns(runs, ExportFormat::Html);
    QVERIFY(page.startsWith("<!DOCTYPE html>"));
    // The closing slash matters to the XML reading below, where a meta element left open would be
    // a mismatched tag.
    QVERIFY(page.contains("<meta charset=\"utf-8\"/>"));
    QVERIFY(!page.contains("<script>"));
    QVERIFY(page.contains("&lt;script&gt;alert(1)&lt;/script&gt;"));

    // Read as XML: the page must parse to its end, and give back every text
    // and every address as they were.
    QStringList links;
    QStringList cells;
    // Two passes, each with its own reader because a reader only moves forward. Reading a cell's
    // text with its children consumes everything up to the closing td, so links inside cells would
    // be missed if both were gathered in one pass.
    for (const bool readCells : {false, true}) {
        QXmlStreamReader xml(page);
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            if (readCells && xml.name() == u"td")
                cells << xml.readElementText(QXmlStreamReader::IncludeChildElements);
            else if (!readCells && xml.name() == u"a")
                links << xml.attributes().value(QStringLiteral("href")).toString();
        }
        // atEnd() is also true after a parse error, so the end of the loop alone does not show
        // that the page was read through.
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    }
    QStringList addresses;
    for (const SearchRecord& r : runs) {
        addresses << addressesOf(r);
        QVERIFY(cells.contains(r.request.firstPhrase));
        QVERIFY(cells.contains(r.request.secondPhrase));
    }
    // Links are compared as a whole list, in run order and with no extras, while the phrases need
    // only turn up in some cell.
    QCOMPARE(links, addresses);
    QVERIFY(cells.contains(QStringLiteral("This month, 2026-12-01 to 2026-12-31")));
}

void TestHistoryExport::htmlShowsTimesAPersonReads()
{
    SearchRecord morning = run(QStringLiteral("x"), {}, PeriodChoice::Anytime, 0b1);
    // An offset of 5 * 3600 seconds is +05:00, unlike the first run's -01:00, so converting both
    // to one zone would show. The hour below ten checks the leading zero.
    morning.time = QDateTime(QDate(2026, 12, 30), QTime(9, 12, 40), Qt::OffsetFromUTC, 5 * 3600);
    const QByteArray page = exportRuns({trickyRuns().first(), morning}, ExportFormat::Html);
    QVERIFY(page.contains("color-scheme:light dark"));
    QVERIFY(page.contains("sans-serif"));

    QStringList times;
    QStringList shown;
    QXmlStreamReader xml(page);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"time") {
            times << xml.attributes().value(QStringLiteral("datetime")).toString();
            shown << xml.readElementText();
        }
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    // In the run's own time, whatever the zone the page is made in.
    QCOMPARE(times, (QStringList{"2026-12-13T19:30:05-01:00", "2026-12-30T09:12:40+05:00"}));
    // The readable form drops the seconds without rounding: 09:12:40 shows as 09:12. The full time
    // stays in the datetime attribute.
    QCOMPARE(shown, (QStringList{"13 Dec 2026, 19:30", "30 Dec 2026, 09:12"}));
}

void TestHistoryExport::markdownEscapesItsSpecialCharacters()
{
    // A raw string, so the backslash is itself part of the phrase. The line break has to reach the
    // heading as a reference, or the heading would end early and the comparison below would fail.
    const QString phrase = QStringLiteral(R"(\ ` * _ { } [ ] ( ) # + - . ! | < > done)") +
                           QStringLiteral("\nnext line");
    const SearchRecord r = run(phrase, QStringLiteral("*bold* [x](y)"), PeriodChoice::LastYear);
    const QString text = QString::fromUtf8(exportRuns({r}, ExportFormat::Markdown));
    const QStringList lines = text.split(u'\n');

    // indexOf with a regular expression wants the whole line to match. If none does, value(-1)
    // gives an empty string and the check on dash fails.
    const QString heading = lines.value(lines.indexOf(QRegularExpression(QStringLiteral("## .*"))));
    // The separator is a dash with a blank on each side, three characters in all, which is why the
    // phrase starts at dash + 3. The time before it contains no such dash, so the first hit is the
    // right one.
    const qsizetype dash = heading.indexOf(QStringLiteral(" \u2014 "));
    QVERIFY(dash > 0);
    QString shown;
    QVERIFY2(unescapeMarkdown(heading.sliced(dash + 3), &shown), qPrintable(heading));
    QCOMPARE(shown, phrase);
    QVERIFY(unescapeMarkdown(heading.sliced(3, dash - 3), &shown));
    QCOMPARE(shown, QStringLiteral("2026-12-13T19:30:05-01:00"));
    QVERIFY(!endsInClosingSequence(heading));
    QVERIFY(lines.contains(QStringLiteral("Period: ") + periodText(r)));

    const QString second =
        lines.value(lines.indexOf(QRegularExpression(QStringLiteral("Second.*"))));
    // A backslash at the end of a line is Markdown's hard line break. It is cut off before
    // unescaping, because the unescaper rejects a backslash that escapes nothing.
    QVERIFY(second.endsWith(u'\\'));
    QVERIFY(unescapeMarkdown(second.chopped(1), &shown));
    QCOMPARE(shown, QStringLiteral("Second phrase: *bold* [x](y)"));

    QStringList links;
    for (const QString& line : lines) {
        if (line.startsWith(QStringLiteral("- [")))
            links << line;
    }
    const QStringList addresses = addressesOf(r);
    QCOMPARE(links.size(), addresses.size());
    for (qsizetype i = 0; i < addresses.size(); ++i) {
        QString target = addresses[i];
        // The backslash must be replaced first; done last, it would double the backslashes added
        // before "<" and ">".
        target.replace(u'\\', QStringLiteral("\\\\"))
            .replace(u'<', QStringLiteral("\\<"))
            .replace(u'>', QStringLiteral("\\>"));
        // Passing both values to one arg() call fills the markers in a single pass, so percent
        // sequences in an address are not taken for markers. The index fits postTypes() because
        // the default mask ticks types 0 and 1.
        QCOMPARE(links[i], QStringLiteral("- [%1](<%2>)").arg(postTypes()[i].caption, target));
    }
    QVERIFY(addresses[0].contains(u'<')); // the phrase's brackets reach the address
}

// Text that cannot be read as markup where it stands is written as it is;
// what could is escaped. The phrase ends the heading, inside a line.
void TestHistoryExport::markdownLeavesPlainTextAlone_data()
{
    QTest::addColumn<QString>("phrase");
    QTest::addColumn<QString>("written");
    QTest::newRow("date") << "sale 2024-03-15"
                          << "sale 2024-03-15";
    QTest::newRow("number and dot") << "1. first"
                                    << "1. first";
    QTest::newRow("dash and plus") << "- a + b"
                                   << "- a + b";
    QTest::newRow("hashtag") << "#travel"
                             << "#travel";
    QTest::newRow("hash in a word") << "C#"
                                    << "C#";
    // A "#" run at the end of a heading is dropped by Markdown when a blank precedes it. One
    // backslash on the first "#" is enough to keep the whole run, as the next two rows show, and
    // blanks after it stay.
    QTest::newRow("closing hash") << "C #"
                                  << "C \\#";
    QTest::newRow("closing hashes and blanks") << "tags ##  "
                                               << "tags \\##  ";
    QTest::newRow("hashes alone") << "##"
                                  << "\\##";
    QTest::newRow("brackets after text") << "a (b) c! d."
                                         << "a (b) c! d.";
    // "&" followed by a blank cannot begin a reference and stays bare; in the next two rows a
    // letter or "#" follows, so it is escaped.
    QTest::newRow("ampersand alone") << "a & b"
                                     << "a & b";
    QTest::newRow("entity") << "&amp;"
                            << "\\&amp;";
    QTest::newRow("numeric reference") << "&#35;"
                                       << "\\&#35;";
    QTest::newRow("emphasis") << "*bold* _it_"
                              << "\\*bold\\* \\_it\\_";
    QTest::newRow("link") << "[x](y)"
                          << "\\[x\\](y)";
    QTest::newRow("image") << "![x](y)"
                           << "!\\[x\\](y)";
    // Escaping "<" is enough to stop a tag or an autolink, so ">" is written as it is.
    QTest::newRow("html") << "<b>hi</b>"
                          << "\\<b>hi\\</b>";
    QTest::newRow("autolink") << "<https://x.test>"
                              << "\\<https://x.test>";
    QTest::newRow("code") << "`code`"
                          << "\\`code\\`";
    QTest::newRow("backslash") << "a\\b"
                               << "a\\\\b";
    // A raw line break would end the heading, so LF is written as the reference for character 10.
    QTest::newRow("line break") << "one\ntwo"
                                << "one&#10;two";
}

void TestHistoryExport::markdownLeavesPlainTextAlone()
{
    QFETCH(QString, phrase);
    QFETCH(QString, written);
    const QString heading = markdownHeading(QString::fromUtf8(
        exportRuns({run(phrase, {}, PeriodChoice::Anytime, 0b1)}, ExportFormat::Markdown)));
    QCOMPARE(heading, QStringLiteral("2026-12-13T19:30:05-01:00 \u2014 ") + written);
    QVERIFY2(!endsInClosingSequence(heading), qPrintable(heading));
    QString shown;
    // Also guards the table itself: the expected text must unescape to the phrase, so a row with a
    // wrong expectation cannot pass unnoticed.
    QVERIFY(unescapeMarkdown(written, &shown));
    QCOMPARE(shown, phrase);
}

void TestHistoryExport::markdownWritesNoEmptyLines()
{
    const SearchRecord r = run(QStringLiteral("shoes"), {}, PeriodChoice::ThisMonth, 0b1);
    const QString text = QString::fromUtf8(exportRuns({r}, ExportFormat::Markdown));
    // The whole export, byte for byte in layout. An empty second phrase leaves out its line. The
    // post types line ends in a hard break because another line follows; the period line closes
    // the block and has none.
    QCOMPARE(text, QStringLiteral("# Search history\n"
                                  "\n"
                                  "## 2026-12-13T19:30:05-01:00 \u2014 shoes\n"
                                  "\n"
                                  "Post types: Top\\\n"
                                  "Period: This month, 2026-12-01 to 2026-12-31\n"
                                  "\n"
                                  "- [Top](<%1>)\n")
                       .arg(addressesOf(r).value(0)));
}

void TestHistoryExport::addressesOnePerLine()
{
    const QList<SearchRecord> runs = trickyRuns();
    QStringList addresses;
    for (const SearchRecord& r : runs)
        addresses << addressesOf(r);
    // The last address is followed by CR LF too, and nothing marks where one run ends and the next
    // begins.
    QCOMPARE(QString::fromUtf8(exportRuns(runs, ExportFormat::Addresses)),
             addresses.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

void TestHistoryExport::jsonGivesRecordsWithTheirAddresses()
{
    const QList<SearchRecord> runs = trickyRuns();
    const QByteArray bytes = exportRuns(runs, ExportFormat::Json);
    QVERIFY(bytes.endsWith('\n'));
    // Without the final newline the split yields one element per run and no empty one at the end.
    // Line breaks inside a phrase do no harm, since JSON writes them as escapes.
    const QList<QByteArray> lines = bytes.chopped(1).split('\n');
    QCOMPARE(lines.size(), runs.size());
    for (qsizetype i = 0; i < runs.size(); ++i) {
        QJsonParseError error{};
        const QJsonObject object = QJsonDocument::fromJson(lines[i], &error).object();
        QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
        QStringList addresses;
        for (const QJsonValue& v : object.value(QStringLiteral("addresses")).toArray())
            addresses << v.toString();
        QCOMPARE(addresses, addressesOf(runs[i]));
        QCOMPARE(object.value(QStringLiteral("phrase")).toString(), runs[i].request.firstPhrase);
        // Each line is a history record too: the addresses are passed over.
        const std::optional<SearchRecord> back = recordFromJson(lines[i]);
        // The optional is tested before it is dereferenced, so a line that cannot be read back
        // fails the check.
        QVERIFY(back && *back == runs[i]);
    }
}

void TestHistoryExport::splitRunsLabelEveryAddress_data()
{
    QTest::addColumn<ExportFormat>("format");
    QTest::newRow("csv") << ExportFormat::Csv;
    QTest::newRow("html") << ExportFormat::Html;
    QTest::newRow("markdown") << ExportFormat::Markdown;
    QTest::newRow("addresses") << ExportFormat::Addresses;
    QTest::newRow("json") << ExportFormat::Json;
}

void TestHistoryExport::splitRunsLabelEveryAddress()
{
    QFETCH(ExportFormat, format);
    // 1 to 14 March 2024 by week: Friday to Sunday, a whole week, then
    // Monday to Thursday; Posts and People in each.
    SearchRecord split = run(QStringLiteral("x"), {}, PeriodChoice::Custom, 0b110);
    split.request.dtStart = QDate(2024, 3, 1);
    split.request.dtEnd = QDate(2024, 3, 14);
    split.request.split = PeriodSplit::Weeks;
    // Worked out again after the last change to the request, because run() built the record before
    // the split was set.
    split.format = formatFor(split.request);
    // In the order of the addresses: slices on the outside, types on the inside. Three slices of
    // two types give six, and index 3 is the second slice's People.
    const struct
    {
        const char* type;
        const char* from;
        const char* to;
    } expected[] = {
        {"Posts", "2024-03-01", "2024-03-03"}, {"People", "2024-03-01", "2024-03-03"},
        {"Posts", "2024-03-04", "2024-03-10"}, {"People", "2024-03-04", "2024-03-10"},
        {"Posts", "2024-03-11", "2024-03-14"}, {"People", "2024-03-11", "2024-03-14"},
    };
    const QStringList addresses = composeSearch(split.request, split.today).texts();
    QCOMPARE(addresses.size(), 6);
    const QString text = QString::fromUtf8(exportRuns({split}, format));

    switch (format) {
    case ExportFormat::Csv: {
        bool ok = false;
        const QList<QStringList> rows = readCsv(text.mid(1), &ok);
        QVERIFY(ok);
        QCOMPARE(rows.size(), 7);
        for (int i = 0; i < 6; ++i) {
            // Row 0 is the header, so address i stands in row i + 1. The dates in columns 5 and 6
            // are those of the slice, not of the whole period.
            const QStringList& row = rows[i + 1];
            QCOMPARE(row[3], QLatin1String(expected[i].type));
            QCOMPARE(row[5], QLatin1String(expected[i].from));
            QCOMPARE(row[6], QLatin1String(expected[i].to));
            QCOMPARE(row[7], addresses[i]);
        }
        break;
    }
    case ExportFormat::Html:
    case ExportFormat::Markdown: {
        // Every link, with its post type and slice as its text.
        static const QRegularExpression link(
            QStringLiteral(R"re(<a href="([^"]*)">([^<]*)</a>|- \[([^\]]*)\]\(<([^>]*)>\))re"));
        auto matches = link.globalMatch(text);
        for (int i = 0; i < 6; ++i) {
            QVERIFY(matches.hasNext());
            const QRegularExpressionMatch m = matches.next();
            const QString caption =
                QStringLiteral("%1, %2 to %3")
                    .arg(QLatin1String(expected[i].type), QLatin1String(expected[i].from),
                         QLatin1String(expected[i].to));
            // An HTML link fills groups 1 and 2, a Markdown link groups 3 and 4. Groups that took
            // no part are empty, so joining the pairs gives the text and the target in both
            // formats.
            QString shown = m.captured(2) + m.captured(3);
            // Undoes Markdown's escapes in the caption; the "&amp;" replaced below is how HTML
            // writes "&" inside an attribute.
            shown.remove(u'\\');
            QCOMPARE(shown, caption);
            QString target = m.captured(1) + m.captured(4);
            target.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
            QCOMPARE(target, addresses[i]);
        }
        // Six links and no more: a seventh would mean an address written twice or a stray link.
        QVERIFY(!matches.hasNext());
        break;
    }
    case ExportFormat::Addresses:
        QCOMPARE(text, addresses.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
        break;
    case ExportFormat::Json: {
        // With a single run the whole text is one JSON object, and the newline after it is
        // whitespace to the parser.
        const QJsonObject object = QJsonDocument::fromJson(text.toUtf8()).object();
        QCOMPARE(object.value(QStringLiteral("split")).toString(), QStringLiteral("weeks"));
        QCOMPARE(object.value(QStringLiteral("addresses")).toVariant().toStringList(), addresses);
        break;
    }
    }
}

// Runs in one export keep their own address form, chosen by their rules: the first writes the
// blank in the phrase as "+", the second as "%20".
void TestHistoryExport::runsComposeWithTheirOwnForm()
{
    SearchRecord classic = run(QStringLiteral("free shipping"), {}, PeriodChoice::Anytime, 0b1);
    SearchRecord current = classic;
    current.rules = QStringLiteral("current");
    // Follows the change of rules, since the format depends on the request and the rules together.
    current.format = formatFor(current.request, current.rules);
    SearchRecord gone = classic;
    // Three runs go in and two lines come out: a run whose rules have this name adds no address
    // and leaves no empty line.
    gone.rules = QStringLiteral("gone");
    const QString text =
        QString::fromUtf8(exportRuns({classic, current, gone}, ExportFormat::Addresses));
    QCOMPARE(text, QStringLiteral("https://www.facebook.com/search/top/?q=free+shipping\r\n"
                                  "https://www.facebook.com/search/top?q=free%20shipping\r\n"));
}

// Runs the tests under a core application, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_GUILESS_MAIN(TestHistoryExport)
#include "tst_historyexport.moc"
