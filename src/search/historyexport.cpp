/*
 * Turns a list of search runs into the bytes of one export format. exportRuns picks a writer by
 * format, and each writer goes through the runs in the order given and asks addressesOf for a
 * run's addresses. The CSV, HTML and Markdown writers pair those addresses by index with
 * addressCaptions and pass their text through an escaping helper of their own. Text is gathered in
 * a QString and encoded as UTF-8 at the end, while the JSON writer works on bytes from the start
 * because recordToJson hands it bytes.
 */
#include "search/historyexport.h"

namespace {

// As the history file writes it: the offset always in digits, +00:00 too.
QString timeText(const SearchRecord& record)
{
    // Whole minutes, so that the sign is written once and the digits come from the absolute value.
    // An offset of -12600 seconds gives -210, then the sign '-', 210 / 60 = 3 and 210 % 60 = 30,
    // which reads -03:30.
    const int offset = record.time.offsetFromUtc() / 60;
    return record.time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) +
           (offset < 0 ? u'-' : u'+') +
           QStringLiteral("%1:%2")
               .arg(qAbs(offset) / 60, 2, 10, QLatin1Char('0'))
               .arg(qAbs(offset) % 60, 2, 10, QLatin1Char('0'));
}

QString dateText(QDate date)
{
    // An invalid date gives an empty string, and so an empty CSV cell.
    return date.toString(Qt::ISODate);
}

// The caption of every address, in the order the addresses come.
QStringList addressCaptions(const SearchRecord& record)
{
    QStringList captions;
    // Goes by the order of postTypes(), and the callers match caption i to address i. They read
    // with value(i), which gives an empty text instead of reaching past the end when there are
    // more addresses than captions.
    for (int i = 0; i < kPostTypeCount; ++i) {
        if (record.request.ticked[i])
            captions << postTypes()[i].caption;
    }
    return captions;
}

// A spreadsheet takes a cell that begins with one of these for a formula; the
// apostrophe makes it text again.
QString csvCell(QString text)
{
    // The empty check comes first because front() needs a character. The apostrophe goes in before
    // the quoting below, so it ends up inside the quotes: =A1,B1 becomes '=A1,B1 and then
    // "'=A1,B1".
    if (!text.isEmpty() && QStringView(u"=+-@\t\r").contains(text.front()))
        text.prepend(u'\'');
    if (text.contains(u',') || text.contains(u'"') || text.contains(u'\r') ||
        text.contains(u'\n')) {
        // Inner quotes are doubled before the outer pair goes on, or the outer pair would be
        // doubled as well.
        text.replace(u'"', QStringLiteral("\"\""));
        text = u'"' + text + u'"';
    }
    return text;
}

QByteArray toCsv(const QList<SearchRecord>& runs)
{
    QString out = QStringLiteral("time,phrase,second phrase,post type,period,from,to,address\r\n");
    for (const SearchRecord& run : runs) {
        const QStringList addresses = addressesOf(run);
        const QStringList captions = addressCaptions(run);
        const ResolvedDates dates = resolvedDates(run);
        // The run's own fields are repeated on each of its rows; a run without addresses leaves no
        // row.
        for (qsizetype i = 0; i < addresses.size(); ++i) {
            const QString cells[] = {timeText(run),
                                     run.request.firstPhrase,
                                     run.request.secondPhrase,
                                     captions.value(i),
                                     periodCaption(run.request.period),
                                     dateText(dates.from),
                                     dateText(dates.to),
                                     addresses[i]};
            bool first = true;
            for (const QString& cell : cells) {
                if (!first)
                    out += u',';
                first = false;
                out += csvCell(cell);
            }
            out += QStringLiteral("\r\n");
        }
    }
    // The mark is added as bytes; spreadsheet programs use it to recognise UTF-8.
    return "\xEF\xBB\xBF" + out.toUtf8();
}

