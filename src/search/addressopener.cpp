/*
 * Runs a list of launches one after another on the event loop's thread. The constructor plans
 * them, start() reports a planning problem or enters openOnward(), and that loop either runs to
 * the end or leaves through the pause timer, which calls it again. m_opened is the place to go on
 * from, and every way out passes through finish().
 */
#include "search/addressopener.h"

#include "common/shellopen.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <utility>

AddressOpener::AddressOpener(OpenOptions options, QStringList addresses, QObject* parent)
    : QObject(parent), m_options(std::move(options)), m_addresses(std::move(addresses))
{
    m_browserName = browserDisplayName(m_options);
    // Planned here so that total() is right before start(). A problem is only stored, because
    // nobody can be connected to failed() yet.
    if (m_options.browser != OpenOptions::Browser::Default) {
        if (const auto launches = launchesFor(m_options, m_addresses, &m_problem))
            m_launches = *launches;
    }
    m_pause.setSingleShot(true);
    connect(&m_pause, &QTimer::timeout, this, &AddressOpener::openOnward);
}

void AddressOpener::start()
{
    if (m_started)
        return;
    m_started = true;
    if (!m_problem.isEmpty()) {
        Q_EMIT failed(QStringLiteral("Cannot start %1: %2").arg(m_browserName, m_problem));
        finish();
        return;
    }
    openOnward();
}

void AddressOpener::stop()
{
    m_pause.stop();
    finish();
}

int AddressOpener::total() const
{
    return int(m_options.browser == OpenOptions::Browser::Default ? m_addresses.size()
                                                                  : m_launches.size());
}

void AddressOpener::openOnward()
{
    // With three launches and a pause, start() does the first and the timer the other two; after
    // the third there is no pause, and the next turn finishes. Without a pause one call does all
    // three.
    while (!m_finished) {
        if (m_opened == total()) {
            finish();
            return;
        }
        if (m_options.browser == OpenOptions::Browser::Default) {
            ShowWebpage(m_addresses.at(m_opened));
        } else {
            const QString reason = startLaunch(m_launches.at(m_opened));
            if (!reason.isEmpty()) {
                Q_EMIT failed(QStringLiteral("Cannot start %1: %2").arg(m_browserName, reason));
                finish();
                return;
            }
        }
        ++m_opened;
        // A receiver may stop the opener from here.
        Q_EMIT progress(m_opened, total());
        // The last test matters when a receiver of progress() called stop(): the timer it halted
        // must not be started again.
        if (m_options.pauseMs > 0 && m_opened < total() && !m_finished) {
            // The window stays responsive while it waits.
            m_pause.start(m_options.pauseMs);
            return;
        }
    }
}

QString AddressOpener::startLaunch(const Launch& launch) const
{
    QString program = launch.program;
    if (!program.contains(u'/')) {
        program = QStandardPaths::findExecutable(launch.program);
        if (program.isEmpty())
            return QStringLiteral("the program \"%1\" is not in any folder of PATH")
                .arg(launch.program);
    } else {
        const QFileInfo info(program);
        if (!info.exists())
            return QStringLiteral("the program \"%1\" does not exist").arg(program);
        if (info.isDir() || !info.isExecutable())
            return QStringLiteral("\"%1\" is not a program that may be run").arg(program);
    }
    QProcess process;
    process.setProgram(program);
    process.setArguments(launch.arguments);
    // What a browser prints must not mix with what the command line prints.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    // Detached, so the browser outlives this object. Only a failure to start is noticed, not how
    // the browser ends.
    if (!process.startDetached())
        return process.errorString();
    return {};
}

void AddressOpener::finish()
{
    // Reached twice when a receiver of failed() or progress() calls stop(), or when stop() comes
    // after the end; the flag keeps finished() to one emission.
    if (m_finished)
        return;
    m_finished = true;
    Q_EMIT finished();
}
