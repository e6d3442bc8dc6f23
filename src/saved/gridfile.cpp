#include "saved/gridfile.h"

#include "common/fileerror.h"
#include "common/grid.h"
#include "saved/filetext.h"

#include <QBuffer>
#include <QIODevice>
#include <QStringEncoder>

#include <limits>
#include <string_view>
#include <unordered_map>

namespace {

constexpr int kKeptColumns = 2;
constexpr qsizetype kMaxWidthText = 255;
constexpr qsizetype kRowsAnyFileMayClaim = 200000;

void appendNumber(QString& out, qint64 value)
{
    QChar digits[24];
    int first = 24;
    do {
        digits[--first] = QChar(char16_t(u'0' + value % 10));
        value /= 10;
    } while (value > 0);
    out.append(digits + first, 24 - first);
}

// A text holding a line break would end its line early; the grid format
// stores such a text with CR as TAB, LF as BS and NUL as code 1.
void appendCellText(QString& out, const QString& text)
{
    if (!text.contains(u'\r') && !text.contains(u'\n')) {
        out += text;
        return;
    }
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'\r':
            out += QChar(u'\t');
            break;
        case u'\n':
            out += QChar(u'\b');
            break;
        case 0:
            out += QChar(1);
            break;
        default:
            out += c;
        }
    }
}

QString unescapeCellText(QStringView text)
{
    QString out = text.toString();
    if (!text.contains(u'\b'))
        return out;
    for (QChar& c : out) {
        switch (c.unicode()) {
        case u'\t':
            c = QChar(u'\r');
            break;
        case u'\b':
            c = QChar(u'\n');
            break;
        case 1:
            c = QChar(0);
            break;
        default:
            break;
        }
    }
    return out;
}

// Reads a whole number from the start of text as the format's readers always
// have: blanks skipped, an optional sign, digits up to the first other
// character; no digits gives 0. Values beyond int are held at its limits.
int readNumber(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    qint64 value = 0;
    constexpr qint64 kLimit = std::numeric_limits<int>::max();
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i].unicode() - u'0');
        if (value > kLimit)
            value = kLimit;
    }
    return int(negative ? -value : value);
}

// The commas of a line stand within its first few characters; a plain loop
// finds them sooner than a call into the vectorised search.
qsizetype findComma(QStringView line, qsizetype from)
{
    for (qsizetype i = from; i < line.size(); ++i) {
        if (line[i] == u',')
            return i;
    }
    return -1;
}

[[noreturn]] void refuse(const QString& path)
{
    throw FileError(QStringLiteral("File contains no data or corrupt file ") + path);
}

// Rows of one group share one copy of the group's text.
class GroupTexts
{
public:
    QString get(QStringView text)
    {
        if (text.isEmpty())
            return {};
        // Files keep the rows of a group together more often than not.
        if (text == m_last)
            return m_last;
        const std::u16string_view key(text.utf16(), size_t(text.size()));
        if (const auto found = m_texts.find(key); found != m_texts.end()) {
            m_last = found->second;
            return m_last;
        }
        QString copy = text.toString();
        m_texts.emplace(std::u16string_view(QStringView(copy).utf16(), size_t(copy.size())), copy);
        m_last = copy;
        return copy;
    }

private:
    std::unordered_map<std::u16string_view, QString> m_texts;
    QString m_last;
};

} // namespace

void WriteGridFile(QIODevice& out, const Grid& grid, const QList<int>& widths)
{
    const int columns = grid.ColumnCount();
    const int rows = grid.RowCount();
    QString text;
    text.reserve(qsizetype(rows) * 64 + 64);
    appendNumber(text, columns);
    text += u',';
    appendNumber(text, rows);
    text += QStringLiteral("\r\n");
    for (int col = 0; col < columns; ++col) {
        text += QStringLiteral("cw ");
        appendNumber(text, col);
        text += u',';
        appendNumber(text, col < widths.size() ? qMax(0, widths[col]) : 0);
        text += QStringLiteral("\r\n");
    }
    for (int row = 1; row < rows; ++row) {
        for (int col = 0; col < columns; ++col) {
            const QString cell = grid.Cells(col, row);
            if (cell.isEmpty())
                continue;
            appendNumber(text, col);
            text += u',';
            appendNumber(text, row);
            text += u',';
            appendCellText(text, cell);
            text += QStringLiteral("\r\n");
        }
    }
    out.write("\xFF\xFE", 2);
    if (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
        out.write(reinterpret_cast<const char*>(text.constData()), text.size() * 2);
    } else {
        QStringEncoder encoder(QStringConverter::Utf16LE);
        out.write(encoder.encode(text));
    }
}

