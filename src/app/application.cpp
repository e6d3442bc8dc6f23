#include "app/application.h"

#include "app/singlecopy.h"
#include "app/startup.h"
#include "settings/appglobals.h"
#include "widgets/desktopservices.h"
#include "widgets/icons.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTimer>

int RunTorvane(int argc, char* argv[], const std::function<void()>& beforeShow, bool quitWhenIdle)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("torvane"));
    QApplication::setApplicationDisplayName(QStringLiteral("Torvane"));
    QApplication::setDesktopFileName(QStringLiteral("torvane"));

    const QString programDir = QApplication::applicationDirPath();
    const QString dataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    SingleCopy copy(settingsFolder(programDir, dataDir) + QStringLiteral("torvane.lock"));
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

    CreateWindows(programDir, dataDir);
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
