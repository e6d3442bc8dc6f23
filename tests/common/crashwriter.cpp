// Rewrites a file again and again until it is killed, for the crash-safety
// test: "ini PATH" alternates the settings key between two long values,
// "data PATH" alternates the data file between two lists of 100,000 phrases.
// With "ini-once PATH LIMIT" or "data-once PATH LIMIT" it writes once, with
// files limited to LIMIT bytes as on a full disk, and prints "saved" or the
// error's message.

#include "bigtable.h"
#include "common/inifile.h"
#include "saved/files/gridfile.h"
#include "saved/model/savedtable.h"
#include "saved/model/savedtablegrid.h"

#include "common/fileerror.h"

#include <QCoreApplication>
#include <QString>

#include <csignal>
#include <cstdio>

#include <sys/resource.h>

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
    if (args.size() == 4 && args[1].endsWith(u"-once")) {
        // Past the limit a write fails with "File too large" instead of ending the process.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{rlim_t(args[3].toLongLong()), rlim_t(args[3].toLongLong())};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 2;
        try {
            if (args[1] == u"ini-once") {
                IniFile(args[2]).WriteString(QStringLiteral("SETTINGS"),
                                             QStringLiteral("WorkingDir"), QString(3000, u'c'));
            } else {
                SavedTable table;
                table.setRows(bigTable(100, 3), {});
                writeGridFile(args[2], SavedTableGrid(table), table.columnWidths());
            }
            std::puts("saved");
        } catch (const FileError& error) {
            std::puts(qPrintable(error.message()));
        }
        return 0;
    }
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
            writeGridFile(args[2], SavedTableGrid(table), table.columnWidths());
            if (round == 0)
                ready();
        }
    }
    return 2;
}
