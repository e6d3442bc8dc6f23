#include "app/singlecopy.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// One running copy per data folder: a later copy finds the folder held,
// wakes the first and ends; a crashed copy's lock is taken over.
class TestSingleCopy : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void laterCopyWakesTheFirst();
    void crashedCopysLockIsTakenOver();
    void holderOfAnotherProgramIsNotSignalled();
    void secondProgramLeavesTheFirstsList();
    void lockThatIsNotOurOwnFileIsRefused_data();
    void lockThatIsNotOurOwnFileIsRefused();
    void copiesStartedTogetherLeaveOneRunning();
    void programSaysWhyItCannotStart_data();
    void programSaysWhyItCannotStart();
};

namespace {

// Waits up to timeoutMs for the child to end; kills it when it does not.
// Returns its status from waitpid, or -1 when it had to be killed.
int waitForChild(pid_t child, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    int status = 0;
    while (!deadline.hasExpired()) {
        const pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == child)
            return status;
        QThread::msleep(1);
    }
    ::kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return -1;
}

} // namespace

void TestSingleCopy::laterCopyWakesTheFirst()
{
    QTemporaryDir dir;
    const QString lock = dir.filePath(QStringLiteral("torvane.lock"));
    SingleCopy running(lock);
    QVERIFY(running.first());
    QVERIFY(!running.wakeFirst()); // nobody else to wake
    QSignalSpy woken(&running, &SingleCopy::wakeRequested);

    {
        SingleCopy later(lock);
        QVERIFY(!later.first());
        QVERIFY(later.wakeFirst());
    }
    QVERIFY2(woken.wait(10000), "the first copy to be asked to wake");
    QCOMPARE(woken.size(), 1);
    // The later copy gave nothing up: the first still holds the folder.
    QVERIFY(!SingleCopy(lock).first());
}

void TestSingleCopy::crashedCopysLockIsTakenOver()
{
    QTemporaryDir dir;
    const QString lock = dir.filePath(QStringLiteral("torvane.lock"));
    // A copy takes the lock and dies without a word.
    const pid_t child = fork();
    if (child == 0) {
        QLockFile held(lock);
        held.setStaleLockTime(0);
        if (!held.tryLock(0))
            _exit(3);
        ::kill(::getpid(), SIGKILL);
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY(WIFSIGNALED(status));
    QVERIFY(QFile::exists(lock));

    SingleCopy next(lock);
    QVERIFY(next.first());
    // The file now names the new holder alone, which a later copy can wake.
    QFile named(lock);
    QVERIFY(named.open(QIODevice::ReadOnly));
    QCOMPARE(named.readAll().split('\n').value(0).toLongLong(), QCoreApplication::applicationPid());
    named.seek(0);
    QCOMPARE(named.readAll().count('\n'), 3);
    QSignalSpy woken(&next, &SingleCopy::wakeRequested);
    QVERIFY(SingleCopy(lock).wakeFirst());
    QVERIFY2(woken.wait(10000), "the next holder to be asked to wake");
}

// The lock file says who holds it, and anyone may write it: a file that
// names some other program's process must not get that process a signal,
// which would end it.
void TestSingleCopy::holderOfAnotherProgramIsNotSignalled()
{
    QTemporaryDir dir;
    const QString lock = dir.filePath(QStringLiteral("torvane.lock"));
    QProcess other;
    other.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    QVERIFY2(other.waitForStarted(10000), "sleep, the other program, to start");
    const QByteArray named = QByteArray::number(other.processId()) + "\ntst_singlecopy\n" +
                             QSysInfo::machineHostName().toUtf8() + "\n";

    int ready[2];
    QCOMPARE(::pipe(ready), 0);
    const QByteArray path = QFile::encodeName(lock);
    const pid_t holder = fork();
    if (holder == 0) {
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT, 0600);
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0 ||
            ::write(fd, named.constData(), size_t(named.size())) != named.size())
            _exit(3);
        [[maybe_unused]] const ssize_t told = ::write(ready[1], "x", 1);
        ::pause();
        _exit(0);
    }
    // Whatever fails below, neither the holder nor the other program outlives the test.
    bool reaped = false;
    const auto cleanUp = qScopeGuard([&] {
        if (!reaped) {
            ::kill(holder, SIGKILL);
            waitpid(holder, nullptr, 0);
        }
        ::close(ready[0]);
        ::close(ready[1]);
        other.kill();
        if (!other.waitForFinished(10000))
            qWarning("sleep, the other program, did not end when killed");
    });
    char byte = 0;
    QCOMPARE(::read(ready[0], &byte, 1), ssize_t(1));

    SingleCopy later(lock);
    QVERIFY(!later.first());
    QVERIFY(!later.wakeFirst());
    QVERIFY(!other.waitForFinished(300));
    QCOMPARE(other.state(), QProcess::Running);

    ::kill(holder, SIGKILL);
    QCOMPARE(waitpid(holder, nullptr, 0), holder);
    reaped = true;
    // With the holder gone, the folder is free.
    QVERIFY(SingleCopy(lock).first());
}

