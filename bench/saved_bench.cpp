// Speed of the saved-search table at 100,000 and 1,000,000 rows, next to floors
// measured on the same data in the same run: F1 reads the data file's bytes,
// F2 writes them to a new file (F2s as every save of ours does: synced and
// renamed over the old file), F3 scans every cell text for a substring.
// Adding a phrase is measured twice with the background saver: the window
// thread's part, and the time until the data file holds it, next to F2s.

#include "benchdata.h"
#include "common/atomicfile.h"
#include "common/filetext.h"
#include "saved/files/datafile.h"
#include "saved/files/gridfile.h"
#include "saved/files/phraseimport.h"
#include "saved/files/snapshotwriter.h"
#include "saved/files/textfiles.h"
#include "saved/listsaver.h"
#include "saved/model/savedtable.h"
#include "saved/model/savedtablegrid.h"
#include "saved/work/backgroundwork.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/mman.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>

namespace {

// The benchmarks' n saved searches, with the data file and a text file of n
// new phrases written beside them.
struct Work
{
    explicit Work(int n) : rows(BenchRows(n))
    {
        for (const SavedSearch& row : std::as_const(rows)) {
            cells << row.group << row.phrase;
            textBytes += (row.group.size() + row.phrase.size()) * 2;
        }
        dataFile = dir.filePath(QStringLiteral("searchesdata.tvnd"));
        WriteBenchDataFile(dataFile, rows);
        QFile file(dataFile);
        file.open(QIODevice::ReadOnly);
        bytes = file.readAll();

        QStringList imported;
        for (int i = 0; i < n; ++i)
            imported << QStringLiteral("new ") + rows[i].phrase;
        textFile = dir.filePath(QStringLiteral("import.txt"));
        writePhraseFile(textFile, imported);
    }

