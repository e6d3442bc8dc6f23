// Runs the program's real start-up, the same RunTorvane that main runs, with
// the version check pointed at a closed port on this machine, and quits as
// soon as the event loop is first idle with the main window shown.
//
// The version check starts only once the window has been painted, after that
// first idle. With --until-version-check the probe runs on until the check has
// failed, so that its peak memory includes the network stack and TLS.

#include "app/appglobals.h"
#include "app/application.h"
#include "shell/versioncheck.h"

#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <cstring>

namespace {

// Nothing listens on the discard port here, so the check fails as soon as it
// has loaded what it needs.
constexpr char kClosedPort[] = "https://127.0.0.1:9/version.php";

// Quits once a version check has begun and is over.
void quitAfterVersionCheck()
{
    QCoreApplication* app = QCoreApplication::instance();
    auto* poll = new QTimer(app);
    QObject::connect(poll, &QTimer::timeout, app, [app, poll] {
        auto* checker = app->findChild<VersionChecker*>(QString(), Qt::FindDirectChildrenOnly);
        if (!checker)
            return;
        poll->stop();
        QObject::connect(checker, &QObject::destroyed, app, &QCoreApplication::quit,
                         Qt::QueuedConnection);
    });
    poll->start(std::chrono::milliseconds(2));
}

} // namespace

int main(int argc, char* argv[])
{
    const bool untilCheck = argc > 1 && std::strcmp(argv[1], "--until-version-check") == 0;
    return RunTorvane(
        argc, argv,
        [untilCheck] {
            VersionURL = QString::fromLatin1(kClosedPort);
            if (untilCheck)
                quitAfterVersionCheck();
        },
        !untilCheck);
}
