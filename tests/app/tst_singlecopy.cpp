#include "app/singlecopy.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <fcntl.h>
#include <sys/file.h>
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
};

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

QTEST_GUILESS_MAIN(TestSingleCopy)
#include "tst_singlecopy.moc"
