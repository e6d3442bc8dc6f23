// torvane-search: prints the addresses of one search, one per line, so that
// searches can be scripted and addresses pasted.

#include "common/clock.h"
#include "common/fileerror.h"
#include "common/inifile.h"
#include "saved/gridfile.h"
#include "search/addressopener.h"
#include "search/searchcommand.h"
#include "search/searchrequest.h"
#include "settings/appglobals.h"
#include "widgets/desktopservices.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QStandardPaths>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr int kUsageError = 2;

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
QStringList savedPhrases(const PhraseList& list)
{
    QList<SavedSearch> rows;
    QString path = list.dataFile;
    if (path.isEmpty())
        path = QFileInfo(settingsFile()).path() + QStringLiteral("/searchesdata.tvnd");
    if (!list.dataFile.isEmpty() || QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
        rows = ReadGridFile(path).rows;
    } else {
        for (const QString& entry : defaultSaved())
            rows.append({entry.section(u'|', 0, 0), entry.section(u'|', 1)});
    }
    QStringList phrases;
    for (const SavedSearch& row : std::as_const(rows)) {
        const bool inList =
            list.source == PhraseList::Source::SavedAll ||
            row.group.trimmed().compare(list.group.trimmed(), Qt::CaseInsensitive) == 0;
        if (inList && !row.phrase.trimmed().isEmpty())
            phrases << row.phrase;
    }
    return phrases;
}

// Hands each phrase of the command to take: its own, or those of its list.
// Files are read whole before the first phrase; standard input as it comes.
// Throws FileError.
void forEachPhrase(const SearchCommandResult& command,
                   const std::function<void(const QString&)>& take)
{
    switch (command.list.source) {
    case PhraseList::Source::None:
        take(command.record.request.firstPhrase);
        return;
    case PhraseList::Source::File:
        if (command.list.path == u"-") {
            forEachListedPhrase(command.list.path, take);
        } else {
            QStringList phrases;
            forEachListedPhrase(command.list.path,
                                [&phrases](const QString& phrase) { phrases << phrase; });
            for (const QString& phrase : std::as_const(phrases))
                take(phrase);
        }
        return;
    case PhraseList::Source::SavedAll:
    case PhraseList::Source::SavedGroup:
        for (const QString& phrase : savedPhrases(command.list))
            take(phrase);
        return;
    }
}

void printLine(const QString& address)
{
    const QByteArray bytes = address.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fputc('\n', stdout);
}

// The Options of the program's own settings file, read without making it.
OpenOptions storedOptions()
{
    return readOpenOptions(IniFile(settingsFile()));
}

int openAddresses(QCoreApplication& app, const OpenOptions& options, const QStringList& list)
{
    int exitCode = 0;
    QtOpener opener;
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
        app.exec();
    installOpener(nullptr);
    return exitCode;
}

int run(QCoreApplication& app, const SearchCommandResult& command)
{
    const QDate today = command.record.today;
    const bool listRun = command.list.source != PhraseList::Source::None;
    const auto requestFor = [&](const QString& phrase) {
        SearchRequest request = command.record.request;
        if (listRun)
            request.firstPhrase = phrase;
        return request;
    };

    // Addresses only printed go out as they are composed: a list run over a
    // split period may make millions.
    if (command.format == ExportFormat::Addresses && !command.open) {
        forEachPhrase(command, [&](const QString& phrase) {
            forEachSearchAddress(requestFor(phrase), today, printLine);
        });
        return 0;
    }

    QStringList addresses;
    QList<SearchRecord> records;
    forEachPhrase(command, [&](const QString& phrase) {
        forEachSearchAddress(requestFor(phrase), today,
                             [&addresses](const QString& address) { addresses << address; });
        SearchRecord record = command.record;
        record.request.firstPhrase = requestFor(phrase).firstPhrase;
        records << record;
    });
    if (const QString refusal = openRefusal(command, addresses.size()); !refusal.isEmpty()) {
        std::fprintf(stderr, "%s\n", refusal.toLocal8Bit().constData());
        return kUsageError;
    }
    if (command.format == ExportFormat::Addresses) {
        for (const QString& address : std::as_const(addresses))
            printLine(address);
    } else {
        const QByteArray bytes = exportRuns(records, command.format);
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    }
    std::fflush(stdout);
    return command.open ? openAddresses(app, command.options, addresses) : 0;
}

} // namespace

int main(int argc, char* argv[])
{
    // Only opening a browser needs the desktop; printing works without a display.
    bool wantsOpen = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0)
            break;
        wantsOpen = wantsOpen || std::strcmp(argv[i], "--open") == 0;
    }
    std::unique_ptr<QCoreApplication> app;
    if (wantsOpen)
        app = std::make_unique<QGuiApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);

    const SearchCommandResult command =
        ParseSearchCommand(QCoreApplication::arguments(), currentClock().today(), storedOptions());
    if (!command.output.isEmpty())
        std::fputs(command.output.toLocal8Bit().constData(), stdout);
    if (!command.error.isEmpty())
        std::fprintf(stderr, "%s\n", command.error.toLocal8Bit().constData());
    if (command.exitCode != 0 || !command.output.isEmpty())
        return command.exitCode;

    try {
        const int exitCode = run(*app, command);
        std::fflush(stdout);
        return exitCode;
    } catch (const FileError& error) {
        std::fflush(stdout);
        std::fprintf(stderr, "torvane-search: %s\n", error.message().toLocal8Bit().constData());
        return kUsageError;
    }
}
