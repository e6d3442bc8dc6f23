// Rewrites a file again and again until it is killed, for the crash-safety
// test: "ini PATH" alternates the settings key between two long values.

#include "app/inifile.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3 || args[1] != u"ini")
        return 2;
    const IniFile ini(args[2]);
    for (long round = 0;; ++round) {
        const QChar fill = round % 2 ? u'a' : u'b';
        ini.WriteString(QStringLiteral("SETTINGS"), QStringLiteral("WorkingDir"), QString(2000, fill));
        if (round == 0) {
            std::puts("ready");
            std::fflush(stdout);
        }
    }
}
