// Appends what the grid file reader takes from any bytes to a list that
// already has rows, as "Load from data file" does, then writes the list and
// reads it back: the reader must take every file the writer wrote, with every
// phrase in its place.

#include "common/fileerror.h"
#include "saved/files/gridfile.h"
#include "saved/model/savedtable.h"
#include "saved/model/savedtablegrid.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    GridFileContent loaded;
    try {
        loaded = parseGridFile(bytes, QStringLiteral("fuzz.tvns"));
    } catch (const FileError&) {
        return 0;
    }
    SavedTable table;
    table.setRows({{QStringLiteral("shoes"), QStringLiteral("red boots")},
                   {QString(), QStringLiteral("free shipping")}},
                  {});
    table.appendRows(loaded.rows);
    const QByteArray saved =
        gridFileBytes(SavedTableGrid(table, SavedTableGrid::Rows::All), table.columnWidths());
    GridFileContent back;
    try {
        back = parseGridFile(saved, QStringLiteral("searchesdata.tvnd"));
    } catch (const FileError&) {
        std::abort(); // a list the program wrote, refused when read back
    }
    if (back.rows.size() != table.totalRows())
        std::abort();
    for (qsizetype i = 0; i < back.rows.size(); ++i) {
        if (back.rows[i].phrase != table.storedText(SavedTable::PhraseColumn, int(i)))
            std::abort();
    }
    return 0;
}