    QTemporaryDir dir;
    QList<SavedSearch> rows;
    QStringList cells;
    qint64 textBytes = 0;
    QString dataFile;
    QString textFile;
    QByteArray bytes;
};

Work& work(int n)
{
    static std::map<int, std::unique_ptr<Work>> made;
    auto& slot = made[n];
    if (!slot)
        slot = std::make_unique<Work>(n);
    return *slot;
}

// As the window reads its list: the file read into a content on the worker,
// then taken whole by the table.
void loadTable(SavedTable& table, const Work& w)
{
    DataFile::Found found = DataFile::read(w.dataFile);
    table.adopt(std::move(*found.content));
}

// The file's bytes read into fresh memory (mapped anew, as a heap that has
// no freed memory to reuse must) allocated once at the file's size, every
// page touched once by the read: the least any reader must do.
void readBytes(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const size_t size = size_t(file.size());
    void* block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        return;
    char* bytes = static_cast<char*>(block);
    size_t done = 0;
    while (done < size) {
        const qint64 got = file.read(bytes + done, qint64(size - done));
        if (got <= 0)
            break;
        done += size_t(got);
    }
    benchmark::DoNotOptimize(bytes);
    munmap(block, size);
}

using Clock = std::chrono::steady_clock;

double secondsOf(const std::function<void()>& run)
{
    const auto start = Clock::now();
    run();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The fastest of a few runs, for a ratio printed beside another case.
double bestOf(const std::function<void()>& run)
{
    double best = 1e9;
    for (int i = 0; i < 5; ++i)
        best = std::min(best, secondsOf(run));
    return best;
}

void F1_ReadBytes(benchmark::State& state)
{
    const Work& w = work(int(state.range(0)));
    for (auto _ : state)
        readBytes(w.dataFile);
}

void F2_WriteBytes(benchmark::State& state)
{
    const Work& w = work(int(state.range(0)));
    const QString path = w.dir.filePath(QStringLiteral("floor.bin"));
    for (auto _ : state) {
        QFile::remove(path);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(w.bytes);
        file.close();
    }
}

// F2 as the program must write: beside the old file, synced, renamed over it.
void F2s_WriteBytesSafely(benchmark::State& state)
{
    const Work& w = work(int(state.range(0)));
    const QString path = w.dir.filePath(QStringLiteral("floor-safe.bin"));
    for (auto _ : state)
        writeFileAtomically(path, w.bytes);
}

void F3_Scan(benchmark::State& state)
{
    const Work& w = work(int(state.range(0)));
    for (auto _ : state) {
        int found = 0;
        for (const QString& cell : w.cells)
            found += cell.contains(QStringLiteral("abc"), Qt::CaseInsensitive);
        benchmark::DoNotOptimize(found);
    }
}

// Not a goal: what fresh memory costs on this machine. The table's texts
// (UTF-16) are mapped anew and every page touched once, as any structure
// that holds them must when the heap has no freed memory to reuse.
void FreshMemoryForTexts(benchmark::State& state)
{
    const Work& w = work(int(state.range(0)));
    const size_t size = size_t(w.textBytes);
    for (auto _ : state) {
        void* block =
            mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED) {
            state.SkipWithError("mmap failed");
            break;
        }
        for (size_t at = 0; at < size; at += 4096)
            static_cast<volatile char*>(block)[at] = 1;
        munmap(block, size);
    }
}

void ReadDataFile(benchmark::State& state)
{
    const Work& w = work(int(state.range(0)));
    double spent = 0;
    for (auto _ : state) {
        // Dropping the table is not part of the reading.
        auto table = std::make_unique<SavedTable>();
        spent += secondsOf([&] { loadTable(*table, w); });
        benchmark::DoNotOptimize(table->rowCount());
        state.PauseTiming();
        table.reset();
        state.ResumeTiming();
    }
    const double f1 = bestOf([&] { readBytes(w.dataFile); });
    state.counters["vs_F1"] = spent / double(state.iterations()) / f1;
}

void WriteDataFile(benchmark::State& state)
{
    const Work& w = work(int(state.range(0)));
    SavedTable table;
    loadTable(table, w);
    DataFile file(w.dir.filePath(QStringLiteral("written.tvnd")));
    for (auto _ : state)
        file.save(table);
}

// One keystroke that must look at every row: a three-letter text that no
// earlier one narrows (each iteration types another), applied to every row,
// and the status bar's counts.
void FilterKeystroke(benchmark::State& state)
{
    const Work& w = work(int(state.range(0)));
    SavedTable table;
    loadTable(table, w);
    const QList<int> columns{SavedTable::GroupColumn, SavedTable::PhraseColumn};
    int serial = 0;
    for (auto _ : state) {
        QString typed;
        for (int n = serial++, k = 0; k < 3; ++k, n /= 26)
            typed += QChar(u'a' + n % 26);
        table.applyFilter(typed, columns);
        benchmark::DoNotOptimize(table.savedCount() + table.groupCount());
    }
}

// The first letter of a word: most rows match, so most are kept.
void FilterFirstLetter(benchmark::State& state)
{
    const Work& w = work(int(state.range(0)));
    SavedTable table;
    loadTable(table, w);
    const QList<int> columns{SavedTable::GroupColumn, SavedTable::PhraseColumn};
    int serial = 0;
    for (auto _ : state) {
        table.applyFilter(QString(QChar(u'a' + serial++ % 26)), columns);
        benchmark::DoNotOptimize(table.savedCount() + table.groupCount());
    }
}

// As the window imports: the file read and split and the grown table made on
// the worker, then taken by the table on the window's thread.
void ImportText(benchmark::State& state)
{
    const Work& w = work(int(state.range(0)));
    double spent = 0;
    double windowPart = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto table = std::make_unique<SavedTable>();
        loadTable(*table, w);
        state.ResumeTiming();
        spent += secondsOf([&] {
            PhraseImport imported = importPhraseFile(w.textFile, table->growth());
            windowPart += secondsOf([&] {
                if (!table->takeGrowth(std::move(imported.growth)))
                    state.SkipWithError("the table refused its growth");
                // As the program does: the imported strings are let go on the
                // background pool, after the table holds its new rows.
                letGoInBackground(std::move(imported.phrases));
            });
        });
        benchmark::DoNotOptimize(table->rowCount());
        // Dropping the table is not part of the import.
        state.PauseTiming();
        table.reset();
        state.ResumeTiming();
    }
    const double read = bestOf([&] {
        SavedTable table;
        loadTable(table, w);
    });
    state.counters["vs_ReadDataFile"] = spent / double(state.iterations()) / read;
    state.counters["window_ms"] = windowPart / double(state.iterations()) * 1000;
}

void AddPhrase(benchmark::State& state)
{
    const Work& w = work(int(state.range(0)));
    SavedTable table;
    loadTable(table, w);
    DataFile file(w.dir.filePath(QStringLiteral("added.tvnd")));
    int serial = 0;
    for (auto _ : state) {
        const QString phrase = QStringLiteral("added phrase %1").arg(++serial);
        if (!table.hasPhrase(phrase))
            table.append(QStringLiteral("group"), phrase);
        file.save(table);
    }
}

