// Runs the program's real start-up, the same runTorvane that main runs (the
// version check pointed at a closed port, as startup_probe does), and prints
// the process's memory at the points where a user with a big list meets it:
//
//   loaded  the saved searches read at start are in, the writer has encoded
//           them for the next save, and the table's read-ahead is done;
//   added   after a number of Adds (100 unless --adds N says otherwise),
//           each a phrase typed into the saved-searches window's phrase
//           field and its Add button clicked, every save written;
//   sorted  after the filter panel is opened, a letter typed into "Search in
//           results:" and a click on the phrase column's header, every save
//           written;
//   trimmed the same once malloc_trim has handed the heap's free pages back:
//           what glibc keeps that the program no longer uses.
//
// One line a stage: "stage NAME" followed by NAME=VALUE pairs; memory in KiB
// from /proc/self/status and /proc/self/smaps_rollup, the heap's counts from
// mallinfo2 and the 2 MB page blocks in bytes.
//
//   memory_probe --stop-at STAGE     ends the process at once after that
//                                    stage's line, freeing nothing, so that a
//                                    heap profiler's blocks left unfreed are
//                                    what the program held there; a first
//                                    start's run to "loaded" writes the
//                                    default list
//   memory_probe --text-bytes PATH   prints the bytes that the texts of the
//                                    data file at PATH take as UTF-16
//
// Between stages the probe waits until the program is idle: the window's
// list read is over, the saver has written the newest change (finishSaving),
// and every thread of the process together has used next to no processor
// time for a while, longer than the table waits before its read-ahead
// begins. The work of the writer and of the read-ahead runs on threads that
// tell nothing to the outside, so their end is seen by the processor time
// they stop using.

#include "app/application.h"
#include "app/startup.h"
#include "common/phrasefield.h"
#include "saved/files/gridfile.h"
#include "saved/ui/dataform.h"
#include "saved/ui/savedgrid.h"
#include "search/ui/mainform.h"
#include "settings/appglobals.h"
#include "widgets/gridview.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <malloc.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr char kClosedPort[] = "https://127.0.0.1:9/version.php";

// Idle: no more than 2 % of one core used over each 20 ms step, for 400 ms
// on end; well over the table's wait before its read-ahead. A bound keeps a
// program that never settles from holding up the run.
constexpr qint64 kStepMs = 20;
constexpr double kIdleShare = 0.02;
constexpr qint64 kQuietMs = 400;
constexpr qint64 kIdleBoundMs = 120000;

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "memory_probe: %s\n", what);
    std::fflush(stdout);
    std::_Exit(1);
}

qint64 processCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

void waitUntilIdle()
{
    if (!QTest::qWaitFor([] { return !DataForm->busy(); }, int(kIdleBoundMs)))
        fail("the saved searches were never read");
    DataForm->finishSaving();
    QElapsedTimer clock;
    clock.start();
    qint64 quietSince = 0;
    qint64 lastWall = clock.nsecsElapsed();
    qint64 lastCpu = processCpuNs();
    while (clock.elapsed() < kIdleBoundMs) {
        QTest::qWait(int(kStepMs));
        const qint64 wall = clock.nsecsElapsed();
        const qint64 cpu = processCpuNs();
        if (double(cpu - lastCpu) > kIdleShare * double(wall - lastWall))
            quietSince = wall;
        lastWall = wall;
        lastCpu = cpu;
        if (wall - quietSince >= kQuietMs * 1000000)
            return;
    }
    fail("the program did not become idle");
}

