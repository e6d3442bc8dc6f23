/*
 * Checks that killing a process while it rewrites a file leaves the old content or the new, whole.
 * killRepeatedly() writes the first version, starts the separate writer program, which swaps two
 * versions without end, kills it and compares the bytes on disk. Both versions are also built
 * here, so the fill characters, lengths and bigTable arguments must agree with the writer's.
 */
#include "bigtable.h"
#include "common/inifile.h"
#include "saved/files/gridfile.h"
#include "saved/model/savedtable.h"
#include "saved/model/savedtablegrid.h"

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
    // Same key and same length of 2000 as in the writer, whose rounds alternate between b and a,
    // starting with b.
    bytes += "[SETTINGS]\r\nDataColsCCBX=1,0,\r\nWorkingDir=" + QByteArray(2000, fill) + "\r\n";
    return bytes;
}

} // namespace

class TestCrashSafe : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void killedSettingsWriteLeavesAWholeFile();
    void killedDataFileWriteLeavesAWholeFile();

private:
    // Starts the writer on path, kills it at random moments, and after each
    // kill checks that the file holds exactly one of the two versions.
    void killRepeatedly(const QString& mode, const QString& path, const QByteArray& before,
                        const QByteArray& after, int rounds, int maxDelayMs);
};

void TestCrashSafe::killRepeatedly(const QString& mode, const QString& path,
                                   const QByteArray& before, const QByteArray& after, int rounds,
                                   int maxDelayMs)
{
    {
        // The inner scope closes the file, and so flushes it, before the writer starts.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(before);
    }
    // A fixed seed repeats the delays from run to run, though where a kill lands still depends on
    // timing.
    QRandomGenerator random(6);
    int sawBefore = 0;
    int sawAfter = 0;
    for (int round = 0; round < rounds; ++round) {
        QProcess writer;
        writer.start(QStringLiteral(CRASHWRITER_EXE), {mode, path});
        // The writer reports only after its first complete write, so the kill falls in its
        // rewriting loop and not in its start-up.
        QVERIFY2(writer.waitForReadyRead(30000), "the writer to report its first write");
        QTest::qSleep(int(random.bounded(maxDelayMs)));
        ::kill(pid_t(writer.processId()), SIGKILL);
        QVERIFY2(writer.waitForFinished(10000), "the killed writer to end");
        // A normal exit would mean that the writer had stopped by itself, for instance over its
        // arguments, and that the kill had tested nothing.
        QCOMPARE(writer.exitStatus(), QProcess::CrashExit);

        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray now = f.readAll();
        QVERIFY2(now == before || now == after,
                 qPrintable(QStringLiteral("round %1: a mixed or cut file of %2 bytes")
                                .arg(round)
                                .arg(now.size())));
        (now == before ? sawBefore : sawAfter)++;
    }
    // For information only: a run in which every kill left the same version still passes.
    qInfo("%d kills: the old file %d times, the new one %d times", rounds, sawBefore, sawAfter);
}

void TestCrashSafe::killedSettingsWriteLeavesAWholeFile()
{
    QTemporaryDir dir;
    killRepeatedly(QStringLiteral("ini"), dir.filePath(QStringLiteral("torvane.ini")),
                   settingsWith('a'), settingsWith('b'), 25, 60);
}

void TestCrashSafe::killedDataFileWriteLeavesAWholeFile()
{
    QTemporaryDir dir;
    SavedTable a;
    SavedTable b;
    a.setRows(bigTable(100000, 1), {});
    b.setRows(bigTable(100000, 2), {});
    // The second argument tells the tables apart. The writer saves table 2 first, the one the file
    // does not hold yet.
    const QByteArray before = gridFileBytes(SavedTableGrid(a), a.columnWidths());
    const QByteArray after = gridFileBytes(SavedTableGrid(b), b.columnWidths());
    const QString path = dir.filePath(QStringLiteral("searchesdata.tvnd"));
    killRepeatedly(QStringLiteral("data"), path, before, after, 25, 400);
    // And the file reads back as a whole table.
    const GridFileContent content = readGridFile(path);
    QCOMPARE(content.rows.size(), 100000);
}

QTEST_GUILESS_MAIN(TestCrashSafe)
#include "tst_crashsafe.moc"