void TestSingleCopy::secondProgramLeavesTheFirstsList()
{
    // The real program, twice, on one folder: the second start ends at once
    // and writes nothing, so it cannot undo what the first keeps.
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("torvane"));
    QVERIFY(QFile::copy(QStringLiteral(TORVANE_EXE), program));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));

    QProcess first;
    first.setProcessEnvironment(environment);
    first.start(program, {});
    QVERIFY2(first.waitForStarted(10000), "the first copy of the program to start");
    const QString data = dir.filePath(QStringLiteral("searchesdata.tvnd"));
    QTRY_VERIFY2_WITH_TIMEOUT(QFile::exists(data) && QFile::exists(dir.filePath("torvane.lock")),
                              "the first copy to write its data file and lock", 20000);
    QFile file(data);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray kept = file.readAll();
    const QDateTime written = QFileInfo(data).lastModified();

    QProcess second;
    second.setProcessEnvironment(environment);
    second.start(program, {});
    QVERIFY2(second.waitForFinished(20000), "the second copy of the program to end");
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(first.state(), QProcess::Running);
    file.seek(0);
    QCOMPARE(file.readAll(), kept);
    QCOMPARE(QFileInfo(data).lastModified(), written);

    first.terminate();
    QVERIFY2(first.waitForFinished(20000), "the first copy of the program to end when asked");
}

void TestSingleCopy::lockThatIsNotOurOwnFileIsRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("symbolic link to a file") << "symlink"
                                             << "symbolic link";
    QTest::newRow("hard link to a file") << "hardlink"
                                         << "hard link";
    QTest::newRow("FIFO") << "fifo"
                          << "not a regular file";
    QTest::newRow("folder") << "folder"
                            << "Is a directory";
    QTest::newRow("another user's file") << "foreign"
                                         << "another user";
}

// The lock file is written to name its holder: written through a link it
// would cut the file the link names, and a pipe could block the start.
void TestSingleCopy::lockThatIsNotOurOwnFileIsRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString lock = dir.filePath(QStringLiteral("torvane.lock"));
    const QString other = dir.filePath(QStringLiteral("notes.txt"));
    const QByteArray kept("notes that must stay exactly as they are\n");
    {
        QFile file(other);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kept);
    }
    const QByteArray name = QFile::encodeName(lock);
    if (kind == u"symlink")
        QCOMPARE(::symlink(QFile::encodeName(other).constData(), name.constData()), 0);
    else if (kind == u"hardlink")
        QCOMPARE(::link(QFile::encodeName(other).constData(), name.constData()), 0);
    else if (kind == u"fifo")
        QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    else if (kind == u"folder")
        QVERIFY(QDir().mkdir(lock));
    else if (kind == u"foreign") {
        QVERIFY(QFile::copy(other, lock));
        if (::chown(name.constData(), 65534, 65534) != 0)
            QSKIP("Only the superuser can give a file to another user here");
    }

    QDeadlineTimer bound(5000);
    SingleCopy copy(lock);
    QVERIFY2(!bound.hasExpired(), "the lock's opening did not return promptly");
    QVERIFY(!copy.first());
    QVERIFY(!copy.wakeFirst());
    QVERIFY2(copy.problem().contains(lock), qPrintable(copy.problem()));
    QVERIFY2(copy.problem().contains(reason), qPrintable(copy.problem()));
    QFile file(other);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), kept);
}

