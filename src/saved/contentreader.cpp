#include "saved/contentreader.h"

#include "common/filetext.h"
#include "common/textblocks.h"
#include "saved/gridfile.h"
#include "saved/splitwork.h"
#include "saved/workprogress.h"

#include <exception>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

constexpr int kLinesBetweenStopChecks = 8192;

struct LineEnd
{
    qsizetype end = 0;    // where the line's text ends
    qsizetype next = 0;   // where the next line starts
    bool escaped = false; // the line holds BS: a cell text to unescape
    bool usual = true;    // ended by CR LF or LF, as the writer leaves it
};

// The end of the line that starts at from, in one pass over its units.
LineEnd findLineEnd(const char16_t* text, qsizetype from, qsizetype size)
{
    LineEnd line;
    qsizetype i = from;
    for (;;) {
#ifdef __SSE2__
        const __m128i cr = _mm_set1_epi16(u'\r');
        const __m128i lf = _mm_set1_epi16(u'\n');
        const __m128i bs = _mm_set1_epi16(u'\b');
        for (; size - i >= 8; i += 8) {
            const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
            const __m128i hits =
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(units, cr), _mm_cmpeq_epi16(units, lf)),
                             _mm_cmpeq_epi16(units, bs));
            if (const int mask = _mm_movemask_epi8(hits)) {
                i += __builtin_ctz(unsigned(mask)) / 2;
                break;
            }
        }
#endif
        while (i < size && text[i] != u'\r' && text[i] != u'\n' && text[i] != u'\b')
            ++i;
        if (i >= size) {
            line.end = line.next = size;
            return line;
        }
        if (text[i] == u'\b') {
            line.escaped = true;
            ++i;
            continue;
        }
        line.end = i;
        if (text[i] == u'\n') {
            line.next = i + 1;
        } else if (i + 1 < size && text[i + 1] == u'\n') {
            line.next = i + 2;
        } else {
            // A lone CR ends a line of its own: not the writer's file.
            line.next = i + 1;
            line.usual = false;
        }
        return line;
    }
}

// The row number of a cell line, or -1 when the line is of another kind.
int rowOfLine(QStringView line)
{
    const qsizetype comma = line.indexOf(u',');
    if (comma < 0 || (line.size() >= 2 && line[0] == u'c' && line[1] == u'w'))
        return -1;
    const qsizetype comma2 = line.indexOf(u',', comma + 1);
    if (comma2 < 0)
        return -1;
    return ReadGridNumber(line.sliced(comma + 1, comma2 - comma - 1));
}

qsizetype findComma(QStringView line, qsizetype from)
{
    for (qsizetype i = from; i < line.size(); ++i) {
        if (line[i] == u',')
            return i;
    }
    return -1;
}

// One stretch of the file's lines read into a part of the content.
struct PartReader
{
    QStringView text;
    qsizetype from = 0;
    qsizetype to = 0;
    int columnCount = 0;
    int rowCount = 0;
    std::stop_token stop;

    SavedTable::Content::Part part;
    TextBlocks phrases; // the part's phrase texts, side by side
    int widths[kGridKeptColumns] = {-1, -1};
    int firstRow = -1; // of the rows kept, -1 for none
    int lastRow = -1;
    // False when the stretch holds what only ReadGridFile reads right: rows
    // out of order, a lone CR, a line of neither form.
    bool read = false;
    std::exception_ptr error;

    void run()
    {
        try {
            read = readLines();
        } catch (...) {
            error = std::current_exception();
        }
    }

    bool readLines()
    {
        const char16_t* units = text.utf16();
        int row = -1; // the row being gathered
        QStringView group;
        QString unescapedGroup;
        QString phrase;
        const auto finishRow = [&] {
            if (row >= 0 && (!group.isEmpty() || !phrase.isEmpty()))
                part.append(group, std::move(phrase));
            phrase = QString();
            group = {};
        };
        int lines = 0;
        for (qsizetype at = from; at < to;) {
            if (++lines == kLinesBetweenStopChecks) {
                lines = 0;
                if (stop.stop_requested())
                    throw ReadStopped();
                // The half read on the window's worker speaks for both.
                ReportProgress(at - from, to - from);
            }
            const LineEnd end = findLineEnd(units, at, to);
            if (!end.usual)
                return false;
            const QStringView line = text.sliced(at, end.end - at);
            at = end.next;
            const qsizetype comma = findComma(line, 0);
            if (comma < 0)
                return false;
            if (line.size() >= 2 && line[0] == u'c' && line[1] == u'w') {
                const qsizetype start = qMin<qsizetype>(3, comma);
                const int col = ReadGridNumber(line.sliced(start, comma - start));
                const int width = ReadGridNumber(line.sliced(comma + 1).left(kGridMaxWidthText));
                if (col >= 0 && col < kGridKeptColumns && col < columnCount)
                    widths[col] = width;
                continue;
            }
            const qsizetype comma2 = findComma(line, comma + 1);
            if (comma2 < 0)
                return false;
            const int col = ReadGridNumber(line.left(comma));
            const int cellRow = ReadGridNumber(line.sliced(comma + 1, comma2 - comma - 1));
            // Row 0 is the header, whose texts are the table's own.
            if (col < 0 || col >= kGridKeptColumns || col >= columnCount || cellRow < 1 ||
                cellRow >= rowCount)
                continue;
            if (cellRow != row) {
                if (cellRow < row)
                    return false;
                finishRow();
                row = cellRow;
                if (firstRow < 0)
                    firstRow = row;
                lastRow = row;
            }
            const QStringView cell = line.sliced(comma2 + 1);
            if (col == 0 && end.escaped) {
                unescapedGroup = UnescapeGridCell(cell);
                group = unescapedGroup;
            } else if (col == 0) {
                group = cell;
            } else {
                phrase = end.escaped ? phrases.make(UnescapeGridCell(cell)) : phrases.make(cell);
            }
        }
        finishRow();
        return true;
    }
};