QByteArray GridFileBytes(const Grid& grid, const QList<int>& widths)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    WriteGridFile(buffer, grid, widths);
    return bytes;
}

void WriteGridFile(const QString& path, const Grid& grid, const QList<int>& widths)
{
    WriteFileAtomically(path, [&](QIODevice& out) { WriteGridFile(out, grid, widths); });
}

GridFileContent ParseGridFile(const QByteArray& bytes, const QString& path)
{
    // The usual file, UTF-16LE on a little-endian machine, is read where it
    // lies: copying 10 MB costs more than reading it.
    QString decodedText;
    QStringView text;
    if (QSysInfo::ByteOrder == QSysInfo::LittleEndian && bytes.startsWith("\xFF\xFE") &&
        bytes.size() % 2 == 0) {
        text = QStringView(reinterpret_cast<const char16_t*>(bytes.constData() + 2),
                           (bytes.size() - 2) / 2);
    } else {
        bool decoded = false;
        decodedText = DecodeFileText(bytes, &decoded);
        if (!decoded)
            refuse(path);
        text = decodedText;
    }

    GridFileContent content;
    GroupTexts groups;
    bool first = true;
    ForEachLine(text, [&](QStringView line) {
        if (first) {
            first = false;
            const qsizetype comma = line.indexOf(u',');
            content.columnCount = readNumber(line.left(comma < 0 ? 0 : comma));
            content.rowCount = comma < 0 ? 0 : readNumber(line.sliced(comma + 1));
            // A row without text costs the file nothing, so a table of empty
            // rows is written short: any file may claim a moderate number of
            // rows. Beyond that every row must cost the file a character, so
            // that memory follows the file's size, not what it claims.
            if (content.columnCount < kKeptColumns || content.rowCount <= 0 ||
                content.columnCount > qMax(text.size(), qsizetype(kKeptColumns)) ||
                content.rowCount - 1 > qMax(text.size(), kRowsAnyFileMayClaim))
                refuse(path);
            content.widths = QList<int>(kKeptColumns, -1);
            content.rows.resize(content.rowCount - 1);
            return;
        }
        const qsizetype comma = findComma(line, 0);
        if (comma < 0)
            refuse(path);
        if (line.size() >= 2 && line[0] == u'c' && line[1] == u'w') {
            const qsizetype from = qMin<qsizetype>(3, comma);
            const int col = readNumber(line.sliced(from, comma - from));
            const int width = readNumber(line.sliced(comma + 1).left(kMaxWidthText));
            if (col >= 0 && col < kKeptColumns && col < content.columnCount)
                content.widths[col] = width;
            return;
        }
        const qsizetype comma2 = findComma(line, comma + 1);
        if (comma2 < 0)
            refuse(path);
        const int col = readNumber(line.left(comma));
        const int row = readNumber(line.sliced(comma + 1, comma2 - comma - 1));
        // Row 0 is the header, whose texts are the table's own.
        if (col < 0 || col >= kKeptColumns || col >= content.columnCount || row < 1 ||
            row >= content.rowCount)
            return;
        const QStringView cell = line.sliced(comma2 + 1);
        SavedSearch& target = content.rows[row - 1];
        if (col == 0 && cell.contains(u'\b'))
            target.group = groups.get(unescapeCellText(cell));
        else if (col == 0)
            target.group = groups.get(cell);
        else
            target.phrase = unescapeCellText(cell);
    });
    if (first)
        refuse(path);
    return content;
}

GridFileContent ReadGridFile(const QString& path)
{
    return ParseGridFile(ReadWholeFile(path), path);
}
