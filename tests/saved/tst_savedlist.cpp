/*
 * Checks that a SavedList reads a data file into a SavedTable and writes the table back after its
 * changes, one write at a time. Each test gets a new temporary folder and table, builds its own
 * list over both, and has the file read before it changes the table. Signal spies and lambdas
 * record the order of reads, saves and failures, and the file's bytes are compared with those
 * tableBytes makes from the table.
 */
#include "saved/files/gridfile.h"
#include "saved/model/savedtable.h"
#include "saved/model/savedtablegrid.h"
#include "saved/savedlist.h"

#include "rows.h"
#include "testfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

constexpr int kWaitMs = 10000;

// Rows::All takes in rows a filter would hide, and the widths go in too, so comparing these bytes
// with the file covers the whole table.
QByteArray tableBytes(const SavedTable& table)
{
    return gridFileBytes(SavedTableGrid(table, SavedTableGrid::Rows::All), table.columnWidths());
}

} // namespace

class TestSavedList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void readsTheDataFileWhenAsked();
    void savesFollowEveryChangeOneAtATime();
    void finishSavingWritesTheNewest();
    void aFailingWriteIsToldOncePerChange();

private:
    // Writes rows to the data file and reads it into m_table through list.
    void readInto(SavedList& list, const QStringList& rows);

    // Replacing this pointer in init also removes the folder of the test before.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
    std::unique_ptr<SavedTable> m_table;
};

void TestSavedList::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_path = m_dir->filePath(QStringLiteral("searchesdata.tvnd"));
    m_table = std::make_unique<SavedTable>();
}

// The spy is set before readList is called, so the signal cannot come unseen. On return the table
// holds rows, and what a test changes from then on is what has to be saved.
void TestSavedList::readInto(SavedList& list, const QStringList& rows)
{
    SavedTable written;
    written.setRows(rowsOf(rows), {});
    writeFile(m_path, tableBytes(written));
    QSignalSpy arrived(&list, &SavedList::listArrived);
    list.readList();
    QVERIFY(arrived.wait(kWaitMs));
}

void TestSavedList::readsTheDataFileWhenAsked()
{
    SavedTable written;
    written.setRows(rowsOf({"g|one", "two"}), {});
    const QByteArray bytes = tableBytes(written);
    writeFile(m_path, bytes);

    SavedList list(m_path, *m_table);
    // Not yet asked: still to be read, and nothing is read.
    QVERIFY(list.busy());
    QVERIFY(!list.listAsked() && !list.listIn());
    QCoreApplication::processEvents();
    QVERIFY(m_table->hasNoPhrases());

    QSignalSpy ended(&list, &SavedList::workEnded);
    QSignalSpy arrived(&list, &SavedList::listArrived);
    QSignalSpy problems(&list, &SavedList::listProblem);
    QSignalSpy started(&list, &SavedList::saveStarted);
    // A second call while the first read is pending must not start another: one listArrived
    // answers both.
    list.readList();
    list.readList();
    QVERIFY(list.listAsked() && list.busy());
    QVERIFY(arrived.wait(kWaitMs));
    QCOMPARE(ended.size(), 1);
    QCOMPARE(arrived.size(), 1);
    QVERIFY(list.listIn() && !list.busy());
    // "two" has no bar, so it is a phrase without a group and comes back as "|two".
    QCOMPARE(allRows(*m_table), (QStringList{"g|one", "|two"}));
    QCOMPARE(problems.size(), 0);
    // The file holds the list read: nothing is written.
    list.finishSaving();
    QCOMPARE(started.size(), 0);
    QCOMPARE(readFile(m_path), bytes);
}

void TestSavedList::savesFollowEveryChangeOneAtATime()
{
    SavedList list(m_path, *m_table);
    readInto(list, {"start"});
    QStringList events;
    connect(&list, &SavedList::saveStarted, this, [&] { events << "started"; });
    connect(&list, &SavedList::saveFinished, this, [&] { events << "finished"; });
    QSignalSpy failed(&list, &SavedList::failed);

    // Events run at i = 0, 3, 6 and so on up to 39, so after the first row, rows come three at a
    // time with no event loop between them.
    for (int i = 0; i < 40; ++i) {
        m_table->append(QString(), QStringLiteral("phrase %1").arg(i));
        if (i % 3 == 0)
            QCoreApplication::processEvents();
    }
    // The last write started takes the newest rows; none overlaps another.
    QTRY_VERIFY_WITH_TIMEOUT(!events.isEmpty() && events.last() == "finished" &&
                                 readFile(m_path) == tableBytes(*m_table),
                             kWaitMs);
    QVERIFY(events.size() >= 2);
    // Even places hold "started" and odd ones "finished"; two "started" in a row would mean
    // overlapping writes.
    for (qsizetype i = 0; i < events.size(); ++i)
        QCOMPARE(events[i], QString(i % 2 == 0 ? "started" : "finished"));
    QCOMPARE(failed.size(), 0);
    QCOMPARE(list.unsavedChanges(), QString());
}

void TestSavedList::finishSavingWritesTheNewest()
{
    {
        // The inner scope destroys the list while m_table lives on, so the last append has to
        // reach the file through the list's destruction.
        SavedList list(m_path, *m_table);
        readInto(list, {"start"});
        m_table->append(QString(), QStringLiteral("in the write under way"));
        m_table->append(QString(), QStringLiteral("waiting"));
        // No event loop: finishing waits for the write, then writes the rest.
        list.finishSaving();
        QCOMPARE(readFile(m_path), tableBytes(*m_table));

        // Going away does the same.
        m_table->append(QString(), QStringLiteral("last"));
    }
    QCOMPARE(allRows(*m_table),
             (QStringList{"|start", "|in the write under way", "|waiting", "|last"}));
    QCOMPARE(readFile(m_path), tableBytes(*m_table));
}

void TestSavedList::aFailingWriteIsToldOncePerChange()
{
    SavedList list(m_path, *m_table);
    readInto(list, {"start"});
    QSignalSpy failed(&list, &SavedList::failed);
    QSignalSpy finished(&list, &SavedList::saveFinished);
    // A folder where the file goes: no write can take its name.
    QVERIFY(QFile::remove(m_path) && QDir().mkdir(m_path));

    m_table->append(QString(), QStringLiteral("one"));
    // saveFinished comes after a failed write too, so it counts attempts while failed counts
    // failures.
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, kWaitMs);
    QCOMPARE(failed.size(), 1);
    const QString box = failed[0][0].toString();
    QVERIFY2(box.startsWith("Cannot create file \"" + m_path + "\". ") && box.endsWith(u'.'),
             qPrintable(box));
    // unsavedChanges gives the same message without its closing full stop, and is empty once a
    // write succeeds.
    QCOMPARE(list.unsavedChanges() + u'.', box);
    // Not tried again on its own.
    QTest::qWait(50);
    QCOMPARE(failed.size(), 1);

    m_table->append(QString(), QStringLiteral("two"));
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, kWaitMs);
    QCOMPARE(failed.size(), 2);

    // rmdir removes an empty folder alone, so this also shows that the failed writes left nothing
    // inside.
    QVERIFY(QDir().rmdir(m_path));
    m_table->append(QString(), QStringLiteral("three"));
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 3, kWaitMs);
    QCOMPARE(failed.size(), 2);
    QCOMPARE(list.unsavedChanges(), QString());
    // One successful write brings along the rows of the two that failed, since it takes the whole
    // table.
    QCOMPARE(readGridFile(m_path).rows, rowsOf({"start", "one", "two", "three"}));
}

QTEST_GUILESS_MAIN(TestSavedList)
#include "tst_savedlist.moc"
