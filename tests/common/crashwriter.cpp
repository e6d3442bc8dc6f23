// Rewrites a file again and again until it is killed, for the crash-safety
// test: "ini PATH" alternates the settings key between two long values,
// "data PATH" alternates the data file between two lists of 100,000 phrases.

#include "bigtable.h"
#include "common/inifile.h"
#include "saved/gridfile.h"
#include "saved/savedtable.h"
#include "saved/savedtablegrid.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>

namespace {

void ready()
{
    std::puts("ready");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3)
        return 2;
    if (args[1] == u"ini") {
        const IniFile ini(args[2]);
        for (long round = 0;; ++round) {
            const QChar fill = round % 2 ? u'a' : u'b';
            ini.WriteString(QStringLiteral("SETTINGS"), QStringLiteral("WorkingDir"),
                            QString(2000, fill));
            if (round == 0)
                ready();
        }
    }
    if (args[1] == u"data") {
        SavedTable tables[2];
        tables[0].setRows(bigTable(100000, 1), {});
        tables[1].setRows(bigTable(100000, 2), {});
        for (long round = 0;; ++round) {
            const SavedTable& table = tables[(round + 1) % 2];
            WriteGridFile(args[2], SavedTableGrid(table), table.columnWidths());
            if (round == 0)
                ready();
        }
    }
    return 2;
}
