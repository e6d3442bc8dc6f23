#pragma once

#include "common/atomicfile.h"
#include "saved/savedsearch.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

class Grid;
class QIODevice;

// The grid file: the whole saved-search table as UTF-16LE text after the bytes
// FF FE, every line ended by CR LF:
//
//   columns "," rows          the row count includes the header row
//   "cw " column "," width    one line per column
//   column "," row "," text   one line per non-empty cell, row by row
//
// The header row is not stored. A text holding a line break is stored with CR
// as TAB, LF as BS and NUL as code 1 so that it stays on its line.

// What a grid file holds. Only the first two columns are kept: the table has
// no others.
struct GridFileContent
{
    int columnCount = 0;
    int rowCount = 0;        // claimed, header row included
    QList<int> widths;       // of columns 0 and 1; -1 where the file gives none
    QList<SavedSearch> rows; // the rows that hold text, in row order
};

// The columns a reader keeps, and the longest width text it reads.
constexpr int kGridKeptColumns = 2;
constexpr qsizetype kGridMaxWidthText = 255;

// Rules of the format shared by its readers. A whole number from the start of
// text as the format's readers always have read it: blanks skipped, an
// optional sign, digits up to the first other character; no digits gives 0;
// values beyond int are held at its limits.
int readGridNumber(QStringView text);
// Reads the first line of a text of textSize characters; false when its
// counts make the file one to refuse.
bool readGridFileHeader(QStringView line, qsizetype textSize, int* columnCount, int* rowCount);
// A cell's text as stored, with the escapes of line breaks undone.
QString unescapeGridCell(QStringView text);

// Writes rows 1 and up of grid, with one width line per column.
void writeGridFile(QIODevice& out, const Grid& grid, const QList<int>& widths);
QByteArray gridFileBytes(const Grid& grid, const QList<int>& widths);

// The one encoder of the format, for every writer: the file's text gathered
// in a buffer of its own that goes out whenever it fills, so that a large
// table is never copied whole into memory before it is written, and the file
// is UTF-16LE whatever the machine's byte order. Writes FF FE at once
// (unless told not to, for lines kept to be written after a file's head);
// the rest by the end of its life.
class GridFileEncoder
{
public:
    enum class Mark
    {
        ByteOrder,
        None
    };
    explicit GridFileEncoder(QIODevice& out, Mark mark = Mark::ByteOrder);
    GridFileEncoder(const GridFileEncoder&) = delete;
    GridFileEncoder& operator=(const GridFileEncoder&) = delete;
    ~GridFileEncoder();

    // The counts and one width line per column.
    void head(int columns, int rows, const QList<int>& widths);
    // The line of one non-empty cell.
    void cell(int col, int row, QStringView text);
    void flush();

private:
    static constexpr qsizetype kSize = 32768;

    void append(char16_t unit);
    void append(QStringView text);
    void appendNumber(qint64 value);
    void appendCellText(QStringView text);
    char16_t* space(qsizetype units);
    void setRow(int row);

    QIODevice& m_out;
    std::unique_ptr<char16_t[]> m_buffer; // on the heap: too large for a thread's stack
    qsizetype m_used = 0;
    int m_row = -1; // whose digits m_rowText holds
    char16_t m_rowText[12] = {};
    int m_rowDigits = 0;
};

// Writes the file atomically. Throws FileError when it cannot.
void writeGridFile(const QString& path, const Grid& grid, const QList<int>& widths,
                   FileAccess access = FileAccess::Usual);

// Reads a grid file. Throws FileError "File contains no data or corrupt file "
// + path for a file it refuses: no columns or rows, fewer than two columns,
// more rows or columns than the file could describe, a line of neither form or
// bytes that do not decode. Memory used never depends on the counts the file
// claims, only on its size. The lines are read by the same reader as
// readSavedContent's, into a list of rows so that any order of them is read.
GridFileContent parseGridFile(const QByteArray& bytes, const QString& path);

// The same for a file on disk; throws FileError "Cannot open file" when it
// cannot be read.
GridFileContent readGridFile(const QString& path);