// Text for a page that any XML reader takes too: the five special characters
// and CR as references, and characters XML forbids (control characters other than tab
// and line ends, lone surrogates, U+FFFE and U+FFFF) as U+FFFD.
QString htmlEscaped(const QString& text)
{
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        switch (c) {
        case u'&':
            out += QStringLiteral("&amp;");
            continue;
        case u'<':
            out += QStringLiteral("&lt;");
            continue;
        case u'>':
            out += QStringLiteral("&gt;");
            continue;
        case u'"':
            out += QStringLiteral("&quot;");
            continue;
        case u'\'':
            out += QStringLiteral("&#39;");
            continue;
        case u'\r':
            // A reader of XML would turn a bare CR LF into LF.
            out += QStringLiteral("&#13;");
            continue;
        default:
            break;
        }
        // A valid pair is copied whole and its second half skipped by ++i, so that it is not taken
        // for a lone surrogate on the next turn. A high half at the very end fails i + 1 < n and
        // becomes U+FFFD.
        const bool pair = QChar::isHighSurrogate(c) && i + 1 < n && text[i + 1].isLowSurrogate();
        if (pair) {
            out += text[i];
            out += text[++i];
        } else if ((c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || QChar::isSurrogate(c) ||
                   c == 0xFFFE || c == 0xFFFF) {
            out += QChar(QChar::ReplacementCharacter);
        } else {
            out += QChar(c);
        }
    }
    return out;
}

QByteArray toHtml(const QList<SearchRecord>& runs)
{
    QString out = QStringLiteral(
        "<!DOCTYPE html>\n"
        "<html lang=\"en\">\n"
        "<head>\n"
        "<meta charset=\"utf-8\"/>\n"
        "<title>Search history</title>\n"
        "<style>table{border-collapse:collapse}th,td{border:1px solid #999;padding:4px;"
        "vertical-align:top;text-align:left}td{white-space:pre-wrap}</style>\n"
        "</head>\n"
        "<body>\n"
        "<h1>Search history</h1>\n"
        "<table>\n"
        "<thead><tr><th>Time</th><th>Phrase</th><th>Second phrase</th><th>Post types</th>"
        "<th>Period</th><th>Addresses</th></tr></thead>\n"
        "<tbody>\n");
    // Takes raw text and escapes it here. The address column below is built by hand, since its
    // links are markup that must not be escaped.
    const auto cell = [&out](const QString& text) {
        out += QStringLiteral("<td>") + htmlEscaped(text) + QStringLiteral("</td>");
    };
    for (const SearchRecord& run : runs) {
        out += QStringLiteral("<tr>");
        cell(timeText(run));
        cell(run.request.firstPhrase);
        cell(run.request.secondPhrase);
        cell(postTypesText(run));
        cell(periodText(run));
        out += QStringLiteral("<td>");
        const QStringList addresses = addressesOf(run);
        const QStringList captions = addressCaptions(run);
        for (qsizetype i = 0; i < addresses.size(); ++i) {
            if (i > 0)
                out += QStringLiteral("<br/>");
            // The address is escaped for the quoted attribute too: an & between query parameters
            // has to be written &amp; there.
            out += QStringLiteral("<a href=\"") + htmlEscaped(addresses[i]) +
                   QStringLiteral("\">") + htmlEscaped(captions.value(i)) + QStringLiteral("</a>");
        }
        out += QStringLiteral("</td></tr>\n");
    }
    out += QStringLiteral("</tbody>\n</table>\n</body>\n</html>\n");
    return out.toUtf8();
}

// Text that Markdown shows as it is: its punctuation behind a backslash, and
// line breaks as character references, so a phrase never ends a heading or a
// line early.
QString markdownEscaped(const QString& text)
{
    // All ASCII punctuation, which Markdown lets a backslash escape; a*b comes out as a\*b.
    static const QString special = QStringLiteral("\\`*_{}[]()#+-.!|<>&~");
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        if (c == u'\n')
            out += QStringLiteral("&#10;");
        else if (c == u'\r')
            out += QStringLiteral("&#13;");
        else if (special.contains(c))
            out += u'\\' + QString(c);
        else
            out += c;
    }
    return out;
}

// A link target in angle brackets may hold spaces, but not the brackets
// themselves unescaped.
QString markdownTarget(const QString& address)
{
    QString out;
    for (const QChar c : address) {
        if (c == u'\\' || c == u'<' || c == u'>')
            out += u'\\';
        out += c;
    }
    return out;
}

