// Feeds the grid file reader any bytes: it must refuse or read them without
// crashing or allocating by the counts a file claims, and whatever it reads
// must survive a write and a second read unchanged.

#include "common/fileerror.h"
#include "saved/gridfile.h"
#include "saved/savedtable.h"
#include "saved/savedtablegrid.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    GridFileContent first;
    try {
        first = ParseGridFile(bytes, QStringLiteral("fuzz.tvns"));
    } catch (const FileError&) {
        return 0;
    }
    // Only rows that hold text, and never more than the file claims.
    if (first.rows.size() > first.rowCount - 1)
        std::abort();
    for (const SavedSearch& row : std::as_const(first.rows)) {
        if (row.group.isEmpty() && row.phrase.isEmpty())
            std::abort();
    }

    SavedTable table;
    table.setRows(first.rows, {});
    const GridFileContent second = ParseGridFile(
        GridFileBytes(SavedTableGrid(table), table.columnWidths()), QStringLiteral("again.tvns"));
    if (second.rows != first.rows && !first.rows.isEmpty()) {
        // setRows may stand one empty placeholder row in for no rows at all;
        // any other difference is a fault.
        std::abort();
    }
    return 0;
}