// F2s of the same bytes, timed right after each measured save, so that the
// ratio the background saver is held to holds under the same load.
double timeF2s(const Work& w)
{
    QElapsedTimer timer;
    timer.start();
    writeFileAtomically(w.dir.filePath(QStringLiteral("floor-paired.bin")), w.bytes);
    return double(timer.nsecsElapsed()) / 1e6;
}

// A table read from the file with its saver, which has written once, so its
// writer keeps every chunk's lines as after any save of a running program.
struct SavingTable
{
    explicit SavingTable(const Work& w, const QString& name)
        : file(w.dir.filePath(name)), saver(file, table)
    {
        loadTable(table, w);
        QObject::connect(&table, &SavedTable::rowsChanged, &saver, &ListSaver::changed);
        saver.changed();
        saver.finish();
    }

    SavedTable table;
    DataFile file;
    ListSaver saver;
};

// Add a phrase, the window's thread alone: the duplicate test, the append,
// taking the snapshot and handing it to the saver's thread. Timed by a
// stopwatch around just that: resuming the library's timer reads the
// thread's processor time, and that call, the first after waiting for the
// save, stalled for about 2 ms on a virtual machine, which is no part of
// an Add.
void AddPhraseWindowThread(benchmark::State& state)
{
    const Work& w = work(int(state.range(0)));
    SavingTable saving(w, QStringLiteral("added-window.tvnd"));
    int serial = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        const QString phrase = QStringLiteral("added phrase %1").arg(++serial);
        if (!saving.table.hasPhrase(phrase))
            saving.table.append(QStringLiteral("group"), phrase);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        saving.saver.finish();
        QCoreApplication::processEvents();
    }
}

// The pause an Add causes on the window's thread a moment later, when the
// table makes ahead what its filter and sort need: the event loop's turn
// that runs it, once it is due.
void PauseAfterAdd(benchmark::State& state)
{
    const Work& w = work(int(state.range(0)));
    SavedTable table;
    loadTable(table, w);
    const auto turnWhenDue = [] {
        QThread::msleep(150);
        QElapsedTimer timer;
        timer.start();
        QCoreApplication::processEvents();
        return double(timer.nsecsElapsed()) / 1e9;
    };
    turnWhenDue();
    int serial = 0;
    for (auto _ : state) {
        table.append(QStringLiteral("group"), QStringLiteral("added phrase %1").arg(++serial));
        state.SetIterationTime(turnWhenDue());
    }
}

// Add a phrase until the data file holds it (written, synced and renamed
// over the old file), against F2s of the same bytes.
void AddPhraseUntilInFile(benchmark::State& state)
{
    const Work& w = work(int(state.range(0)));
    SavingTable saving(w, QStringLiteral("added-file.tvnd"));
    int serial = 0;
    double total = 0;
    double floor = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const QString phrase = QStringLiteral("added phrase %1").arg(++serial);
        if (!saving.table.hasPhrase(phrase))
            saving.table.append(QStringLiteral("group"), phrase);
        saving.saver.finish();
        total += double(timer.nsecsElapsed()) / 1e6;
        state.PauseTiming();
        QCoreApplication::processEvents();
        floor += timeF2s(w);
        state.ResumeTiming();
    }
    state.counters["F2s_ms"] = floor / double(state.iterations());
    state.counters["ratio_to_F2s"] = total / floor;
}

// A header click on the phrase column, each time reversing the order.
void clickPhraseHeader(SavedTable& table, bool& ascending)
{
    table.sortRows(
        {{SavedTable::PhraseColumn, ascending ? Qt::AscendingOrder : Qt::DescendingOrder}});
    ascending = !ascending;
}

// The table read, then saved once by a writer that keeps its lines.
struct SavedOnce
{
    SavedOnce(const Work& w, const QString& name) : file(w.dir.filePath(name))
    {
        loadTable(table, w);
        file.save(table.snapshot(), writer);
    }

    SavedTable table;
    DataFile file;
    SnapshotWriter writer;
};

// The whole table saved again unchanged: with the writer's kept lines, as a
// save after a change in one place costs; and with none, as the first save.
void ResaveUnchanged(benchmark::State& state)
{
    const Work& w = work(int(state.range(0)));
    SavedOnce saved(w, QStringLiteral("resaved.tvnd"));
    double total = 0;
    double floor = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        saved.file.save(saved.table.snapshot(), saved.writer);
        total += double(timer.nsecsElapsed()) / 1e6;
        state.PauseTiming();
        floor += timeF2s(w);
        state.ResumeTiming();
    }
    state.counters["ratio_to_F2s"] = total / floor;
}

