#include "app/application.h"

#include "app/singlecopy.h"
#include "app/startup.h"
#include "settings/appglobals.h"
#include "widgets/desktopservices.h"
#include "widgets/fonts.h"
#include "widgets/icons.h"

#include <QApplication>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTimer>

int RunTorvane(int argc, char* argv[], const std::function<void()>& beforeShow, bool quitWhenIdle)
{
    FontLookupWarmUp fonts;
    QApplication app(argc, argv);
    fonts.applicationReady();
    // Before the application goes: the thread may be in Qt's font database.
    const auto fontsDone = qScopeGuard([&fonts] { fonts.wait(); });
    QApplication::setApplicationName(QStringLiteral("torvane"));
    // No display name: on X11 Qt appends it to every title that does not end
    // with it, and each window's title is its caption alone. The desktop file
    // still groups the windows under the program's icon.
    QApplication::setDesktopFileName(QStringLiteral("torvane"));

    initAppGlobals(QApplication::applicationDirPath(),
                   QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    SingleCopy copy(QFileInfo(SearchesDataFile).absolutePath() + QStringLiteral("/torvane.lock"));
    if (!copy.first()) {
        // Another copy keeps this list: it comes forward instead.
        copy.wakeFirst();
        return 0;
    }

    QApplication::setWindowIcon(appIcon(AppIcon::Program));
    QtMessageBoxes boxes;
    QtOpener opener;
    QtClipboard clipboard;
    installMessageBoxes(&boxes);
    installOpener(&opener);
    installClipboard(&clipboard);

    CreateWindows();
    QObject::connect(&copy, &SingleCopy::wakeRequested, &app, &BringMainWindowForward);
    if (beforeShow)
        beforeShow();
    ShowMainWindow();
    if (quitWhenIdle)
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    const int status = app.exec();
    DestroyWindows();
    installMessageBoxes(nullptr);
    installOpener(nullptr);
    installClipboard(nullptr);
    return status;
}