QByteArray toMarkdown(const QList<SearchRecord>& runs)
{
    QString out = QStringLiteral("# Search history\n");
    for (const SearchRecord& run : runs) {
        out += QStringLiteral("\n## ") + markdownEscaped(timeText(run)) +
               QStringLiteral(" \u2014 ") + markdownEscaped(run.request.firstPhrase) +
               QStringLiteral("\n\n");
        // A backslash at the end of a line is a Markdown hard break, which keeps this and the next
        // line apart within one paragraph. The period line ends the paragraph and needs none.
        out += QStringLiteral("Second phrase: ") + markdownEscaped(run.request.secondPhrase) +
               QStringLiteral("\\\n");
        out += QStringLiteral("Post types: ") + markdownEscaped(postTypesText(run)) +
               QStringLiteral("\\\n");
        out += QStringLiteral("Period: ") + markdownEscaped(periodText(run)) + u'\n';
        const QStringList addresses = addressesOf(run);
        const QStringList captions = addressCaptions(run);
        if (!addresses.isEmpty())
            out += u'\n';
        for (qsizetype i = 0; i < addresses.size(); ++i) {
            out += QStringLiteral("- [") + markdownEscaped(captions.value(i)) +
                   QStringLiteral("](<") + markdownTarget(addresses[i]) + QStringLiteral(">)\n");
        }
    }
    return out.toUtf8();
}

QByteArray toAddresses(const QList<SearchRecord>& runs)
{
    // CR LF, as the program's other copies of lines.
    QString out;
    for (const SearchRecord& run : runs) {
        for (const QString& address : addressesOf(run))
            out += address + QStringLiteral("\r\n");
    }
    return out.toUtf8();
}

void appendJsonAddress(QByteArray& out, const QString& address)
{
    // Controls are percent-encoded in every address; only quotes and
    // backslashes can need an escape.
    out += '"';
    // Going byte by byte is enough, since in UTF-8 the bytes of a character beyond ASCII are all
    // 0x80 or above and never look like a quote or a backslash.
    for (const char c : address.toUtf8()) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    out += '"';
}

QByteArray toJson(const QList<SearchRecord>& runs)
{
    QByteArray out;
    for (const SearchRecord& run : runs) {
        // Relies on recordToJson ending in the closing brace with nothing after it, and on the
        // object having at least one member, because a comma follows: {"a":1} is cut to {"a":1 and
        // ends as {"a":1,"addresses":[...]}.
        QByteArray object = recordToJson(run);
        object.chop(1); // the closing brace: the addresses go in first
        out += object;
        out += ",\"addresses\":[";
        const QStringList addresses = addressesOf(run);
        for (qsizetype i = 0; i < addresses.size(); ++i) {
            if (i > 0)
                out += ',';
            appendJsonAddress(out, addresses[i]);
        }
        out += "]}\n";
    }
    return out;
}

} // namespace

QByteArray exportRuns(const QList<SearchRecord>& runs, ExportFormat format)
{
    // Without a default case a compiler can warn when a new format is not handled. The empty
    // result below is for a value outside the enum.
    switch (format) {
    case ExportFormat::Csv:
        return toCsv(runs);
    case ExportFormat::Html:
        return toHtml(runs);
    case ExportFormat::Markdown:
        return toMarkdown(runs);
    case ExportFormat::Addresses:
        return toAddresses(runs);
    case ExportFormat::Json:
        return toJson(runs);
    }
    return {};
}

QString exportExtension(ExportFormat format)
{
    switch (format) {
    case ExportFormat::Csv:
        return QStringLiteral("csv");
    case ExportFormat::Html:
        return QStringLiteral("html");
    case ExportFormat::Markdown:
        return QStringLiteral("md");
    case ExportFormat::Addresses:
        return QStringLiteral("txt");
    case ExportFormat::Json:
        // One object per line is JSON Lines, not a single JSON document, hence not "json".
        return QStringLiteral("jsonl");
    }
    return {};
}
