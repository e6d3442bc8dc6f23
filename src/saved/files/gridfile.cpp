#include "saved/files/gridfile.h"

#include "common/atomicfile.h"
#include "common/grid.h"
#include "common/simd.h"

#include <QBuffer>
#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <limits>
#include <memory>

namespace {

constexpr qsizetype kRowsAnyFileMayClaim = 200000;

// True when the text holds CR, LF or BS: a text with none of them is written
// as it stands.
bool needsEscape(QStringView text)
{
    return FindAnyOf3(text.utf16(), 0, text.size(), u'\r', u'\n', u'\b') < text.size();
}

// The classic escape (CR as TAB, LF as BS, NUL as code 1) is marked only by
// the BS an LF leaves, and cannot tell a TAB, BS or code 1 of the text from
// an escaped one. Texts it would change are written in a marked form instead:
// the marker below, then every special unit as code 2 and a letter. Readers
// that know only the classic escape see a BS and turn the text into one with
// line breaks, which is what they made of such texts anyway.
constexpr char16_t kMarkLead = 2;
const QStringView kMarker = u"\x02\b";

bool classicEscapeRoundTrips(QStringView text)
{
    if (!text.contains(u'\n') || text.startsWith(u"\x02\n"))
        return false;
    for (QChar c : text) {
        if (c == u'\t' || c == u'\b' || c.unicode() == 1)
            return false;
    }
    return true;
}

char16_t markedLetter(char16_t unit)
{
    switch (unit) {
    case u'\r':
        return u'r';
    case u'\n':
        return u'n';
    case u'\b':
        return u'b';
    case u'\t':
        return u't';
    case 0:
        return u'0';
    case 1:
        return u'a';
    case kMarkLead:
        return kMarkLead;
    default:
        return 0;
    }
}

char16_t unitOfMarkedLetter(char16_t letter)
{
    for (char16_t unit : {u'\r', u'\n', u'\b', u'\t', char16_t(0), char16_t(1), kMarkLead}) {
        if (markedLetter(unit) == letter)
            return unit;
    }
    return 0xFFFF;
}

} // namespace

GridFileEncoder::GridFileEncoder(QIODevice& out, Mark mark)
    : m_out(out), m_buffer(std::make_unique<char16_t[]>(size_t(kSize)))
{
    if (mark == Mark::ByteOrder)
        m_out.write("\xFF\xFE", 2);
}

GridFileEncoder::~GridFileEncoder()
{
    flush();
}

void GridFileEncoder::flush()
{
    if (m_used == 0)
        return;
    char16_t* const units = m_buffer.get();
    if constexpr (QSysInfo::ByteOrder != QSysInfo::LittleEndian) {
        for (qsizetype i = 0; i < m_used; ++i)
            units[i] = qToLittleEndian(units[i]);
    }
    m_out.write(reinterpret_cast<const char*>(units), m_used * 2);
    m_used = 0;
}

void GridFileEncoder::append(char16_t unit)
{
    if (m_used == kSize)
        flush();
    m_buffer[m_used++] = unit;
}

void GridFileEncoder::append(QStringView text)
{
    const char16_t* p = text.utf16();
    qsizetype left = text.size();
    while (left > 0) {
        if (m_used == kSize)
            flush();
        const qsizetype n = qMin(left, kSize - m_used);
        std::copy_n(p, n, m_buffer.get() + m_used);
        m_used += n;
        p += n;
        left -= n;
    }
}

char16_t* GridFileEncoder::space(qsizetype units)
{
    if (kSize - m_used < units)
        flush();
    return m_buffer.get() + m_used;
}

void GridFileEncoder::appendNumber(qint64 value)
{
    char16_t digits[24];
    int first = 24;
    do {
        digits[--first] = char16_t(u'0' + value % 10);
        value /= 10;
    } while (value > 0);
    append(QStringView(digits + first, 24 - first));
}

void GridFileEncoder::head(int columns, int rows, const QList<int>& widths)
{
    appendNumber(columns);
    append(u',');
    appendNumber(rows);
    append(u"\r\n");
    for (int col = 0; col < columns; ++col) {
        append(u"cw ");
        appendNumber(col);
        append(u',');
        appendNumber(col < widths.size() ? qMax(0, widths[col]) : 0);
        append(u"\r\n");
    }
}

void GridFileEncoder::setRow(int row)
{
    // Cells come row by row: the next row's digits are the last one's plus
    // one, carried in place.
    if (row == m_row)
        return;
    if (row == m_row + 1 && m_row >= 0) {
        int at = m_rowDigits - 1;
        while (at >= 0 && m_rowText[at] == u'9')
            m_rowText[at--] = u'0';
        if (at >= 0) {
            ++m_rowText[at];
        } else {
            std::copy_backward(m_rowText, m_rowText + m_rowDigits, m_rowText + m_rowDigits + 1);
            m_rowText[0] = u'1';
            ++m_rowDigits;
        }
    } else {
        char16_t digits[12];
        int first = 12;
        qint64 value = row;
        do {
            digits[--first] = char16_t(u'0' + value % 10);
            value /= 10;
        } while (value > 0);
        m_rowDigits = 12 - first;
        std::copy_n(digits + first, m_rowDigits, m_rowText);
    }
    m_row = row;
}