// Where a second thread may start: the first line after the middle whose row
// differs from the line's before it, so that no row is cut in two; 0 when no
// such line is found soon.
qsizetype splitPoint(QStringView text, qsizetype from, qsizetype to)
{
    const char16_t* units = text.utf16();
    qsizetype at = findLineEnd(units, from + (to - from) / 2, to).next;
    int before = -1;
    for (int tries = 0; tries < 64 && at < to; ++tries) {
        const LineEnd end = findLineEnd(units, at, to);
        if (!end.usual)
            return 0;
        const int row = rowOfLine(text.sliced(at, end.end - at));
        if (row < 0)
            return 0;
        if (before >= 0 && row != before)
            return at;
        before = row;
        at = end.next;
    }
    return 0;
}

SavedTable::Content readAnyFile(const QByteArray& bytes, const QString& path)
{
    const GridFileContent content = ParseGridFile(bytes, path);
    return SavedTable::Content(content.rows, content.widths);
}

} // namespace

SavedTable::Content ParseSavedContent(const QByteArray& bytes, const QString& path,
                                      std::stop_token stop, qsizetype splitFrom)
{
    // The writer's file is UTF-16LE after FF FE, read where it lies.
    if (QSysInfo::ByteOrder != QSysInfo::LittleEndian || !bytes.startsWith("\xFF\xFE") ||
        bytes.size() % 2 != 0)
        return readAnyFile(bytes, path);
    const QStringView text(reinterpret_cast<const char16_t*>(bytes.constData() + 2),
                           (bytes.size() - 2) / 2);
    if (text.isEmpty())
        return readAnyFile(bytes, path);
    const LineEnd first = findLineEnd(text.utf16(), 0, text.size());
    int columnCount = 0;
    int rowCount = 0;
    if (!first.usual ||
        !ReadGridFileHeader(text.first(first.end), text.size(), &columnCount, &rowCount))
        return readAnyFile(bytes, path);

    const auto reader = [&](qsizetype from, qsizetype to) {
        PartReader part;
        part.text = text;
        part.from = from;
        part.to = to;
        part.columnCount = columnCount;
        part.rowCount = rowCount;
        part.stop = stop;
        return part;
    };
    const auto contentOf = [](std::vector<PartReader>& readers) {
        QList<int> widths(kGridKeptColumns, -1);
        std::vector<SavedTable::Content::Part> parts;
        for (PartReader& reader : readers) {
            for (int col = 0; col < kGridKeptColumns; ++col) {
                if (reader.widths[col] != -1)
                    widths[col] = reader.widths[col];
            }
            parts.push_back(std::move(reader.part));
        }
        return SavedTable::Content::join(std::move(parts), widths);
    };
    // Reading the lines is most of the work; joining the parts the rest.
    const auto read = [](const auto& run) {
        const ProgressStage reading(0, 850);
        run();
    };
    const auto joinedContent = [&contentOf](std::vector<PartReader>& readers) {
        const ProgressStage joining(850, 1000);
        SavedTable::Content content = contentOf(readers);
        ReportProgress(1, 1);
        return content;
    };

    const qsizetype body = first.next;
    const qsizetype split =
        text.size() - body >= splitFrom ? splitPoint(text, body, text.size()) : 0;
    if (split > 0) {
        std::vector<PartReader> readers;
        readers.push_back(reader(body, split));
        readers.push_back(reader(split, text.size()));
        read([&readers] {
            sideBySide([&readers] { readers[1].run(); }, [&readers] { readers[0].run(); });
        });
        for (const PartReader& part : readers) {
            if (part.error)
                std::rethrow_exception(part.error);
        }
        // A row cut in two, or rows out of order across the halves, are read
        // by one reader.
        const bool joined = readers[0].read && readers[1].read &&
                            (readers[0].lastRow < 0 || readers[1].firstRow < 0 ||
                             readers[0].lastRow < readers[1].firstRow);
        if (joined)
            return joinedContent(readers);
    }
    std::vector<PartReader> readers;
    readers.push_back(reader(body, text.size()));
    read([&readers] { readers[0].run(); });
    if (readers[0].error)
        std::rethrow_exception(readers[0].error);
    if (readers[0].read)
        return joinedContent(readers);
    return readAnyFile(bytes, path);
}

SavedTable::Content ReadSavedContent(const QString& path, std::stop_token stop)
{
    QByteArray bytes;
    {
        const ProgressStage loading(0, 100);
        bytes = ReadWholeFile(path);
        ReportProgress(1, 1);
    }
    const ProgressStage parsing(100, 1000);
    return ParseSavedContent(bytes, path, stop);
}
