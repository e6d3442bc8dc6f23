#include "app/application.h"

#include "app/startup.h"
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
    QApplication::setWindowIcon(appIcon(AppIcon::Program));

    QtMessageBoxes boxes;
    QtOpener opener;
    QtClipboard clipboard;
    installMessageBoxes(&boxes);
    installOpener(&opener);
    installClipboard(&clipboard);

    CreateWindows(QApplication::applicationDirPath(),
                  QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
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
