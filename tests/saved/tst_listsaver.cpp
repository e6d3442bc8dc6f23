#include "common/fileerror.h"
#include "saved/files/datafile.h"
#include "saved/files/gridfile.h"
#include "saved/listsaver.h"
#include "saved/model/savedtable.h"
#include "saved/model/savedtablegrid.h"
#include "testfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr int kChildStartRows = 3000;

// The rows the child holds after `count` rows: always the same sequence, so
// a file can be checked against it by its length alone.
SavedSearch childRow(int i)
{
    return {i % 3 == 0 ? QString() : QStringLiteral("group %1").arg(i % 17),
            QStringLiteral("phrase number %1").arg(i)};
}

// The child process of the kill test: adds a row at every turn of its event
// loop and prints the row count of every version the file was seen to hold,
// until it is killed.
int keepAdding(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    SavedTable table;
    QList<SavedSearch> start;
    for (int i = 0; i < kChildStartRows; ++i)
        start.append(childRow(i));
    table.setRows(start, {});
    DataFile file(QString::fromLocal8Bit(argv[2]));
    ListSaver saver(file, table);
    QObject::connect(&table, &SavedTable::rowsChanged, &saver, &ListSaver::changed);
    // Every change adds one row: version v holds the start rows and v more.
    QObject::connect(&saver, &ListSaver::saved, [](quint64 version) {
        std::printf("%llu\n", static_cast<unsigned long long>(kChildStartRows + version));
        std::fflush(stdout);
    });
    QObject::connect(&saver, &ListSaver::failed, [](const QString& message) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
        QCoreApplication::exit(1);
    });
    QTimer adder;
    QObject::connect(&adder, &QTimer::timeout, [&] {
        const SavedSearch row = childRow(table.totalRows());
        table.append(row.group, row.phrase);
    });
    adder.start(0);
    return app.exec();
}

QByteArray gridWriterBytes(const SavedTable& table)
{
    return gridFileBytes(SavedTableGrid(table, SavedTableGrid::Rows::All), table.columnWidths());
}

} // namespace

class TestListSaver : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void changesDuringAWriteAreCoalesced();
    void writesNeverGoBack();
    void failureIsReportedOnceAndRetriedByTheNextChange_data();
    void failureIsReportedOnceAndRetriedByTheNextChange();
    void finishWaitsAndWritesTheNewest();
    void finishReportsAFailureQuietly();
    void killedWhileSavingLeavesAWholeRecentList();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

void TestListSaver::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_path = m_dir->filePath(QStringLiteral("searchesdata.tvnd"));
}

void TestListSaver::changesDuringAWriteAreCoalesced()
{
    SavedTable table;
    DataFile file(m_path);
    ListSaver saver(file, table);
    connect(&table, &SavedTable::rowsChanged, &saver, &ListSaver::changed);
    QSignalSpy started(&saver, &ListSaver::saveStarted);
    QSignalSpy saved(&saver, &ListSaver::saved);
    QSignalSpy finished(&saver, &ListSaver::saveFinished);

    // Results come back through the event loop, so every change after the
    // first finds a write under way.
    for (int i = 0; i < 50; ++i)
        table.append(QString(), QStringLiteral("phrase %1").arg(i));
    QCOMPARE(started.size(), 1);
    QVERIFY(saver.pending() && saver.saving());

    // The first write's end starts one more, of the newest version.
    QTRY_VERIFY2_WITH_TIMEOUT(!saver.pending(), "the background save to end", 10000);
    QCOMPARE(started.size(), 2);
    QCOMPARE(finished.size(), 2);
    QCOMPARE(saved.size(), 2);
    QCOMPARE(saved[0][0].toULongLong(), 1u);
    QCOMPARE(saved[1][0].toULongLong(), 50u);
    QCOMPARE(readFile(m_path), gridWriterBytes(table));
    QVERIFY(saver.lastError().isEmpty());
}

void TestListSaver::writesNeverGoBack()
{
    SavedTable table;
    table.setRows({{QStringLiteral("g"), QStringLiteral("first")}}, {});
    DataFile file(m_path);
    ListSaver saver(file, table);
    connect(&table, &SavedTable::rowsChanged, &saver, &ListSaver::changed);
    QSignalSpy saved(&saver, &ListSaver::saved);
    QSignalSpy changes(&table, &SavedTable::rowsChanged);

    // Changes of every kind, with the event loop turning between some of
    // them, so writes end at every point of the sequence.
    QRandomGenerator random(7);
    for (int i = 0; i < 300; ++i) {
        switch (random.bounded(4)) {
        case 0:
            table.sortRows({{SavedTable::PhraseColumn, Qt::DescendingOrder}});
            break;
        case 1:
            table.deleteRows(0, 0);
            break;
        default:
            table.append(QStringLiteral("g%1").arg(i % 5), QStringLiteral("phrase %1").arg(i));
        }
        if (random.bounded(3) == 0)
            QCoreApplication::processEvents();
    }
    QTRY_VERIFY2_WITH_TIMEOUT(!saver.pending(), "the background save to end", 10000);
    for (qsizetype i = 1; i < saved.size(); ++i)
        QVERIFY(saved[i][0].toULongLong() > saved[i - 1][0].toULongLong());
    QCOMPARE(saved.last()[0].toULongLong(), quint64(changes.size()));
    QCOMPARE(readFile(m_path), gridWriterBytes(table));
}

void TestListSaver::failureIsReportedOnceAndRetriedByTheNextChange_data()
{
    QTest::addColumn<QString>("blocked");
    QTest::addColumn<QString>("path");
    // A folder where the file goes: the new file cannot take its name.
    QTest::newRow("folder at the file") << "searchesdata.tvnd"
                                        << "searchesdata.tvnd";
    // A file where the folder goes: not even the new file beside can be made.
    QTest::newRow("file at the folder") << "data"
                                        << "data/searchesdata.tvnd";
}

