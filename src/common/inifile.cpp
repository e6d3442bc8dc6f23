#include "common/inifile.h"

#include "common/atomicfile.h"
#include "common/fileerror.h"
#include "common/filetext.h"
#include "common/text.h"

#include <QFile>

#include <utility>

namespace {

constexpr qsizetype kMaxValueLength = 2047;

// One line of the file as stored, and what it says.
struct Line
{
    QByteArray raw; // without its line end
    enum Kind
    {
        Other,
        Section,
        Key
    } kind = Other;
    QString name;  // section or key name, trimmed
    QString value; // raw value text after "=", for keys
};

Line parse(const QByteArray& raw)
{
    Line line;
    line.raw = raw;
    QByteArray bytes = raw;
    if (bytes.endsWith('\r'))
        bytes.chop(1);
    const QString text = Trim(QString::fromUtf8(bytes));
    if (text.isEmpty() || text.startsWith(u';') || text.startsWith(u'#'))
        return line;
    if (text.startsWith(u'[')) {
        const qsizetype close = text.indexOf(u']');
        if (close > 0) {
            line.kind = Line::Section;
            line.name = Trim(text.mid(1, close - 1));
        }
        return line;
    }
    const qsizetype eq = text.indexOf(u'=');
    if (eq > 0) {
        line.kind = Line::Key;
        line.name = Trim(text.left(eq));
        line.value = text.mid(eq + 1);
    }
    return line;
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QList<Line> parseAll(const QByteArray& content)
{
    QByteArray body = content;
    if (body.startsWith("\xEF\xBB\xBF"))
        body.remove(0, 3);
    QList<Line> lines;
    if (body.isEmpty())
        return lines;
    for (const QByteArray& raw : body.split('\n'))
        lines.append(parse(raw));
    // A final line end does not start a line of its own.
    if (content.endsWith('\n'))
        lines.removeLast();
    return lines;
}

QString cleanValue(const QString& raw)
{
    QString value = Trim(raw);
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value.left(kMaxValueLength);
}

} // namespace

IniFile::IniFile(QString path) : m_path(std::move(path)) {}

QString IniFile::ReadString(const QString& section, const QString& key,
                            const QString& defaultValue) const
{
    QByteArray content;
    try {
        content = readWholeFile(m_path);
    } catch (const FileError&) {
        // A settings file that cannot be read is one without the key.
        return defaultValue;
    }
    return readIniValue(content, section, key, defaultValue);
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& value) const
{
    const auto breaksLine = [](const QString& text) {
        return text.contains(u'\r') || text.contains(u'\n') || text.contains(QChar(0));
    };
    if (breaksLine(key) || breaksLine(value))
        return;
    // Every failure is reported in the settings file's own words.
    try {
        const QByteArray content = QFile::exists(m_path) ? readWholeFile(m_path) : QByteArray();
        writeFileAtomically(m_path, writeIniValue(content, section, key, value),
                            FileAccess::OwnerOnly);
    } catch (const FileError&) {
        throw FileError(QStringLiteral("Unable to write to ") + m_path);
    }
}

QString readIniValue(const QByteArray& content, const QString& section, const QString& key,
                     const QString& defaultValue)
{
    bool inSection = false;
    for (const Line& line : parseAll(content)) {
        if (line.kind == Line::Section)
            inSection = sameName(line.name, section);
        else if (inSection && line.kind == Line::Key && sameName(line.name, key))
            return cleanValue(line.value);
    }
    return defaultValue;
}

QByteArray writeIniValue(const QByteArray& content, const QString& section, const QString& key,
                         const QString& value)
{
    // New lines follow the file's first line end; a new file gets CR LF.
    const qsizetype firstLf = content.indexOf('\n');
    const bool crlfLines = firstLf < 0 || (firstLf > 0 && content.at(firstLf - 1) == '\r');
    const QByteArray keyLine = key.toUtf8() + '=' + value.toUtf8();

    QList<Line> lines = parseAll(content);
    qsizetype sectionAt = -1; // header of the first matching section
    qsizetype insertAt = -1;  // after the last non-blank line of that section
    qsizetype keyAt = -1;
    bool inSection = false;
    for (qsizetype i = 0; i < lines.size() && keyAt < 0; ++i) {
        const Line& line = lines[i];
        if (line.kind == Line::Section) {
            inSection = sameName(line.name, section);
            if (inSection && sectionAt < 0) {
                sectionAt = i;
                insertAt = i + 1;
            }
        } else if (inSection) {
            if (line.kind == Line::Key && sameName(line.name, key))
                keyAt = i;
            else if (!Trim(QString::fromUtf8(line.raw)).isEmpty())
                insertAt = i + 1;
        }
    }

    // A file whose last line has no line end keeps it that way, unless lines
    // are added after it; then that line gets the file's line end.
    const bool lastLineOpen = !lines.isEmpty() && !content.endsWith('\n');
    const bool appendsAtEnd = keyAt < 0 && (sectionAt < 0 || insertAt == lines.size());
    const auto ended = [crlfLines](const QByteArray& line) {
        return crlfLines && !line.endsWith('\r') ? line + '\r' : line;
    };

    QList<QByteArray> out;
    for (const Line& line : std::as_const(lines))
        out.append(line.raw);
    if (lastLineOpen && appendsAtEnd)
        out.last() = ended(out.last());
    if (keyAt >= 0) {
        out[keyAt] = lastLineOpen && keyAt == lines.size() - 1 ? keyLine : ended(keyLine);
    } else if (sectionAt >= 0) {
        out.insert(insertAt, ended(keyLine));
    } else {
        out.append(ended('[' + section.toUtf8() + ']'));
        out.append(ended(keyLine));
    }

    QByteArray bytes;
    if (content.startsWith("\xEF\xBB\xBF"))
        bytes = "\xEF\xBB\xBF";
    for (const QByteArray& raw : std::as_const(out)) {
        bytes += raw;
        bytes += '\n';
    }
    if (lastLineOpen && !appendsAtEnd)
        bytes.chop(1);
    return bytes;
}
