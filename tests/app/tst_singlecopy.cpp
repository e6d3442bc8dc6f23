#include "app/singlecopy.h"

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

QTEST_GUILESS_MAIN(TestSingleCopy)
#include "tst_singlecopy.moc"
