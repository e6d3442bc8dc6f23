#include "app/singlecopy.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QSysInfo>

#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A later copy wakes the first with SIGUSR1; the handler only writes a byte
// into this pipe, which the event loop watches.
int wakePipe[2] = {-1, -1};

void onWake(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakePipe[1], &byte, 1);
}

} // namespace

SingleCopy::SingleCopy(const QString& lockPath, QObject* parent) : QObject(parent), m_lock(lockPath)
{
    // Held for the whole run: only a copy that is no longer running leaves a stale lock.
    m_lock.setStaleLockTime(0);
    m_first = m_lock.tryLock(0);
    if (!m_first || wakePipe[0] >= 0 || ::pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_notifier = new QSocketNotifier(wakePipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        char bytes[64];
        while (::read(wakePipe[0], bytes, sizeof bytes) > 0) {
        }
        Q_EMIT wakeRequested();
    });
    struct sigaction action = {};
    action.sa_handler = onWake;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGUSR1, &action, nullptr);
}

SingleCopy::~SingleCopy()
{
    if (!m_notifier)
        return;
    ::signal(SIGUSR1, SIG_DFL);
    delete m_notifier;
    ::close(wakePipe[0]);
    ::close(wakePipe[1]);
    wakePipe[0] = wakePipe[1] = -1;
}

bool SingleCopy::wakeFirst() const
{
    qint64 pid = 0;
    QString host;
    QString application;
    // Only a copy of this program on this machine, which QLockFile found running.
    if (m_first || !m_lock.getLockInfo(&pid, &host, &application) || pid <= 0 ||
        host != QSysInfo::machineHostName() || application != QCoreApplication::applicationName())
        return false;
    return ::kill(pid_t(pid), SIGUSR1) == 0;
}
