// Runs the program's real start-up, the same runTorvane that main runs, with
// the version check pointed at a closed port on this machine, and quits as
// soon as the event loop is first idle with the main window shown.
//
// At that first idle the main window has not been painted yet, nor has the
// bare window of bare_window_probe. Two variants run on for a fuller picture:
// --until-painted quits at the first idle after the main window's first paint,
// and --until-version-check once the version check, which starts after that
// paint, has failed, so that its peak memory includes the network stack and TLS.
// Each prints the time it took to the point where it quits (probeclock.h).
// --until-list-saved runs on until the saved searches, which are read after
// that paint too, are in and written: a first run leaves the default list.

#include "probeclock.h"

#include "app/application.h"
#include "app/startup.h"
#include "saved/ui/dataform.h"
#include "search/ui/mainform.h"
#include "settings/appglobals.h"
#include "shell/versioncheck.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include <cstdio>
#include <cstring>

namespace {

// Nothing listens on the discard port here, so the check fails as soon as it
// has loaded what it needs.
constexpr char kClosedPort[] = "https://127.0.0.1:9/version.php";

// Quits at the first idle after the watched window's first paint.
class QuitAfterPaint : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
        }
        return QObject::eventFilter(watched, event);
    }
};

// Quits once the version check is over. The program starts it from the main
// window's versionCheckDue, connected before this, so the checker is there
// when this runs; one that fails at once must not slip by unseen.
void quitAfterVersionCheck()
{
    QCoreApplication* app = QCoreApplication::instance();
    QObject::connect(MainForm, &TMainForm::versionCheckDue, app, [app] {
        auto* checker = app->findChild<VersionChecker*>(QString(), Qt::FindDirectChildrenOnly);
        if (!checker) {
            QCoreApplication::quit();
            return;
        }
        QObject::connect(checker, &QObject::destroyed, app, &QCoreApplication::quit,
                         Qt::QueuedConnection);
    });
}

// Quits once the saved searches, read after the main window's first paint,
// are in and the data file holds them: a first start's run writes the
// default list that later runs read.
void quitOnceListSaved()
{
    auto* poll = new QTimer(MainForm);
    QObject::connect(poll, &QTimer::timeout, MainForm, [] {
        if (DataForm->busy())
            return;
        DataForm->finishSaving();
        QCoreApplication::quit();
    });
    poll->start(5);
}

} // namespace

int main(int argc, char* argv[])
{
    const char* variant = argc > 1 ? argv[1] : "";
    const bool untilPainted = std::strcmp(variant, "--until-painted") == 0;
    const bool untilCheck = std::strcmp(variant, "--until-version-check") == 0;
    const bool untilSaved = std::strcmp(variant, "--until-list-saved") == 0;
    if (argc > 2 || (argc == 2 && !untilPainted && !untilCheck && !untilSaved)) {
        std::fprintf(stderr,
                     "usage: %s [--until-painted | --until-version-check | --until-list-saved]\n",
                     argv[0]);
        return 2;
    }
    // The probe's own option is not the program's, which refuses options it
    // does not know.
    return runTorvane(
        1, argv,
        [=] {
            VersionURL = QString::fromLatin1(kClosedPort);
            ReportTimeAtQuit();
            if (untilPainted)
                MainForm->installEventFilter(new QuitAfterPaint(MainForm));
            if (untilCheck)
                quitAfterVersionCheck();
            if (untilSaved)
                quitOnceListSaved();
        },
        !untilPainted && !untilCheck && !untilSaved);
}
