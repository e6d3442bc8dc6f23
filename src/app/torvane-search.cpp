// torvane-search: prints the addresses of one search, one per line, so that
// searches can be scripted and addresses pasted.

#include "common/clock.h"
#include "common/inifile.h"
#include "common/shellopen.h"
#include "saved/files/gridfile.h"
#include "search/addressopener.h"
#include "search/searchcommand.h"
#include "settings/appglobals.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdio>

namespace {

QString settingsFile()
{
    // The program's name gives the program's data folder.
    QCoreApplication::setApplicationName(QStringLiteral("torvane"));
    return settingsFileToRead(QCoreApplication::applicationDirPath(),
                              QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

// The saved phrases the list asks for, read as the program reads its data
// file; without one in its usual place, the list the program would start with.
// Throws FileError.
void forEachSavedPhrase(const PhraseList& list, const std::function<void(const QString&)>& take)
{
    QList<SavedSearch> rows;
    QString path = list.dataFile;
    if (path.isEmpty())
        path = QFileInfo(settingsFile()).path() + u'/' + QString::fromUtf16(kSearchesDataFileName);
    if (!list.dataFile.isEmpty() || QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
        rows = readGridFile(path).rows;
    } else {
        // The window trims every text it takes; so does this.
        for (const QString& entry : defaultSaved())
            rows.append({entry.section(u'|', 0, 0).trimmed(), entry.section(u'|', 1).trimmed()});
    }
    for (const SavedSearch& row : std::as_const(rows)) {
        const bool inList =
            list.source == PhraseList::Source::SavedAll ||
            row.group.trimmed().compare(list.group.trimmed(), Qt::CaseInsensitive) == 0;
        if (inList && !row.phrase.trimmed().isEmpty())
            take(row.phrase);
    }
}

int openAddresses(const OpenOptions& options, const QStringList& list)
{
    int exitCode = 0;
    XdgOpener opener;
    installOpener(&opener);
    AddressOpener addresses(options, list);
    bool done = false;
    QObject::connect(&addresses, &AddressOpener::failed, [&exitCode](const QString& message) {
        std::fprintf(stderr, "torvane-search: %s\n", message.toLocal8Bit().constData());
        exitCode = 1;
    });
    QObject::connect(&addresses, &AddressOpener::finished, [&done] {
        done = true;
        QCoreApplication::quit();
    });
    addresses.start();
    // A pause between launches needs the event loop.
    if (!done)
        QCoreApplication::exec();
    installOpener(nullptr);
    return exitCode;
}

bool graphicalSession()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QString ini = settingsFile();
    const SearchCommandResult command = parseSearchCommand(
        QCoreApplication::arguments(), currentClock().today(), readOpenOptions(IniFile(ini)));
    if (!command.output.isEmpty())
        std::fputs(command.output.toLocal8Bit().constData(), stdout);
    if (!command.error.isEmpty())
        std::fprintf(stderr, "%s\n", command.error.toLocal8Bit().constData());
    if (command.exitCode != 0 || !command.output.isEmpty())
        return command.exitCode;

    QFile out;
    QFile err;
    if (!out.open(stdout, QIODevice::WriteOnly) || !err.open(stderr, QIODevice::WriteOnly))
        return 2;
    const CommandPlace place{QFileInfo(ini).path(), forEachSavedPhrase, openAddresses,
                             graphicalSession()};
    const int exitCode = runSearchCommand(command, place, out, err);
    out.flush();
    err.flush();
    return exitCode;
}
