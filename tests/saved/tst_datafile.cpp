/*
 * Checks how DataFile fills a table from its one path and writes it back, with real files in a
 * temporary folder. A missing file yields the default list, which is written at once; a good file
 * is read without asking for the defaults; a refused file is renamed aside and the table stays
 * empty. Saving writes the rows of the whole table, hidden ones included, and throws FileError
 * when it cannot. init gives the tests a fresh folder and path, and most expected bytes come from
 * gridFileBytes on the same table.
 */
#include "common/fileerror.h"
#include "saved/files/datafile.h"
#include "saved/files/gridfile.h"
#include "saved/model/savedtable.h"
#include "saved/model/savedtablegrid.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Each entry is group, bar, phrase: the second one puts the group keywords in column 0 and the
// phrase free shipping in column 1 of row 1.
const QStringList defaults{"ecommerce sites|amazon.com", "keywords|free shipping"};

} // namespace

class TestDataFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void missingFileGetsDefaults();
    void existingFileIsRead();
    void refusedFileIsMovedAside_data();
    void refusedFileIsMovedAside();
    void secondRefusedFileGetsAnotherName();
    void unmovableFileIsNeverReplaced();
    void saveKeepsHiddenRows();
    void saveFailsOnDirectory();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

void TestDataFile::init()
{
    // QtTest runs this before each test function and each data row; replacing the pointer deletes
    // the previous folder with its files, so no leftover of one case reaches the next.
    m_dir = std::make_unique<QTemporaryDir>();
    m_path = m_dir->filePath(QStringLiteral("searchesdata.tvnd"));
}

void TestDataFile::missingFileGetsDefaults()
{
    SavedTable table;
    DataFile file(m_path);
    QCOMPARE(file.load(table, [&] { return defaults; }), QString());
    QCOMPARE(table.rowCount(), 2);
    QCOMPARE(table.text(1, 1), QStringLiteral("free shipping"));
    QCOMPARE(readFile(m_path), gridFileBytes(SavedTableGrid(table), table.columnWidths()));
}

void TestDataFile::existingFileIsRead()
{
    SavedTable written;
    written.setRows({{"g", "a"}, {"", "b"}}, {150, 300});
    writeGridFile(m_path, SavedTableGrid(written), written.columnWidths());
    SavedTable table;
    // The default list is costly to make: not asked for when a file is there.
    int asked = 0;
    QCOMPARE(DataFile(m_path).load(table,
                                   [&] {
                                       ++asked;
                                       return defaults;
                                   }),
             QString());
    QCOMPARE(asked, 0);
    QCOMPARE(table.rowCount(), 2);
    QCOMPARE(table.text(0, 0), QStringLiteral("g"));
    QCOMPARE(table.columnWidths(), (QList<int>{150, 300}));
}

void TestDataFile::refusedFileIsMovedAside_data()
{
    QTest::addColumn<bool>("directory");
    QTest::addColumn<QString>("reason");
    QTest::newRow("corrupt file") << false
                                  << QStringLiteral("File contains no data or corrupt file ");
    QTest::newRow("directory in its place") << true << QStringLiteral("Cannot open file \"");
}

void TestDataFile::refusedFileIsMovedAside()
{
    QFETCH(bool, directory);
    QFETCH(QString, reason);
    const QByteArray corrupt("0,5\r\n1,1,precious\r\n");
    if (directory)
        QVERIFY(QDir().mkdir(m_path));
    else
        writeFile(m_path, corrupt);

    SavedTable table;
    DataFile file(m_path);
    const QString problem = file.load(table, [&] { return defaults; });
    const QString aside = m_dir->filePath(QStringLiteral("searchesdata (unreadable).tvnd"));
    // The path follows the reason directly, which is why the expected reasons end in a blank or an
    // opening quote.
    QVERIFY2(problem.startsWith(reason + m_path), qPrintable(problem));
    QVERIFY2(problem.endsWith("was kept as " + aside + "."), qPrintable(problem));
    // An empty table still counts one row, a blank one, so emptiness is asked with hasNoPhrases
    // and not with rowCount.
    QVERIFY(table.hasNoPhrases());
    QCOMPARE(table.rowCount(), 1);
    if (directory)
        QVERIFY(QFileInfo(aside).isDir());
    else
        QCOMPARE(readFile(aside), corrupt);

    table.append("", "new");
    file.save(table);
    QCOMPARE(readFile(m_path), gridFileBytes(SavedTableGrid(table), table.columnWidths()));
    if (!directory)
        QCOMPARE(readFile(aside), corrupt);
}

