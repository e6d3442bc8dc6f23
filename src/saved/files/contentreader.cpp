#include "saved/files/contentreader.h"

#include "common/filetext.h"
#include "common/simd.h"
#include "saved/files/gridfile.h"
#include "saved/work/splitwork.h"
#include "saved/work/workprogress.h"

#include "common/fileerror.h"

#include <QFile>
#include <QHash>

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kLinesBetweenStopChecks = 8192;
constexpr qsizetype kSplitLook = 8192;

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
        i = FindAnyOf3(text, i, size, u'\r', u'\n', u'\b');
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
    return readGridNumber(line.sliced(comma + 1, comma2 - comma - 1));
}

qsizetype findComma(QStringView line, qsizetype from)
{
    for (qsizetype i = from; i < line.size(); ++i) {
        if (line[i] == u',')
            return i;
    }
    return -1;
}

// The text a reader looks at, a range at a time. Where the bytes lie in
// memory, any range of them; where they lie in the file, the range read
// into a buffer that this window uses again: a big file then costs no fresh
// memory for its bytes, which on some machines costs as much as reading it.
class TextWindow
{
public:
    explicit TextWindow(QStringView text) : m_text(text) {}
    TextWindow(QFile* file, qsizetype windowSize) : m_file(file), m_windowSize(windowSize) {}

    // Units from up to to: all of them in memory; from the file as many as
    // the buffer holds, and at least least (the buffer grows for them). Fewer
    // when the file has become shorter. The view holds until the next call.
    QStringView view(qsizetype from, qsizetype to, qsizetype least = 0)
    {
        if (!m_file)
            return m_text.sliced(from, to - from);
        const qsizetype wanted = std::min(to - from, std::max(m_windowSize, least));
        if (wanted > m_capacity) {
            m_units.reset(new char16_t[size_t(wanted)]);
            m_capacity = wanted;
        }
        // The units follow the two bytes of the byte-order mark.
        const qint64 done = ReadFileAt(*m_file, reinterpret_cast<char*>(m_units.get()),
                                       qint64(wanted) * 2, 2 + 2 * qint64(from));
        return QStringView(m_units.get(), qsizetype(done / 2));
    }

private:
    QStringView m_text;
    QFile* m_file = nullptr;
    qsizetype m_windowSize = 0;
    std::unique_ptr<char16_t[]> m_units;
    qsizetype m_capacity = 0;
};

// The body of a grid file, the lines after its first, read from from up to
// to through window into sink, by the format's one set of rules: a width
// line goes to sink.width(col, width), a cell of a kept place to
// sink.cell(col, row, text, escaped), escaped when its line holds BS and the
// text must be unescaped. A line of neither form, a cell the sink will not
// take (cell() returning false) and, for a sink that wants only the writer's
// lines (Sink::kLoneCrIsIrregular), a lone CR make it return false.
// sink.checkpoint(at) is called every few thousand lines, and
// sink.windowMoves() before the text of earlier lines goes away.
template <typename Sink>
bool readGridLines(TextWindow& window, qsizetype from, qsizetype to, int columnCount, int rowCount,
                   Sink& sink)
{
    qsizetype base = from; // where the window's text starts
    QStringView text = window.view(from, to);
    // The first line asks too: a part may hold fewer lines than that.
    int lines = kLinesBetweenStopChecks - 1;
    for (qsizetype at = from; at < to;) {
        if (++lines == kLinesBetweenStopChecks) {
            lines = 0;
            sink.checkpoint(at);
        }
        const LineEnd end = findLineEnd(text.utf16(), at - base, text.size());
        if (end.next == text.size() && base + text.size() < to) {
            // The line runs on past the window, or may end in CR LF cut
            // between two windows: read on from its start, in twice the
            // buffer if it filled this one.
            sink.windowMoves();
            const qsizetype rest = base + text.size() - at;
            text = window.view(at, to, 2 * rest);
            base = at;
            if (text.size() <= rest)
                to = at + text.size(); // the file has become shorter
            continue;
        }
        if (!end.usual && Sink::kLoneCrIsIrregular)
            return false;
        const QStringView line = text.sliced(at - base, end.end - (at - base));
        at = base + end.next;
        const qsizetype comma = findComma(line, 0);
        if (comma < 0)
            return false;
        if (line.size() >= 2 && line[0] == u'c' && line[1] == u'w') {
            const qsizetype start = qMin<qsizetype>(3, comma);
            const int col = readGridNumber(line.sliced(start, comma - start));
            const int width = readGridNumber(line.sliced(comma + 1).left(kGridMaxWidthText));
            if (col >= 0 && col < kGridKeptColumns && col < columnCount)
                sink.width(col, width);
            continue;
        }
        const qsizetype comma2 = findComma(line, comma + 1);
        if (comma2 < 0)
            return false;
        const int col = readGridNumber(line.left(comma));
        const int row = readGridNumber(line.sliced(comma + 1, comma2 - comma - 1));
        // Row 0 is the header, whose texts are the table's own.
        if (col < 0 || col >= kGridKeptColumns || col >= columnCount || row < 1 || row >= rowCount)
            continue;
        if (!sink.cell(col, row, line.sliced(comma2 + 1), end.escaped))
            return false;
    }
    return true;
}

