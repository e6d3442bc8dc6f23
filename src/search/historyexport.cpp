#include "search/historyexport.h"

#include <utility>

namespace {

QString dateText(QDate date)
{
    // An invalid date gives an empty string, and so an empty CSV cell.
    return date.toString(Qt::ISODate);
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

QString csvRow(std::initializer_list<QString> cells)
{
    QString out;
    bool first = true;
    for (const QString& cell : cells) {
        if (!first)
            out += u',';
        first = false;
        out += csvCell(cell);
    }
    return out + QStringLiteral("\r\n");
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

// Text that Markdown shows as it is where it stands, inside a line: the
// characters that open emphasis, code, a link, an autolink or HTML behind a
// backslash, wherever they are; an "&" that could begin a character reference
// likewise; and line breaks as character references, so a phrase never ends
// a line early and so never starts one (a list, a heading, a quote). A text
// at the end of a heading has a closing run of "#" broken, or the heading
// would drop it. "~" and "|" are escaped too for GitHub's strikethrough and
// tables. Digits, hyphens, dots and the other punctuation stay as they are.
enum class MarkdownPlace
{
    Inline,
    HeadingEnd
};

QString markdownEscaped(const QString& text, MarkdownPlace place = MarkdownPlace::Inline)
{
    static const QString special = QStringLiteral("\\`*_[]<~|");
    // The "#" that begins a closing run: only blanks and "#" after it, a
    // blank or the text's start before it.
    qsizetype closing = -1;
    if (place == MarkdownPlace::HeadingEnd) {
        qsizetype end = text.size();
        while (end > 0 && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
            --end;
        qsizetype run = end;
        while (run > 0 && text[run - 1] == u'#')
            --run;
        if (run < end && (run == 0 || text[run - 1] == u' ' || text[run - 1] == u'\t'))
            closing = run;
    }
    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const QChar next = i + 1 < text.size() ? text[i + 1] : QChar();
        if (c == u'\n')
            out += QStringLiteral("&#10;");
        else if (c == u'\r')
            out += QStringLiteral("&#13;");
        else if (special.contains(c) || i == closing ||
                 (c == u'&' &&
                  (next == u'#' || (next.unicode() < 0x80 && next.isLetterOrNumber()))))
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

} // namespace

RunWriter::RunWriter(ExportFormat format, Sink sink) : m_format(format), m_sink(std::move(sink)) {}

void RunWriter::write(const QString& text)
{
    m_sink(text.toUtf8());
}

void RunWriter::begin()
{
    switch (m_format) {
    case ExportFormat::Csv:
        m_sink(QByteArrayLiteral("\xEF\xBB\xBF"));
        write(QStringLiteral("time,phrase,second phrase,post type,period,from,to,address\r\n"));
        return;
    case ExportFormat::Html:
        write(QStringLiteral(
            "<!DOCTYPE html>\n"
            "<html lang=\"en\">\n"
            "<head>\n"
            "<meta charset=\"utf-8\"/>\n"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"/>\n"
            "<meta name=\"color-scheme\" content=\"light dark\"/>\n"
            "<title>Search history</title>\n"
            // Kept free of "<" and "&", so that the page stays well-formed XML.
            "<style>\n"
            ":root{color-scheme:light dark;--line:#d5d9de;--zebra:#f2f4f7;--head:#5b6470;"
            "--link:#0b57d0}\n"
            "@media (prefers-color-scheme:dark){:root{--line:#3b4048;--zebra:#1f2329;"
            "--head:#a3abb6;--link:#8ab4f8}}\n"
            "body{margin:0;padding:24px 32px;font:15px/1.5 system-ui,\"Segoe UI\",Roboto,"
            "\"Noto Sans\",\"DejaVu Sans\",Arial,sans-serif}\n"
            "h1{margin:0 0 16px;font-size:1.5em;font-weight:600}\n"
            "table{width:100%;border-collapse:collapse}\n"
            "th,td{padding:8px 12px;text-align:left;vertical-align:top;"
            "border-bottom:1px solid var(--line)}\n"
            "th{color:var(--head);font-size:.8em;font-weight:600;letter-spacing:.04em;"
            "text-transform:uppercase;border-bottom-width:2px}\n"
            "tbody tr:nth-child(even){background:var(--zebra)}\n"
            "td{white-space:pre-wrap;overflow-wrap:break-word}\n"
            "td.time{white-space:nowrap}\n"
            "td.addresses{white-space:normal}\n"
            "a{color:var(--link);text-decoration:none}\n"
            "a:hover,a:focus{text-decoration:underline}\n"
            "</style>\n"
            "</head>\n"
            "<body>\n"
            "<h1>Search history</h1>\n"
            "<table>\n"
            "<thead><tr><th>Time</th><th>Phrase</th><th>Second phrase</th><th>Post types</th>"
            "<th>Period</th><th>Addresses</th></tr></thead>\n"
            "<tbody>\n"));
        return;
    case ExportFormat::Markdown:
        write(QStringLiteral("# Search history\n"));
        return;
    case ExportFormat::Addresses:
    case ExportFormat::Json:
        return;
    }
}

void RunWriter::add(const SearchRecord& run, const AddressRules& rules,
                    const std::function<void(const SearchAddress&)>& also)
{
    const auto each = [&](const std::function<void(const SearchAddress&)>& take) {
        forEachSearchAddress(run.request, run.today, rules, [&](const SearchAddress& address) {
            take(address);
            if (also)
                also(address);
        });
    };
    switch (m_format) {
    case ExportFormat::Csv: {
        const QString time = recordTimeText(run);
        const QString period = periodCaption(run.request.period);
        each([&](const SearchAddress& address) {
            write(
                csvRow({time, run.request.firstPhrase, run.request.secondPhrase,
                        postTypes()[address.postType].caption, period,
                        dateText(address.slice.start), dateText(address.slice.end), address.text}));
        });
        return;
    }
    case ExportFormat::Html: {
        QString row = QStringLiteral("<tr>");
        const auto cell = [&row](const QString& text) {
            row += QStringLiteral("<td>") + htmlEscaped(text) + QStringLiteral("</td>");
        };
        // Read in the run's own time; the exact time stays for programs.
        row += QStringLiteral("<td class=\"time\"><time datetime=\"") +
               htmlEscaped(recordTimeText(run)) + QStringLiteral("\">") +
               htmlEscaped(recordTimeCaption(run)) + QStringLiteral("</time></td>");
        cell(run.request.firstPhrase);
        cell(run.request.secondPhrase);
        cell(postTypesText(run));
        cell(periodText(run));
        row += QStringLiteral("<td class=\"addresses\">");
        write(row);
        bool first = true;
        each([&](const SearchAddress& address) {
            write((first ? QString() : QStringLiteral("<br/>")) + QStringLiteral("<a href=\"") +
                  htmlEscaped(address.text) + QStringLiteral("\">") +
                  htmlEscaped(addressCaption(run, address)) + QStringLiteral("</a>"));
            first = false;
        });
        write(QStringLiteral("</td></tr>\n"));
        return;
    }
    case ExportFormat::Markdown: {
        QStringList details;
        if (!run.request.secondPhrase.isEmpty())
            details << QStringLiteral("Second phrase: ") +
                           markdownEscaped(run.request.secondPhrase);
        details << QStringLiteral("Post types: ") + markdownEscaped(postTypesText(run))
                << QStringLiteral("Period: ") + markdownEscaped(periodText(run));
        // A backslash at a line's end breaks the line inside one paragraph.
        write(QStringLiteral("\n## ") + markdownEscaped(recordTimeText(run)) +
              QStringLiteral(" \u2014 ") +
              markdownEscaped(run.request.firstPhrase, MarkdownPlace::HeadingEnd) +
              QStringLiteral("\n\n") + details.join(QStringLiteral("\\\n")) + u'\n');
        bool first = true;
        each([&](const SearchAddress& address) {
            write((first ? QStringLiteral("\n") : QString()) + QStringLiteral("- [") +
                  markdownEscaped(addressCaption(run, address)) + QStringLiteral("](<") +
                  markdownTarget(address.text) + QStringLiteral(">)\n"));
            first = false;
        });
        return;
    }
    case ExportFormat::Addresses:
        // CR LF, as the program's other copies of lines.
        each([&](const SearchAddress& address) { write(address.text + QStringLiteral("\r\n")); });
        return;
    case ExportFormat::Json: {
        QByteArray object = recordToJson(run);
        object.chop(1); // the closing brace: the addresses go in first
        object += ",\"addresses\":[";
        m_sink(object);
        bool first = true;
        each([&](const SearchAddress& address) {
            QByteArray out = first ? QByteArray() : QByteArrayLiteral(",");
            appendJsonAddress(out, address.text);
            m_sink(out);
            first = false;
        });
        m_sink(QByteArrayLiteral("]}\n"));
        return;
    }
    }
}

void RunWriter::end()
{
    if (m_format == ExportFormat::Html)
        write(QStringLiteral("</tbody>\n</table>\n</body>\n</html>\n"));
}

void writeRuns(const QList<SearchRecord>& runs, ExportFormat format, const AddressRuleBook& book,
               const RunWriter::Sink& sink)
{
    RunWriter writer(format, sink);
    writer.begin();
    for (const SearchRecord& run : runs) {
        if (const AddressRules* rules = book.find(run.rules))
            writer.add(run, *rules);
    }
    writer.end();
}

QByteArray exportRuns(const QList<SearchRecord>& runs, ExportFormat format,
                      const AddressRuleBook& book)
{
    QByteArray out;
    writeRuns(runs, format, book, [&out](const QByteArray& bytes) { out += bytes; });
    return out;
}

qint64 countRunAddresses(const QList<SearchRecord>& runs, const AddressRuleBook& book)
{
    qint64 count = 0;
    for (const SearchRecord& run : runs) {
        if (book.find(run.rules))
            count += countSearchAddresses(run.request, run.today);
    }
    return count;
}

QString runsProblem(const QList<SearchRecord>& runs, const AddressRuleBook& book)
{
    for (const SearchRecord& run : runs) {
        const AddressRules* rules = book.find(run.rules);
        if (!rules)
            return ruleSetProblem(book, run.rules, QStringLiteral("A search's"));
        if (QString problem = searchProblem(run.request, run.today, *rules); !problem.isEmpty())
            return problem;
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
