#include "app/singlecopy.h"

#include "common/fileerror.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QSysInfo>

#include <cerrno>
#include <csignal>
#include <cstring>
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

QString systemReason(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

QString lockProblem(const QString& path, const QString& reason)
{
    return describeFileProblem("Cannot use the lock file", path,
                               reason + QStringLiteral(". The program keeps one lock per data "
                                                       "folder; remove the file or make the "
                                                       "folder writable."));
}

} // namespace

SingleCopy::SingleCopy(const QString& lockPath, QObject* parent) : QObject(parent)
{
    // A lock the system keeps, not a file that must not exist: nothing is
    // synced to the disk on the way to the first window, and a crashed copy
    // leaves nothing to clear up. The file is written, so it must be this
    // user's own and nothing else's: a link would have the write land in the
    // file it names, and a device or a pipe could block or never end.
    m_file = ::open(QFile::encodeName(lockPath).constData(),
                    O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (m_file < 0) {
        const int code = errno;
        QString reason = systemReason(code);
        if (code == ELOOP)
            reason = QStringLiteral("It is a symbolic link");
        else if (code == ENOENT)
            reason = QStringLiteral("Its folder does not exist and could not be made");
        m_problem = lockProblem(lockPath, reason);
        return;
    }
    struct stat status = {};
    QString notOurs;
    if (::fstat(m_file, &status) != 0)
        notOurs = systemReason(errno);
    else if (!S_ISREG(status.st_mode))
        notOurs = QStringLiteral("It is not a regular file");
    else if (status.st_nlink != 1)
        notOurs = QStringLiteral("It is a hard link to another file");
    else if (status.st_uid != ::geteuid())
        notOurs = QStringLiteral("It belongs to another user");
    if (notOurs.isEmpty()) {
        if (::flock(m_file, LOCK_EX | LOCK_NB) == 0)
            m_first = true;
        else if (errno != EWOULDBLOCK)
            notOurs = systemReason(errno);
    }
    if (!notOurs.isEmpty()) {
        m_problem = lockProblem(lockPath, notOurs);
        ::close(m_file);
        m_file = -1;
    }
    if (!m_first)
        return;
    // Ready to be woken before the file names this copy: a later copy that
    // reads the name signals at once, and SIGUSR1's default ends a process.
    if (wakePipe[0] < 0 && ::pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) == 0) {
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
    // Who holds it, for a later copy to wake, in the lines QLockFile writes.
    const QByteArray holder = QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
                              ownProgramName().toUtf8() + '\n' +
                              QSysInfo::machineHostName().toUtf8() + '\n';
    // A failed write loses only the waking of this copy; the lock holds. The
    // file is cut only when the last holder left more: truncating a file
    // costs the journal a commit.
    const ssize_t written = ::pwrite(m_file, holder.constData(), size_t(holder.size()), 0);
    if (written == holder.size() && status.st_size > written) {
        [[maybe_unused]] const int cut = ::ftruncate(m_file, written);
    }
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
    if (m_first || m_file < 0)
        return false;
    // From the file this copy checked, not from whatever the name holds now.
    char bytes[4096];
    const ssize_t got = ::pread(m_file, bytes, sizeof bytes, 0);
    if (got <= 0)
        return false;
    const QList<QByteArray> lines = QByteArray(bytes, got).split('\n');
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
