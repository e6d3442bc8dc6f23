#include "app/application.h"

#include "app/commandline.h"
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

#include <cstdio>

int runTorvane(int argc, char* argv[], const std::function<void()>& beforeShow, bool quitWhenIdle)
{
    FontLookupWarmUp fonts;
    QApplication app(argc, argv);
    // What Qt took for its own is gone from the arguments by now.
    if (const QString wrong = unknownOption(QCoreApplication::arguments()); !wrong.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(wrong));
        return 2;
    }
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
    QtMessageBoxes boxes;
    if (!copy.problem().isEmpty()) {
        // Said on the terminal too: a start from a menu shows the box alone,
        // a start from a script may have no one to read it.
        std::fprintf(stderr, "torvane: %s\n", qPrintable(copy.problem()));
        // Platforms without a screen have no one to close a box.
        const QString platform = QGuiApplication::platformName();
        if (platform != u"offscreen" && platform != u"minimal")
            boxes.show(MessageKind::Error, copy.problem());
        return 1;
    }
    if (!copy.first()) {
        // Another copy keeps this list: it comes forward instead.
        copy.wakeFirst();
        return 0;
    }

    QApplication::setWindowIcon(appIcon(AppIcon::Program));
    QtOpener opener;
    QtClipboard clipboard;
    installMessageBoxes(&boxes);
    installOpener(&opener);
    installClipboard(&clipboard);

    createWindows();
    QObject::connect(&copy, &SingleCopy::wakeRequested, &app, &bringMainWindowForward);
    if (beforeShow)
        beforeShow();
    showMainWindow();
    if (quitWhenIdle)
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    const int status = app.exec();
    destroyWindows();
    installMessageBoxes(nullptr);
    installOpener(nullptr);
    installClipboard(nullptr);
    return status;
}
