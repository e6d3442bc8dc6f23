#include "app/singlecopy.h"

#include <QDateTime>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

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
    QVERIFY(woken.wait(5000));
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
    QVERIFY(first.waitForStarted());
    const QString data = dir.filePath(QStringLiteral("searchesdata.tvnd"));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(data) && QFile::exists(dir.filePath("torvane.lock")),
                             20000);
    QFile file(data);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray kept = file.readAll();
    const QDateTime written = QFileInfo(data).lastModified();

    QProcess second;
    second.setProcessEnvironment(environment);
    second.start(program, {});
    QVERIFY(second.waitForFinished(20000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(first.state(), QProcess::Running);
    file.seek(0);
    QCOMPARE(file.readAll(), kept);
    QCOMPARE(QFileInfo(data).lastModified(), written);

    first.terminate();
    QVERIFY(first.waitForFinished(20000));
}

QTEST_GUILESS_MAIN(TestSingleCopy)
#include "tst_singlecopy.moc"