// A copy that finds the folder held signals the holder named in the file at
// once: the holder must be ready for the signal before its name is there.
void TestSingleCopy::copiesStartedTogetherLeaveOneRunning()
{
    constexpr int kRounds = 100;
    constexpr int kCopies = 3;
    for (int round = 0; round < kRounds; ++round) {
        QTemporaryDir dir;
        const QString lock = dir.filePath(QStringLiteral("torvane.lock"));
        int go[2];
        QCOMPARE(::pipe(go), 0);
        pid_t children[kCopies];
        for (pid_t& child : children) {
            child = fork();
            if (child == 0) {
                ::close(go[1]);
                char byte = 0;
                // Held until every copy is ready, then all go at once.
                [[maybe_unused]] const ssize_t got = ::read(go[0], &byte, 1);
                SingleCopy copy(lock);
                if (copy.first()) {
                    // Held long enough for every later copy to signal, a
                    // signal cutting no sleep short.
                    const QDeadlineTimer held(50);
                    while (!held.hasExpired())
                        ::usleep(1000);
                } else {
                    // As soon as the file names the holder, as a copy that
                    // starts a moment later would.
                    const QDeadlineTimer named(2000);
                    while (!copy.wakeFirst() && !named.hasExpired()) {
                    }
                }
                _exit(copy.first() || copy.problem().isEmpty() ? 0 : 3);
            }
        }
        ::close(go[0]);
        ::close(go[1]);
        for (const pid_t child : children) {
            const int status = waitForChild(child, 10000);
            QVERIFY2(status != -1, "a copy did not end within ten seconds");
            QVERIFY2(!WIFSIGNALED(status),
                     qPrintable(QStringLiteral("round %1: a copy ended by signal %2")
                                    .arg(round)
                                    .arg(WTERMSIG(status))));
            QCOMPARE(WEXITSTATUS(status), 0);
        }
    }
}

void TestSingleCopy::programSaysWhyItCannotStart_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a folder where the lock file goes") << "folder"
                                                       << "Is a directory";
    QTest::newRow("a lock file of another user") << "foreign"
                                                 << "another user";
    QTest::newRow("a data folder the user cannot write") << "unwritable"
                                                         << "Permission denied";
    QTest::newRow("a data folder that cannot be made") << "unmakeable"
                                                       << "could not be made";
}

// The real program, where its list and lock go beside it: a folder it cannot
// use ends the start with a message and a failure status, not in silence.
void TestSingleCopy::programSaysWhyItCannotStart()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("torvane"));
    QVERIFY(QFile::copy(QStringLiteral(TORVANE_EXE), program));
    const QString lock = dir.filePath(QStringLiteral("torvane.lock"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const QString home = dir.filePath(QStringLiteral("home"));
    const QString data = home + QStringLiteral("/.local/share/torvane");
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    QProcess copy;
    copy.setProcessEnvironment(environment);
    QString command = program;
    QStringList arguments;
    if (kind == u"folder") {
        QVERIFY(QDir().mkdir(lock));
    } else if (kind == u"foreign") {
        QFile file(lock);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        if (::chown(QFile::encodeName(lock).constData(), 65534, 65534) != 0)
            QSKIP("Only the superuser can give a file to another user here");
    } else if (kind == u"unwritable" || kind == u"unmakeable") {
        // Neither the program's folder nor the home folder may be written:
        // the superuser writes anywhere, so the program then runs as nobody.
        QVERIFY(QDir().mkpath(kind == u"unwritable" ? data : home));
        QVERIFY(!QFile::exists(data) ||
                QFile::setPermissions(data, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther |
                                                QFile::ExeOther));
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner |
                                                      QFile::ReadOther | QFile::ExeOther));
        QVERIFY(QFile::setPermissions(home, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther |
                                                QFile::ExeOther));
        if (::geteuid() == 0) {
            const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
            if (setpriv.isEmpty())
                QSKIP("setpriv is needed to run the program as another user");
            command = setpriv;
            arguments =
                QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                            QStringLiteral("--clear-groups"), program};
        }
    }
    const auto restore = qScopeGuard([&] {
        for (const QString& folder : {dir.path(), home, data})
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    copy.start(command, arguments);
    QVERIFY2(copy.waitForFinished(20000), "the program did not end within twenty seconds");
    QCOMPARE(copy.exitStatus(), QProcess::NormalExit);
    QCOMPARE(copy.exitCode(), 1);
    const QString said = QString::fromLocal8Bit(copy.readAllStandardError());
    QVERIFY2(said.contains(QStringLiteral("torvane.lock")), qPrintable(said));
    QVERIFY2(said.contains(reason), qPrintable(said));
}

QTEST_GUILESS_MAIN(TestSingleCopy)
#include "tst_singlecopy.moc"
