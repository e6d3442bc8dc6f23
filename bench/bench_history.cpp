// Speed of the search history at 100,000 recorded runs, each measured beside
// its floor in the same iterations, so the ratio holds on a busy machine too:
// opening the history (read the file, build the records) against reading the
// file's bytes into fresh memory; one append against a synced append of the
// same bytes. Goals: open at most 3 times its floor, append at most 2 times.

#include "search/searchhistory.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr int kRuns = 100000;

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

QString randomText(QRandomGenerator& random, int length)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz    ";
    QString text;
    for (int i = 0; i < length; ++i)
        text += QChar(letters[random.bounded(int(sizeof letters) - 1)]);
    return text;
}

SearchRecord randomRun(QRandomGenerator& random, int serial)
{
    SearchRequest request;
    request.firstPhrase = randomText(random, 10 + int(random.bounded(31)));
    if (random.bounded(3) == 0)
        request.secondPhrase = randomText(random, 5 + int(random.bounded(16)));
    for (bool& ticked : request.ticked)
        ticked = random.bounded(3) == 0;
    request.ticked[int(random.bounded(kPostTypeCount))] = true;
    request.period = PeriodChoice(random.bounded(6));
    request.dtStart = QDate(2020, 1, 1).addDays(random.bounded(1000));
    request.dtEnd = request.dtStart.addDays(random.bounded(300));
    const QDateTime now = QDateTime(QDate(2026, 1, 1), QTime(8, 0), Qt::OffsetFromUTC, 3600)
                              .addSecs(qint64(serial) * 120);
    return recordOf(request, now);
}

// 100,000 runs of phrases of 10 to 40 letters, a third with a second phrase,
// from a fixed seed.
struct Work
{
    Work()
    {
        QRandomGenerator random(7);
        QByteArray bytes;
        for (int i = 0; i < kRuns; ++i)
            bytes += recordToJson(randomRun(random, i)) + '\n';
        path = dir.filePath(QStringLiteral("searchhistory.jsonl"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        size = bytes.size();
        one = randomRun(random, kRuns);
        line = recordToJson(one) + '\n';
    }

    QTemporaryDir dir;
    QString path;
    qint64 size = 0;
    SearchRecord one;
    QByteArray line;
};

Work& work()
{
    static Work made;
    return made;
}

// The floor of opening: the file's bytes in memory the process has not
// touched before, so every page is faulted in once, as any copy must.
void readIntoFreshMemory(const Work& w)
{
    const size_t size = size_t(w.size);
    void* block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    const int fd = open(QFile::encodeName(w.path).constData(), O_RDONLY | O_CLOEXEC);
    size_t done = 0;
    while (done < size) {
        const ssize_t got = read(fd, static_cast<char*>(block) + done, size - done);
        if (got <= 0)
            break;
        done += size_t(got);
    }
    close(fd);
    benchmark::DoNotOptimize(static_cast<char*>(block)[size - 1]);
    munmap(block, size);
}

void OpenHistory(benchmark::State& state)
{
    const Work& w = work();
    const SearchHistory history(w.path);
    double floor = 0;
    double open = 0;
    qsizetype runs = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        readIntoFreshMemory(w);
        floor += secondsSince(start);
        start = Clock::now();
        std::optional<HistoryContent> content(history.read());
        const double took = secondsSince(start);
        open += took;
        state.SetIterationTime(took);
        runs = content->entries.size();
        // Letting go of the records is not part of opening.
        content.reset();
    }
    if (runs != kRuns)
        state.SkipWithError("not every run was read");
    const double n = double(state.iterations());
    state.counters["floor_ms"] = floor / n * 1e3;
    state.counters["open_ms"] = open / n * 1e3;
    state.counters["ratio"] = open / floor;
    state.counters["goal"] = 3;
    state.counters["file_MB"] = double(w.size) / 1e6;
}

// The floor of an append: the same bytes, appended and synced as plainly as
// the system allows.
void appendBytes(const QString& path, const QByteArray& bytes)
{
    const int fd =
        open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    benchmark::DoNotOptimize(write(fd, bytes.constData(), size_t(bytes.size())));
    fdatasync(fd);
    close(fd);
}

void AppendRun(benchmark::State& state)
{
    const Work& w = work();
    const QString floorPath = w.dir.filePath(QStringLiteral("floor.jsonl"));
    const SearchHistory history(w.dir.filePath(QStringLiteral("appended.jsonl")));
    double floor = 0;
    double append = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        appendBytes(floorPath, w.line);
        floor += secondsSince(start);
        start = Clock::now();
        history.append(w.one);
        const double took = secondsSince(start);
        append += took;
        state.SetIterationTime(took);
    }
    const double n = double(state.iterations());
    state.counters["floor_us"] = floor / n * 1e6;
    state.counters["append_us"] = append / n * 1e6;
    state.counters["ratio"] = append / floor;
    state.counters["goal"] = 2;
}

} // namespace

BENCHMARK(OpenHistory)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(AppendRun)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(3);

BENCHMARK_MAIN();
