// torvane-search: prints the addresses of one search, one per line, so that
// searches can be scripted and addresses pasted.

#include "common/clock.h"
#include "common/inifile.h"
#include "search/addressopener.h"
#include "search/searchcommand.h"
#include "settings/appglobals.h"
#include "widgets/desktopservices.h"

#include <QGuiApplication>
#include <QStandardPaths>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

void printResult(const SearchCommandResult& result)
{
    if (result.format == ExportFormat::Addresses) {
        for (const QString& address : result.addresses)
            std::printf("%s\n", address.toLocal8Bit().constData());
    } else {
        const QByteArray bytes = exportRuns({result.record}, result.format);
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    }
}

// The Options of the program's own settings file, read without making it.
OpenOptions storedOptions()
{
    // The program's name gives the program's data folder.
    QCoreApplication::setApplicationName(QStringLiteral("torvane"));
    return readOpenOptions(IniFile(
        settingsFileToRead(QCoreApplication::applicationDirPath(),
                           QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))));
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

    const SearchCommandResult result =
        RunSearchCommand(QCoreApplication::arguments(), currentClock().today(), storedOptions());
    if (!result.output.isEmpty())
        std::fputs(result.output.toLocal8Bit().constData(), stdout);
    if (!result.error.isEmpty())
        std::fprintf(stderr, "%s\n", result.error.toLocal8Bit().constData());
    printResult(result);
    std::fflush(stdout);

    int exitCode = result.exitCode;
    if (result.open) {
        QtOpener opener;
        installOpener(&opener);
        AddressOpener addresses(result.options, result.addresses);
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
            app->exec();
        installOpener(nullptr);
    }
    return exitCode;
}