// One range of the file's lines read into a part of the content, without a
// list of rows in between.
struct PartReader
{
    explicit PartReader(TextWindow lines) : window(std::move(lines)) {}

    static constexpr bool kLoneCrIsIrregular = true;

    TextWindow window;
    qsizetype from = 0;
    qsizetype to = 0;
    int columnCount = 0;
    int rowCount = 0;
    std::stop_token stop;

    SavedTable::Content::Part part;
    int widths[kGridKeptColumns] = {-1, -1};
    int firstRow = -1; // of the rows kept, -1 for none
    int lastRow = -1;
    // False when the range holds what only the reader of any grid file
    // reads right: rows out of order, a lone CR, a line of neither form.
    bool read = false;
    std::exception_ptr error;

    // The row being gathered.
    int row = -1;
    QStringView group;
    QString unescapedGroup;
    QStringView phrase;
    QString unescapedPhrase;

    void run()
    {
        try {
            // Each row takes two lines of a few characters at the least, and
            // a list grown step by step would touch fresh memory at every
            // step.
            part.reserve((to - from) / 16);
            read = readGridLines(window, from, to, columnCount, rowCount, *this);
            if (read)
                finishRow();
        } catch (...) {
            error = std::current_exception();
        }
    }

    void checkpoint(qsizetype at)
    {
        if (stop.stop_requested())
            throw ReadStopped();
        // The part read on the window's worker speaks for all.
        reportProgress(at - from, to - from);
    }

    // The row's cells must outlive the window.
    void windowMoves()
    {
        keepOwnCopy(group, unescapedGroup);
        keepOwnCopy(phrase, unescapedPhrase);
    }

    // A cell seen in the window becomes a view of a copy of its own.
    static void keepOwnCopy(QStringView& cell, QString& copy)
    {
        if (!cell.isEmpty() && cell.data() != copy.constData()) {
            copy = cell.toString();
            cell = copy;
        }
    }

    void width(int col, int width) { widths[col] = width; }

    bool cell(int col, int cellRow, QStringView cell, bool escaped)
    {
        if (cellRow != row) {
            if (cellRow < row)
                return false;
            finishRow();
            row = cellRow;
            if (firstRow < 0)
                firstRow = row;
            lastRow = row;
        }
        QStringView& into = col == 0 ? group : phrase;
        if (escaped) {
            QString& copy = col == 0 ? unescapedGroup : unescapedPhrase;
            copy = unescapeGridCell(cell);
            into = copy;
        } else {
            into = cell;
        }
        return true;
    }

    void finishRow()
    {
        if (row >= 0 && (!group.isEmpty() || !phrase.isEmpty()))
            part.append(group, phrase);
        phrase = {};
        group = {};
    }
};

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
        if (const auto found = m_texts.constFind(text); found != m_texts.cend()) {
            m_last = *found;
            return m_last;
        }
        QString copy = text.toString();
        m_texts.insert(QStringView(copy), copy);
        m_last = copy;
        return copy;
    }

private:
    // Qt's hash, with the process's random seed: no file can be made to collide.
    QHash<QStringView, QString> m_texts; // views of the texts they map to
    QString m_last;
};

// Any grid file's lines read into a list of rows by row number, for a file
// put together by hand as much as for the writer's.
struct RowList
{
    static constexpr bool kLoneCrIsIrregular = false;

    GroupTexts groups;
    int widths[kGridKeptColumns] = {-1, -1};
    // The rows that cell lines name, by row number; the writer writes them
    // in order, so a row is nearly always the last one or a new one at the
    // end.
    QList<std::pair<int, SavedSearch>> named;
    bool inOrder = true;