void TestListSaver::failureIsReportedOnceAndRetriedByTheNextChange()
{
    QFETCH(QString, blocked);
    QFETCH(QString, path);
    const QString blocker = m_dir->filePath(blocked);
    const bool folderAtFile = blocked == path;
    if (folderAtFile)
        QVERIFY(QDir().mkdir(blocker));
    else
        writeFile(blocker, "in the way");

    SavedTable table;
    DataFile file(m_dir->filePath(path));
    ListSaver saver(file, table);
    connect(&table, &SavedTable::rowsChanged, &saver, &ListSaver::changed);
    QSignalSpy failed(&saver, &ListSaver::failed);
    QSignalSpy finished(&saver, &ListSaver::saveFinished);

    table.append(QString(), QStringLiteral("one"));
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
    QCOMPARE(failed.size(), 1);
    const QString message = failed[0][0].toString();
    QVERIFY2(message.startsWith("Cannot create file \"" + file.path() + "\". "),
             qPrintable(message));
    QCOMPARE(saver.lastError(), message);
    // The change stays pending and is not tried again on its own.
    QVERIFY(saver.pending());
    QVERIFY(!saver.saving());
    QCoreApplication::processEvents();
    QCOMPARE(failed.size(), 1);

    // The next change tries again; it fails again, once.
    table.append(QString(), QStringLiteral("two"));
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, 10000);
    QCOMPARE(failed.size(), 2);

    if (folderAtFile)
        QVERIFY(QDir().rmdir(blocker));
    else
        QVERIFY(QFile::remove(blocker) && QDir().mkdir(blocker));
    table.append(QString(), QStringLiteral("three"));
    QTRY_VERIFY2_WITH_TIMEOUT(!saver.pending(), "the background save to end", 10000);
    QCOMPARE(failed.size(), 2);
    QVERIFY(saver.lastError().isEmpty());
    QCOMPARE(readGridFile(file.path()).rows,
             (QList<SavedSearch>{{{}, "one"}, {{}, "two"}, {{}, "three"}}));
}

void TestListSaver::finishWaitsAndWritesTheNewest()
{
    SavedTable table;
    table.setRows({{QString(), QStringLiteral("start")}}, {});
    DataFile file(m_path);
    {
        ListSaver saver(file, table);
        connect(&table, &SavedTable::rowsChanged, &saver, &ListSaver::changed);
        table.append(QString(), QStringLiteral("in the write under way"));
        table.append(QString(), QStringLiteral("waiting"));
        QVERIFY(saver.finish());
        QVERIFY(!saver.pending() && !saver.saving());
        QCOMPARE(readFile(m_path), gridWriterBytes(table));

        // Going away does the same.
        table.append(QString(), QStringLiteral("last"));
        table.append(QString(), QStringLiteral("very last"));
    }
    QCOMPARE(readFile(m_path), gridWriterBytes(table));
}

void TestListSaver::finishReportsAFailureQuietly()
{
    QVERIFY(QDir().mkdir(m_path));
    SavedTable table;
    DataFile file(m_path);
    ListSaver saver(file, table);
    connect(&table, &SavedTable::rowsChanged, &saver, &ListSaver::changed);
    QSignalSpy failed(&saver, &ListSaver::failed);
    table.append(QString(), QStringLiteral("kept in the table"));
    QVERIFY(!saver.finish());
    QVERIFY(saver.pending());
    QVERIFY(saver.lastError().startsWith("Cannot create file \"" + m_path));
    QCoreApplication::processEvents();
    QCOMPARE(failed.size(), 0);
}

void TestListSaver::killedWhileSavingLeavesAWholeRecentList()
{
    QRandomGenerator random(20240315);
    for (int round = 0; round < 30; ++round) {
        const QString path = m_dir->filePath(QStringLiteral("round%1.tvnd").arg(round));
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {"--keep-adding", path});
        QVERIFY2(child.waitForStarted(10000), "the child adding rows to start");
        // Killed after its first reported save, at a moment of the seed's choosing.
        QVERIFY2(child.waitForReadyRead(10000), "the child to report its first save");
        QThread::usleep(random.bounded(30000));
        child.kill();
        QVERIFY2(child.waitForFinished(10000), "the killed child to end");
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        const QList<QByteArray> lines = child.readAllStandardOutput().split('\n');
        // The last line is empty or cut short by the kill.
        QVERIFY(lines.size() >= 2);
        const int reported = lines[lines.size() - 2].toInt();
        QVERIFY(reported > kChildStartRows);

        GridFileContent content;
        try {
            content = readGridFile(path);
        } catch (const FileError& error) {
            QFAIL(qPrintable(QStringLiteral("round %1: %2").arg(round).arg(error.message())));
        }
        QVERIFY2(content.rows.size() >= reported,
                 qPrintable(QStringLiteral("round %1: %2 rows in the file, %3 reported")
                                .arg(round)
                                .arg(content.rows.size())
                                .arg(reported)));
        for (int i = 0; i < content.rows.size(); ++i) {
            if (content.rows[i] != childRow(i))
                QFAIL(qPrintable(QStringLiteral("round %1: row %2 differs").arg(round).arg(i)));
        }
    }
}

int main(int argc, char* argv[])
{
    if (argc == 3 && std::strcmp(argv[1], "--keep-adding") == 0)
        return keepAdding(argc, argv);
    QCoreApplication app(argc, argv);
    TestListSaver test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_listsaver.moc"
