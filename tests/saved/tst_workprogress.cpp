/*
 * Checks how reportProgress reaches a WorkProgress as a permille, scaled by the ProgressStage
 * objects in force and delivered through a Watch to the thread that made it. The first two tests
 * use these directly, the third reads the figure from a BackgroundWork while its work is held
 * still, and the last expects both file reads to finish at 1000. Watches and stages act for their
 * scope, so the braces in the tests decide where each report counts.
 */
#include "saved/files/contentreader.h"
#include "saved/files/gridfile.h"
#include "saved/files/phraseimport.h"
#include "saved/model/savedtablegrid.h"
#include "saved/work/backgroundwork.h"
#include "saved/work/workprogress.h"

#include "boundedthread.h"
#include "rows.h"

#include <QFile>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

class TestWorkProgress : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void stagesShareTheWhole();
    void onlyTheWatchedThreadTells();
    void loaderShowsItsWorksProgress();
    void readsTellTheirEnd_data();
    void readsTellTheirEnd();
};

void TestWorkProgress::stagesShareTheWhole()
{
    WorkProgress progress;
    // -1 means nothing has been told yet, which differs from a told 0.
    QCOMPARE(progress.permille(), -1);
    {
        const WorkProgress::Watch watch(progress);
        {
            const ProgressStage first(0, 500);
            reportProgress(1, 2);
            QCOMPARE(progress.permille(), 250);
            {
                // A stage inside a stage is a share of it.
                const ProgressStage inner(500, 1000);
                // The inner stage is the second half of 0 to 500, so it runs from 250 to 500 of
                // the whole: 0 of 10 gives 250, and 1 of 1 gives 500.
                reportProgress(0, 10);
                QCOMPARE(progress.permille(), 250);
                reportProgress(1, 1);
                QCOMPARE(progress.permille(), 500);
            }
        }
        const ProgressStage second(500, 1000);
        // A quarter of the stage from 500 to 1000 is 125, so the whole stands at 625.
        reportProgress(1, 4);
        QCOMPARE(progress.permille(), 625);
        // Never back, whatever is told; nothing for a count of nothing.
        reportProgress(0, 4);
        // The 0 of 4 told just before would mean 500, below the 625 already reached, and a total
        // of 0 has no share to work out; both leave the figure as it was.
        reportProgress(5, 0);
        QCOMPARE(progress.permille(), 625);
        // More done than the total counts as all of it, so the figure stops at 1000.
        reportProgress(9, 4);
        QCOMPARE(progress.permille(), 1000);
    }
    progress.reset();
    // The watch ended with the block above, so this report has nowhere to go and the reset figure
    // stays at -1.
    reportProgress(1, 2);
    QCOMPARE(progress.permille(), -1);
}

void TestWorkProgress::onlyTheWatchedThreadTells()
{
    WorkProgress outer;
    WorkProgress inner;
    const WorkProgress::Watch watchOuter(outer);
    {
        // The newer watch takes this thread's reports until its block ends; then the outer one
        // gets them again, as the 2 of 10 below shows.
        const WorkProgress::Watch watchInner(inner);
        reportProgress(1, 10);
        // A helper thread of the work has no watch of its own.
        BoundedThread("the helper thread telling progress", [] { reportProgress(9, 10); }).join();
    }
    reportProgress(2, 10);
    // Had the helper's 9 of 10 counted, one of the two figures would be 900.
    QCOMPARE(inner.permille(), 100);
    QCOMPARE(outer.permille(), 200);
}

void TestWorkProgress::loaderShowsItsWorksProgress()
{
    BackgroundWork loader;
    // The work releases told after its report and then blocks on go, so the test reads the
    // progress at a known point, with the work still running.
    QSemaphore told;
    QSemaphore go;
    bool done = false;
    loader.start<int>(
        [&](std::stop_token) {
            reportProgress(3, 10);
            told.release();
            go.acquire();
            return 1;
        },
        [&](BackgroundWork::Outcome<int>& outcome) { done = outcome.take() == 1; });
    QVERIFY2(told.tryAcquire(1, 10000), "the work to tell how far it has come");
    QCOMPARE(loader.progress().permille(), 300);
    go.release();
    QTRY_VERIFY2_WITH_TIMEOUT(done, "the work's result to come back", 10000);
    // The end of the work neither clears the figure nor lifts it to 1000.
    QCOMPARE(loader.progress().permille(), 300);

    // The next piece of work starts from nothing told.
    done = false;
    loader.start<int>(
        [&](std::stop_token) {
            told.release();
            go.acquire();
            return 1;
        },
        [&](BackgroundWork::Outcome<int>& outcome) { done = outcome.take() == 1; });
    QVERIFY2(told.tryAcquire(1, 10000), "the next work to begin");
    // This work has reported nothing and still waits on go, so the -1 can only come from the new
    // start clearing the 300 left before.
    QCOMPARE(loader.progress().permille(), -1);
    go.release();
    QTRY_VERIFY2_WITH_TIMEOUT(done, "the next work's result to come back", 10000);
}

void TestWorkProgress::readsTellTheirEnd_data()
{
    QTest::addColumn<int>("rows");
    QTest::newRow("a few rows") << 3;
    // Enough for the reader's two halves and several reports on the way.
    QTest::newRow("read in two halves") << 40000;
}

void TestWorkProgress::readsTellTheirEnd()
{
    QFETCH(int, rows);
    QTemporaryDir dir;
    QStringList texts;
    for (int i = 0; i < rows; ++i)
        texts << QStringLiteral("group %1|phrase number %2").arg(i % 7).arg(i);
    SavedTable table;
    table.setRows(rowsOf(texts), {});
    const QString dataPath = dir.filePath(QStringLiteral("list.tvnd"));
    writeGridFile(dataPath, SavedTableGrid(table, SavedTableGrid::Rows::All), table.columnWidths());
    const QString textPath = dir.filePath(QStringLiteral("list.txt"));
    QFile text(textPath);
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write(texts.join(u'\n').toUtf8());
    text.close();

    WorkProgress reading;
    {
        const WorkProgress::Watch watch(reading);
        const SavedTable::Content content = readSavedContent(dataPath);
    }
    QCOMPARE(reading.permille(), 1000);

    WorkProgress importing;
    {
        const WorkProgress::Watch watch(importing);
        SavedTable empty;
        const PhraseImport imported = importPhraseFile(textPath, empty.growth());
        // The running number makes every line different and the table starts empty, so no phrase
        // is dropped as a duplicate and each row adds one.
        QCOMPARE(imported.growth.added(), rows);
    }
    QCOMPARE(importing.permille(), 1000);
}

QTEST_GUILESS_MAIN(TestWorkProgress)
#include "tst_workprogress.moc"
