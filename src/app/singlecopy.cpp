#include "app/singlecopy.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QSysInfo>

#include <csignal>
#include <limits>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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

// The name of the program a process runs, as the system tells it; empty
// when there is no such process or it is not this user's.
QString programNameOf(qint64 pid)
{
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid))).fileName();
}

QString ownProgramName()
{
    return programNameOf(QCoreApplication::applicationPid());
}

} // namespace

SingleCopy::SingleCopy(const QString& lockPath, QObject* parent)
    : QObject(parent), m_lockPath(lockPath)
{
    // A lock the system keeps, not a file that must not exist: nothing is
    // synced to the disk on the way to the first window, and a crashed copy
    // leaves nothing to clear up.
    m_file = ::open(QFile::encodeName(lockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_file < 0)
        return;
    if (::flock(m_file, LOCK_EX | LOCK_NB) != 0) {
        ::close(m_file);
        m_file = -1;
        return;
    }
    m_first = true;
    // Who holds it, for a later copy to wake, in the lines QLockFile writes.
    const QByteArray holder = QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
                              ownProgramName().toUtf8() + '\n' +
                              QSysInfo::machineHostName().toUtf8() + '\n';
    // A failed write loses only the waking of this copy; the lock holds. The
    // file is cut only when the last holder left more: truncating a file
    // costs the journal a commit.
    const ssize_t written = ::pwrite(m_file, holder.constData(), size_t(holder.size()), 0);
    struct stat status = {};
    if (written == holder.size() && ::fstat(m_file, &status) == 0 && status.st_size > written) {
        [[maybe_unused]] const int cut = ::ftruncate(m_file, written);
    }
    if (wakePipe[0] >= 0 || ::pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0)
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
    // Closing lets go of the lock. The file stays: removing it could let
    // two later copies lock two different files.
    if (m_file >= 0)
        ::close(m_file);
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
    if (m_first)
        return false;
    QFile file(m_lockPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = file.read(4096).split('\n');
    bool numeric = false;
    const qint64 pid = lines.value(0).toLongLong(&numeric);
    // Only a copy of this program on this machine: the signal ends a program
    // that does not expect it.
    if (!numeric || pid <= 0 || pid > std::numeric_limits<pid_t>::max() ||
        QString::fromUtf8(lines.value(2)) != QSysInfo::machineHostName() ||
        programNameOf(pid) != ownProgramName())
        return false;
    return ::kill(pid_t(pid), SIGUSR1) == 0;
}