void ResaveWithNothingKept(benchmark::State& state)
{
    const Work& w = work(int(state.range(0)));
    SavedTable table;
    loadTable(table, w);
    DataFile file(w.dir.filePath(QStringLiteral("resaved-cold.tvnd")));
    for (auto _ : state) {
        SnapshotWriter writer;
        file.save(table.snapshot(), writer);
    }
}

// The save after a header click: every row has a new place, so the writer
// encodes every chunk again, in the room of the lines it kept.
void ResaveAfterSort(benchmark::State& state)
{
    SavedOnce saved(work(int(state.range(0))), QStringLiteral("resaved-sorted.tvnd"));
    bool ascending = true;
    for (auto _ : state) {
        state.PauseTiming();
        clickPhraseHeader(saved.table, ascending);
        SavedTable::Snapshot rows = saved.table.snapshot();
        state.ResumeTiming();
        saved.file.save(rows, saved.writer);
    }
}

void HeaderClickSort(benchmark::State& state)
{
    const Work& w = work(int(state.range(0)));
    SavedTable table;
    loadTable(table, w);
    bool ascending = true;
    for (auto _ : state)
        clickPhraseHeader(table, ascending);
}

// The first click after the list is read, once the read-ahead is in: the sort
// makes its buffers then.
void FirstHeaderClickSort(benchmark::State& state)
{
    const Work& w = work(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto table = std::make_unique<SavedTable>();
        loadTable(*table, w);
        table->readAhead();
        table->ClearFilters(); // waits for the read-ahead
        bool ascending = true;
        state.ResumeTiming();
        clickPhraseHeader(*table, ascending);
        state.PauseTiming();
        table.reset();
        state.ResumeTiming();
    }
}

// The same while a save still writes the rows as they were before the click:
// the rows are shared with its snapshot, which must keep them.
void HeaderClickSortWhileSaving(benchmark::State& state)
{
    const Work& w = work(int(state.range(0)));
    SavedTable table;
    loadTable(table, w);
    bool ascending = true;
    for (auto _ : state) {
        state.PauseTiming();
        auto writing = std::make_unique<SavedTable::Snapshot>(table.snapshot());
        state.ResumeTiming();
        clickPhraseHeader(table, ascending);
        state.PauseTiming();
        writing.reset();
        state.ResumeTiming();
    }
}

// Heap held by a table read from the data file, against the UTF-16 size of
// its texts.
void MemoryHeld(benchmark::State& state)
{
    const Work& w = work(int(state.range(0)));
    for (auto _ : state) {
        malloc_trim(0);
        // Big blocks are mapped on their own and counted apart from the heap.
        const auto heldNow = [] {
            const struct mallinfo2 info = mallinfo2();
            return info.uordblks + info.hblkhd;
        };
        const size_t before = heldNow();
        auto table = std::make_unique<SavedTable>();
        loadTable(*table, w);
        // The duplicate index is built by the first Add; count it.
        benchmark::DoNotOptimize(table->hasPhrase(QString()));
        malloc_trim(0);
        const size_t after = heldNow();
        state.counters["held_bytes"] = double(after - before);
        state.counters["text_bytes"] = double(w.textBytes);
        state.counters["ratio"] = double(after - before) / double(w.textBytes);
    }
}

} // namespace

#define TORVANE_BENCH(name)                                                                        \
    BENCHMARK(name)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)

TORVANE_BENCH(F1_ReadBytes);
TORVANE_BENCH(F2_WriteBytes);
TORVANE_BENCH(F2s_WriteBytesSafely);
TORVANE_BENCH(F3_Scan);
TORVANE_BENCH(FreshMemoryForTexts);
TORVANE_BENCH(ReadDataFile);
TORVANE_BENCH(WriteDataFile);
TORVANE_BENCH(FilterKeystroke);
TORVANE_BENCH(FilterFirstLetter);
TORVANE_BENCH(ImportText);
TORVANE_BENCH(AddPhrase);
// Each iteration waits for a whole write: a fixed count keeps the run short.
TORVANE_BENCH(AddPhraseWindowThread)->Iterations(20)->UseManualTime();
TORVANE_BENCH(AddPhraseUntilInFile)->Iterations(20);
TORVANE_BENCH(PauseAfterAdd)->UseManualTime()->Iterations(10);
TORVANE_BENCH(ResaveUnchanged);
TORVANE_BENCH(ResaveWithNothingKept);
TORVANE_BENCH(ResaveAfterSort);
TORVANE_BENCH(HeaderClickSort);
BENCHMARK(FirstHeaderClickSort)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
TORVANE_BENCH(HeaderClickSortWhileSaving);
TORVANE_BENCH(MemoryHeld)->Iterations(1);

// The saver hands results back through the event loop.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
