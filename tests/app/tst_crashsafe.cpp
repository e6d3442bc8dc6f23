/*
 * Kills a process in the middle of rewriting a settings file and checks that the file is still
 * whole. The test writes the first content itself, then starts the writer program 25 times on the
 * same path and ends it with SIGKILL after a short random delay. Whatever the moment, the file
 * must equal one of two complete contents byte for byte.
 */
#include "app/inifile.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

// Thousands of other lines make every rewrite long enough to be caught midway.
QByteArray settingsWith(char fill)
{
    QByteArray bytes = "; Torvane settings\r\n[Other]\r\n";
    for (int i = 0; i < 20000; ++i)
        bytes += "key" + QByteArray::number(i) + "=some value that stays as it is\r\n";
    // The changed section comes last, after more than 800,000 bytes of other lines. The 2000 fill
    // characters must match the length the writer uses, or neither content would ever compare
    // equal.
    bytes += "[SETTINGS]\r\nDataColsCCBX=1,0,\r\nWorkingDir=" + QByteArray(2000, fill) + "\r\n";
    return bytes;
}

} // namespace

class TestCrashSafe : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void killedSettingsWriteLeavesAWholeFile();
};

void TestCrashSafe::killedSettingsWriteLeavesAWholeFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("torvane.ini"));
    const QByteArray before = settingsWith('a');
    const QByteArray after = settingsWith('b');
    {
        // The block closes the file and so flushes it before the first writer reads it.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(before);
    }

    // The fixed seed gives the same series of delays, 0 to 59 ms, on each run.
    QRandomGenerator random(6);
    for (int round = 0; round < 25; ++round) {
        QProcess writer;
        writer.start(QStringLiteral(CRASHWRITER_EXE), {QStringLiteral("ini"), path});
        // The writer reports ready after its first full rewrite and then keeps rewriting, so the
        // kill falls in or between later ones.
        QVERIFY(writer.waitForReadyRead(10000));
        QTest::qSleep(int(random.bounded(60)));
        ::kill(pid_t(writer.processId()), SIGKILL);
        QVERIFY(writer.waitForFinished(10000));
        // Only a death by signal counts: a writer that had returned by itself would have tested
        // nothing.
        QCOMPARE(writer.exitStatus(), QProcess::CrashExit);

        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray now = f.readAll();
        QVERIFY2(now == before || now == after,
                 qPrintable(QStringLiteral("round %1: a mixed or cut file of %2 bytes")
                                .arg(round)
                                .arg(now.size())));
    }
    // Nothing but the settings file is left behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"torvane.ini"});
}

QTEST_GUILESS_MAIN(TestCrashSafe)
#include "tst_crashsafe.moc"