    void checkpoint(qsizetype) {}
    void windowMoves() {}
    void width(int col, int width) { widths[col] = width; }

    bool cell(int col, int row, QStringView cell, bool escaped)
    {
        if (named.isEmpty() || named.back().first != row) {
            inOrder = inOrder && (named.isEmpty() || named.back().first < row);
            named.append({row, SavedSearch()});
        }
        SavedSearch& target = named.back().second;
        if (col == 0 && escaped)
            target.group = groups.get(unescapeGridCell(cell));
        else if (col == 0)
            target.group = groups.get(cell);
        else
            target.phrase = escaped ? unescapeGridCell(cell) : cell.toString();
        return true;
    }

    // The rows that hold text, in row order.
    QList<SavedSearch> rows()
    {
        if (!inOrder) {
            // A file put together by hand: its cells merged into their rows,
            // the later cell of a place winning, as each would overwrite the
            // one before.
            std::stable_sort(named.begin(), named.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            qsizetype kept = 0;
            for (qsizetype i = 0; i < named.size(); ++i) {
                if (kept > 0 && named[kept - 1].first == named[i].first) {
                    SavedSearch& into = named[kept - 1].second;
                    if (!named[i].second.group.isEmpty())
                        into.group = named[i].second.group;
                    if (!named[i].second.phrase.isEmpty())
                        into.phrase = named[i].second.phrase;
                } else {
                    named[kept++] = std::move(named[i]);
                }
            }
            named.resize(kept);
        }
        QList<SavedSearch> rows;
        rows.reserve(named.size());
        for (auto& [row, search] : named) {
            // A row without text is nothing to keep: a file may claim any
            // number of them, and the table would then claim them again
            // when written.
            if (!search.group.isEmpty() || !search.phrase.isEmpty())
                rows.append(std::move(search));
        }
        return rows;
    }
};

// Where a second thread may start within text, a range from the middle of
// the lines: the first line after its first line end whose row differs from
// the line's before it, so that no row is cut in two; 0 when no such line is
// found soon.
qsizetype splitPoint(QStringView text)
{
    const char16_t* units = text.utf16();
    const qsizetype to = text.size();
    qsizetype at = findLineEnd(units, 0, to).next;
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
    const GridFileContent content = parseGridFile(bytes, path);
    return SavedTable::Content(content.rows, content.widths);
}

// Reads the writer's file, size units after the byte-order mark, through the
// windows newWindow() makes; any other form goes to the grid reader with the
// bytes wholeBytes() gives.
SavedTable::Content readUnits(const std::function<TextWindow()>& newWindow, qsizetype size,
                              const std::function<QByteArray()>& wholeBytes, const QString& path,
                              std::stop_token stop, qsizetype splitFrom)
{
    if (size == 0)
        return readAnyFile(wholeBytes(), path);
    TextWindow head = newWindow();
    QStringView start = head.view(0, size);
    LineEnd first = findLineEnd(start.utf16(), 0, start.size());
    while (first.next == start.size() && start.size() < size) {
        const qsizetype had = start.size();
        start = head.view(0, size, 2 * had);
        if (start.size() <= had)
            break; // the file has become shorter
        first = findLineEnd(start.utf16(), 0, start.size());
    }
    int columnCount = 0;
    int rowCount = 0;
    if (!first.usual || (first.next == start.size() && start.size() < size) ||
        !readGridFileHeader(start.first(first.end), size, &columnCount, &rowCount))
        return readAnyFile(wholeBytes(), path);
    const qsizetype body = first.next;

    const auto reader = [&](qsizetype from, qsizetype to) {
        PartReader part(newWindow());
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
        reportProgress(1, 1);
        return content;
    };

    // A long text is cut into a part a core, up to eight, each starting where
    // a row does.
    std::vector<qsizetype> splits{body};
    if (size - body >= splitFrom) {
        const int wanted = std::max(2, mostParts());
        for (int p = 1; p < wanted; ++p) {
            const qsizetype near = body + (size - body) * p / wanted;
            if (near <= splits.back())
                continue;
            // Enough lines to find a row's first, whatever the window's buffer.
            const qsizetype split = splitPoint(head.view(near, size, kSplitLook));
            if (split > 0 && near + split < size)
                splits.push_back(near + split);
        }
    }
    if (splits.size() > 1) {
        splits.push_back(size);
        std::vector<PartReader> readers;
        for (size_t p = 0; p + 1 < splits.size(); ++p)
            readers.push_back(reader(splits[p], splits[p + 1]));
        read([&readers] {
            splitWork(qsizetype(readers.size()), int(readers.size()),
                      [&readers](int p, qsizetype, qsizetype) { readers[size_t(p)].run(); });
        });
        for (const PartReader& part : readers) {
            if (part.error)
                std::rethrow_exception(part.error);
        }
        // A row cut in two, or rows out of order across the parts, are read
        // by one reader.
        bool joined = true;
        int lastRow = -1;
        for (const PartReader& part : readers) {
            joined = joined && part.read &&
                     (lastRow < 0 || part.firstRow < 0 || lastRow < part.firstRow);
            if (part.lastRow >= 0)
                lastRow = part.lastRow;
        }
        if (joined)
            return joinedContent(readers);
    }
    std::vector<PartReader> readers;
    readers.push_back(reader(body, size));
    read([&readers] { readers[0].run(); });
    if (readers[0].error)
        std::rethrow_exception(readers[0].error);
    if (readers[0].read)
        return joinedContent(readers);
    return readAnyFile(wholeBytes(), path);
}

// The writer's file is UTF-16LE after FF FE, read where it lies.
bool isWritersForm(const char* mark, qint64 size)
{
    return QSysInfo::ByteOrder == QSysInfo::LittleEndian && size >= 2 && size % 2 == 0 &&
           mark[0] == '\xFF' && mark[1] == '\xFE';
}

} // namespace