void GridFileEncoder::cell(int col, int row, QStringView text)
{
    if (row < 0 || col < 0 || col > 9) {
        appendNumber(col);
        append(u',');
        appendNumber(row);
        append(u',');
        appendCellText(text);
        append(u"\r\n");
        return;
    }
    setRow(row);
    // The usual line in one piece: its place, the text as it stands and the
    // line end.
    const qsizetype length = 3 + m_rowDigits + text.size() + 2;
    if (length <= kSize && !needsEscape(text)) {
        char16_t* to = space(length);
        *to++ = char16_t(u'0' + col);
        *to++ = u',';
        to = std::copy_n(m_rowText, m_rowDigits, to);
        *to++ = u',';
        to = std::copy_n(text.utf16(), text.size(), to);
        *to++ = u'\r';
        *to++ = u'\n';
        m_used += length;
        return;
    }
    append(char16_t(u'0' + col));
    append(u',');
    append(QStringView(m_rowText, m_rowDigits));
    append(u',');
    appendCellText(text);
    append(u"\r\n");
}

// A text holding a line break would end its line early; the grid format
// stores such a text with CR as TAB, LF as BS and NUL as code 1, or in the
// marked form where that would not give the text back.
void GridFileEncoder::appendCellText(QStringView text)
{
    if (!needsEscape(text)) {
        append(text);
        return;
    }
    if (!classicEscapeRoundTrips(text)) {
        append(kMarker);
        for (QChar unit : text) {
            const char16_t letter = markedLetter(unit.unicode());
            if (letter != 0)
                append(kMarkLead);
            append(letter != 0 ? letter : unit.unicode());
        }
        return;
    }
    for (QChar unit : text) {
        const char16_t c = unit.unicode();
        switch (c) {
        case u'\r':
            append(u'\t');
            break;
        case u'\n':
            append(u'\b');
            break;
        case 0:
            append(char16_t(1));
            break;
        default:
            append(c);
        }
    }
}

QString unescapeGridCell(QStringView text)
{
    if (text.startsWith(kMarker)) {
        QString out;
        out.reserve(text.size() - kMarker.size());
        for (qsizetype i = kMarker.size(); i < text.size(); ++i) {
            const char16_t unit = text[i].unicode();
            const char16_t decoded = unit == kMarkLead && i + 1 < text.size()
                                         ? unitOfMarkedLetter(text[i + 1].unicode())
                                         : 0xFFFF;
            if (decoded != 0xFFFF) {
                out += QChar(decoded);
                ++i;
            } else {
                out += QChar(unit);
            }
        }
        return out;
    }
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

int readGridNumber(QStringView text)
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

bool readGridFileHeader(QStringView line, qsizetype textSize, int* columnCount, int* rowCount)
{
    const qsizetype comma = line.indexOf(u',');
    *columnCount = readGridNumber(line.left(comma < 0 ? 0 : comma));
    *rowCount = comma < 0 ? 0 : readGridNumber(line.sliced(comma + 1));
    // A row without text costs the file nothing, so a table of empty rows is
    // written short: any file may claim a moderate number of rows. Beyond
    // that every row must cost the file a character, so that memory follows
    // the file's size, not what it claims.
    return *columnCount >= kGridKeptColumns && *rowCount > 0 &&
           *columnCount <= qMax(textSize, qsizetype(kGridKeptColumns)) &&
           *rowCount - 1 <= qMax(textSize, kRowsAnyFileMayClaim);
}

void writeGridFile(QIODevice& out, const Grid& grid, const QList<int>& widths)
{
    const int columns = grid.ColumnCount();
    const int rows = grid.RowCount();
    GridFileEncoder encoder(out);
    encoder.head(columns, rows, widths);
    for (int row = 1; row < rows; ++row) {
        for (int col = 0; col < columns; ++col) {
            const QString cell = grid.Cells(col, row);
            if (!cell.isEmpty())
                encoder.cell(col, row, cell);
        }
    }
}

QByteArray gridFileBytes(const Grid& grid, const QList<int>& widths)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    writeGridFile(buffer, grid, widths);
    return bytes;
}

void writeGridFile(const QString& path, const Grid& grid, const QList<int>& widths,
                   FileAccess access)
{
    writeFileAtomically(
        path, [&](QIODevice& out) { writeGridFile(out, grid, widths); }, access);
}
