// Feeds the grid file reader any bytes: it must refuse or read them without
// crashing or allocating by the counts a file claims, and whatever it reads
// must survive a write and a second read unchanged. The table's own reader,
// in one piece or two halves, must read the same or refuse the same.

#include "common/fileerror.h"
#include "saved/files/contentreader.h"
#include "saved/files/gridfile.h"
#include "saved/model/savedtable.h"
#include "saved/model/savedtablegrid.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString path = QStringLiteral("fuzz.tvns");
    GridFileContent first;
    QString refusal;
    try {
        first = parseGridFile(bytes, path);
    } catch (const FileError& error) {
        refusal = error.message();
    }
    SavedTable expected;
    if (refusal.isEmpty())
        expected.setRows(first.rows, first.widths);
    for (const qsizetype splitFrom : {qsizetype(0), kSplitReadFrom}) {
        SavedTable table;
        try {
            table.adopt(parseSavedContent(bytes, path, {}, splitFrom));
        } catch (const FileError& error) {
            if (error.message() != refusal)
                std::abort();
            continue;
        }
        if (!refusal.isEmpty() || table.totalRows() != expected.totalRows() ||
            table.columnWidths() != expected.columnWidths())
            std::abort();
        for (int i = 0; i < table.totalRows(); ++i) {
            for (int col = 0; col < 2; ++col) {
                if (table.storedText(col, i) != expected.storedText(col, i))
                    std::abort();
            }
            if (!table.hasPhrase(expected.storedText(1, i)))
                std::abort();
        }
    }
    if (!refusal.isEmpty())
        return 0;
    // Only rows that hold text, and never more than the file claims.
    if (first.rows.size() > first.rowCount - 1)
        std::abort();
    for (const SavedSearch& row : std::as_const(first.rows)) {
        if (row.group.isEmpty() && row.phrase.isEmpty())
            std::abort();
    }

    SavedTable table;
    table.setRows(first.rows, {});
    const GridFileContent second = parseGridFile(
        gridFileBytes(SavedTableGrid(table), table.columnWidths()), QStringLiteral("again.tvns"));
    if (second.rows != first.rows && !first.rows.isEmpty()) {
        // setRows may stand one empty placeholder row in for no rows at all;
        // any other difference is a fault.
        std::abort();
    }
    return 0;
}