void TestDataFile::secondRefusedFileGetsAnotherName()
{
    writeFile(m_dir->filePath(QStringLiteral("searchesdata (unreadable).tvnd")), "first");
    writeFile(m_path, "second");
    SavedTable table;
    const QString problem = DataFile(m_path).load(table, [&] { return defaults; });
    QVERIFY2(problem.contains("searchesdata (unreadable 2).tvnd"), qPrintable(problem));
    QCOMPARE(readFile(m_dir->filePath(QStringLiteral("searchesdata (unreadable).tvnd"))),
             QByteArray("first"));
    QCOMPARE(readFile(m_dir->filePath(QStringLiteral("searchesdata (unreadable 2).tvnd"))),
             QByteArray("second"));
    // After a refusal the defaults are not written either: the path stays free until the next
    // save.
    QVERIFY(!QFileInfo::exists(m_path));
}

void TestDataFile::unmovableFileIsNeverReplaced()
{
    // A folder the user may not write: the unreadable file can be neither moved
    // aside nor replaced. Root may write anywhere, so the check runs as nobody.
    const QByteArray corrupt("0,5\r\n1,1,precious\r\n");
    writeFile(m_path, corrupt);
    QVERIFY(QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::WriteOwner |
                                                     QFile::ExeOwner | QFile::ReadOther |
                                                     QFile::ExeOther));
    QVERIFY(QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    const pid_t child = fork();
    // The child leaves through _exit alone, so it neither deletes the temporary folder it shares
    // with the parent nor reports the test's results a second time. Its code tells which step
    // failed: 10 switching user, 11 the load's message, 12 a save that went through, 13 the save's
    // message.
    if (child == 0) {
        // The group goes first, because after setuid the process may no longer change it. Both
        // calls need root; for an ordinary user the child leaves with 10.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(10);
        SavedTable table;
        DataFile file(m_path);
        const QString problem = file.load(table, [&] { return defaults; });
        if (!problem.endsWith(QStringLiteral("nothing will be saved over it.")))
            ::_exit(11);
        table.append(QString(), QStringLiteral("new"));
        try {
            file.save(table);
            ::_exit(12);
        } catch (const FileError& error) {
            ::_exit(error.message().startsWith("Cannot create file \"" + m_path + "\". ") ? 0 : 13);
        }
    }
    int status = -1;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    QCOMPARE(readFile(m_path), corrupt);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{"searchesdata.tvnd"});
}

void TestDataFile::saveKeepsHiddenRows()
{
    SavedTable table;
    table.appendRows({{"", "red"}, {"", "blue"}, {"", "green"}});
    // The filter leaves blue alone in view, yet three rows must come back from the file, with
    // green still third.
    table.applyFilter("blue", {0, 1});
    DataFile(m_path).save(table);
    const GridFileContent content = readGridFile(m_path);
    QCOMPARE(content.rows.size(), 3);
    QCOMPARE(content.rows[2].phrase, QStringLiteral("green"));
}

void TestDataFile::saveFailsOnDirectory()
{
    QVERIFY(QDir().mkdir(m_path));
    SavedTable table;
    QVERIFY_THROWS_EXCEPTION(FileError, DataFile(m_path).save(table));
    QVERIFY(QFileInfo(m_path).isDir());
}

QTEST_GUILESS_MAIN(TestDataFile)
#include "tst_datafile.moc"
