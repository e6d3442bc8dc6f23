// Runs the program's real start-up, the same runTorvane that main runs, and
// takes commands on standard input, so that a check script can open each
// window on any platform, with or without a way to send it input:
//
//   open saved|about|history|options|filters   opens the window as its
//                                              button or shortcut does
//   close                                      closes the window last opened
//   copy PHRASE                                copies PHRASE's addresses as
//                                              the main window's Copy does
//   quit
//
// It answers one line each, once the platform has shown the window:
//   shown KEY WIDTHxHEIGHT TITLE
//   copied    (the clipboard is now the program's; read it back outside)
//   failed WHAT
// and "shown main ..." once the main window is up.
#include "app/application.h"
#include "app/startup.h"
#include "search/ui/mainform.h"
#include "settings/appglobals.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <functional>
#include <memory>
#include <unistd.h>

namespace {

constexpr int kShowTimeoutMs = 10000;

void say(const QString& line)
{
    std::fputs(qPrintable(line + u'\n'), stdout);
    std::fflush(stdout);
}

QList<QWidget*> visibleWindows()
{
    QList<QWidget*> shown;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible())
            shown.append(w);
    }
    return shown;
}

bool exposed(const QWidget* w)
{
    return w->isVisible() && w->windowHandle() && w->windowHandle()->isExposed();
}

class Driver : public QObject
{
public:
    Driver() : m_input(STDIN_FILENO, QSocketNotifier::Read)
    {
        connect(&m_input, &QSocketNotifier::activated, this, &Driver::readCommand);
        awaitWindow(QStringLiteral("main"), {});
    }

private:
    void readCommand()
    {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            QApplication::quit();
            return;
        }
        m_pending += QByteArray(buffer, n);
        qsizetype end;
        while ((end = m_pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(m_pending.left(end)).trimmed();
            m_pending.remove(0, end + 1);
            // Modal windows run a loop of their own inside the command.
            QTimer::singleShot(0, this, [this, line] { run(line); });
        }
    }

    void run(const QString& line)
    {
        const QString command = line.section(u' ', 0, 0);
        const QString argument = line.section(u' ', 1);
        if (command == u"quit") {
            QApplication::quit();
        } else if (command == u"close") {
            if (m_last)
                m_last->close();
        } else if (command == u"copy") {
            MainForm->findChild<QLineEdit*>(QStringLiteral("Search1Edit"))->setText(argument);
            MainForm->findChild<QAction*>(QStringLiteral("CopyAddressesMI"))->trigger();
            say(QStringLiteral("copied"));
        } else if (command == u"open") {
            open(argument);
        } else {
            say(QStringLiteral("failed unknown command ") + line);
        }
    }

    void open(const QString& key)
    {
        const QList<QWidget*> before = visibleWindows();
        awaitWindow(key, before);
        const auto click = [](const char* name) {
            MainForm->findChild<QAbstractButton*>(QLatin1String(name))->click();
        };
        if (key == u"saved")
            click("WordsBtn1");
        else if (key == u"about")
            click("AboutBtn");
        else if (key == u"history")
            click("HistoryBtn");
        else if (key == u"options")
            click("OptionsBtn");
        else if (key == u"filters")
            MainForm->findChild<QAction*>(QStringLiteral("FiltersMI"))->trigger();
        else
            say(QStringLiteral("failed no window ") + key);
    }

    // Reports the first window not in before that the platform shows.
    void awaitWindow(const QString& key, const QList<QWidget*>& before)
    {
        auto timer = std::make_shared<QTimer>();
        const QDeadlineTimer deadline(kShowTimeoutMs);
        timer->setInterval(20);
        connect(timer.get(), &QTimer::timeout, this, [this, timer, key, before, deadline] {
            for (QWidget* w : visibleWindows()) {
                if (before.contains(w) || !exposed(w))
                    continue;
                timer->stop();
                m_last = w;
                const QSize size = w->windowHandle()->size();
                say(QStringLiteral("shown %1 %2x%3 %4")
                        .arg(key)
                        .arg(size.width())
                        .arg(size.height())
                        .arg(w->windowTitle()));
                return;
            }
            if (deadline.hasExpired()) {
                timer->stop();
                say(QStringLiteral("failed %1 not shown within %2 ms")
                        .arg(key)
                        .arg(kShowTimeoutMs));
            }
        });
        timer->start();
    }

    QSocketNotifier m_input;
    QByteArray m_pending;
    QPointer<QWidget> m_last;
};

} // namespace

int main(int argc, char* argv[])
{
    std::unique_ptr<Driver> driver;
    const int status = runTorvane(argc, argv, [&driver] {
        // The version check stays on this machine.
        VersionURL.clear();
        driver = std::make_unique<Driver>();
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [&driver] { driver.reset(); });
    });
    return status;
}
