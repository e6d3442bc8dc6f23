// torvane-search: prints the addresses of one search, one per line, so that
// searches can be scripted and addresses pasted.

#include "common/clock.h"
#include "search/searchcommand.h"
#include "widgets/desktopservices.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstring>
#include <memory>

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
        RunSearchCommand(QCoreApplication::arguments(), currentClock().today());
    if (!result.output.isEmpty())
        std::fputs(result.output.toLocal8Bit().constData(), stdout);
    if (!result.error.isEmpty())
        std::fprintf(stderr, "%s\n", result.error.toLocal8Bit().constData());
    for (const QString& address : result.addresses)
        std::printf("%s\n", address.toLocal8Bit().constData());
    std::fflush(stdout);

    if (result.open) {
        QtOpener opener;
        installOpener(&opener);
        for (const QString& address : result.addresses)
            ShowWebpage(address);
        installOpener(nullptr);
    }
    return result.exitCode;
}