// The value of a "Name:   1234 kB" line of a /proc file, in KiB; 0 if missing.
qint64 procField(const char* file, const char* name)
{
    QFile f(QString::fromLatin1(file));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray key = QByteArray(name) + ':';
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

struct Options
{
    int adds = 100;
    QByteArray stopAt;
};

void printStage(const char* name, const Options& options)
{
    const struct mallinfo2 heap = mallinfo2();
    std::printf(
        "stage %s VmRSS=%lld RssAnon=%lld RssFile=%lld AnonHugePages=%lld "
        "heap_in_use=%zu heap_free=%zu heap_mapped=%zu "
        "threads=%lld rows=%d\n",
        name, procField("/proc/self/status", "VmRSS"), procField("/proc/self/status", "RssAnon"),
        procField("/proc/self/status", "RssFile"),
        procField("/proc/self/smaps_rollup", "AnonHugePages"), heap.uordblks, heap.fordblks,
        heap.hblkhd, procField("/proc/self/status", "Threads"), DataForm->table()->rowCount());
    std::fflush(stdout);
    if (options.stopAt == name)
        std::_Exit(0);
}

template <typename T> T* child(const char* name)
{
    T* widget = DataForm->findChild<T*>(QLatin1String(name));
    if (!widget)
        fail(name);
    return widget;
}

void run(const Options& options)
{
    waitUntilIdle();
    printStage("loaded", options);

    // The window as a user opens it for a phrase; Adds go through its
    // phrase field and its Add button.
    DataForm->openFor(PhraseField::Site, QString());
    if (!QTest::qWaitForWindowExposed(DataForm))
        fail("the saved-searches window was not shown");
    auto* wordEdit = child<QLineEdit>("WordEdit");
    auto* addButton = child<QPushButton>("AddWordBtn");
    const int before = DataForm->table()->rowCount();
    for (int i = 1; i <= options.adds; ++i) {
        // Digits: no phrase of the benchmarks' list or the defaults holds
        // one. A phrase there already would bring up a warning box.
        const QString phrase = QStringLiteral("memory probe %1").arg(i);
        if (DataForm->table()->hasPhrase(phrase))
            fail("the data file holds the probe's phrases already");
        wordEdit->clear();
        QTest::keyClicks(wordEdit, phrase);
        QTest::mouseClick(addButton, Qt::LeftButton);
    }
    waitUntilIdle();
    if (DataForm->table()->rowCount() != before + options.adds)
        fail("an Add did not add its phrase");
    printStage("added", options);

    QTest::mouseClick(child<QPushButton>("SearchBtn"), Qt::LeftButton);
    auto* searchEdit = child<QLineEdit>("SearchEdit");
    QTest::keyClick(searchEdit, 'a');
    waitUntilIdle();
    QHeaderView* header = child<TGridView>("DataGrid")->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(1) + 20, header->height() / 2));
    waitUntilIdle();
    printStage("sorted", options);

    malloc_trim(0);
    printStage("trimmed", options);
    QCoreApplication::quit();
}

int textBytes(const char* path)
{
    qint64 units = 0;
    for (const SavedSearch& row : readGridFile(QString::fromLocal8Bit(path)).rows)
        units += row.group.size() + row.phrase.size();
    std::printf("%lld\n", 2 * units);
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc == 3 && std::strcmp(argv[1], "--text-bytes") == 0)
        return textBytes(argv[2]);
    Options options;
    for (int i = 1; i < argc; i += 2) {
        if (i + 1 < argc && std::strcmp(argv[i], "--adds") == 0)
            options.adds = std::atoi(argv[i + 1]);
        else if (i + 1 < argc && std::strcmp(argv[i], "--stop-at") == 0)
            options.stopAt = argv[i + 1];
        else
            fail("usage: memory_probe [--adds N] [--stop-at STAGE] | --text-bytes PATH");
    }
    // The program takes no options of the probe's.
    return runTorvane(1, argv, [options] {
        VersionURL = QString::fromLatin1(kClosedPort);
        // The list is read after the main window's first paint; the stages
        // begin once it is in.
        auto* poll = new QTimer(MainForm);
        QObject::connect(poll, &QTimer::timeout, MainForm, [poll, options] {
            if (DataForm->busy())
                return;
            poll->stop();
            run(options);
        });
        poll->start(5);
    });
}