SavedTable::Content parseSavedContent(const QByteArray& bytes, const QString& path,
                                      std::stop_token stop, qsizetype splitFrom, bool* byGridReader)
{
    if (byGridReader)
        *byGridReader = false;
    const auto wholeBytes = [&bytes, byGridReader] {
        if (byGridReader)
            *byGridReader = true;
        return bytes;
    };
    if (!isWritersForm(bytes.constData(), bytes.size()))
        return readAnyFile(wholeBytes(), path);
    const QStringView text(reinterpret_cast<const char16_t*>(bytes.constData() + 2),
                           (bytes.size() - 2) / 2);
    return readUnits([text] { return TextWindow(text); }, text.size(), wholeBytes, path,
                     std::move(stop), splitFrom);
}

SavedTable::Content readSavedContent(const QString& path, std::stop_token stop, qsizetype splitFrom,
                                     qsizetype window, bool* byGridReader)
{
    const std::unique_ptr<QFile> file = openFileToRead(path);
    const qint64 size = file->size();
    char mark[2] = {};
    if (size < 2 || file->read(mark, 2) != 2 || !isWritersForm(mark, size))
        return parseSavedContent(readWholeFile(path), path, std::move(stop), splitFrom,
                                 byGridReader);
    if (byGridReader)
        *byGridReader = false;
    const auto wholeBytes = [&path, byGridReader] {
        if (byGridReader)
            *byGridReader = true;
        return readWholeFile(path);
    };
    QFile* const opened = file.get();
    return readUnits([opened, window] { return TextWindow(opened, window); }, (size - 2) / 2,
                     wholeBytes, path, std::move(stop), splitFrom);
}

GridFileContent parseGridFile(const QByteArray& bytes, const QString& path)
{
    // The usual file, UTF-16LE on a little-endian machine, is read where it
    // lies: copying 10 MB costs more than reading it.
    QString decodedText;
    QStringView text;
    if (isWritersForm(bytes.constData(), bytes.size())) {
        text = QStringView(reinterpret_cast<const char16_t*>(bytes.constData() + 2),
                           (bytes.size() - 2) / 2);
    } else {
        bool decoded = false;
        decodedText = decodeFileText(bytes, &decoded);
        if (!decoded)
            refuse(path);
        text = decodedText;
    }
    if (text.isEmpty())
        refuse(path);

    GridFileContent content;
    const LineEnd first = findLineEnd(text.utf16(), 0, text.size());
    if (!readGridFileHeader(text.first(first.end), text.size(), &content.columnCount,
                            &content.rowCount))
        refuse(path);
    TextWindow window(text);
    RowList rows;
    if (!readGridLines(window, first.next, text.size(), content.columnCount, content.rowCount,
                       rows))
        refuse(path);
    content.widths = QList<int>(std::begin(rows.widths), std::end(rows.widths));
    content.rows = rows.rows();
    return content;
}

GridFileContent readGridFile(const QString& path)
{
    return parseGridFile(readWholeFile(path), path);
}
