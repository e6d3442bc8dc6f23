/*
 * Checks that a history kept as one JSON record per line survives reading, appending, removing,
 * clearing, trimming, failed writes and killed writers. The helpers build records, which reach the
 * disk through SearchHistory or as raw bytes; the tests then compare the file's bytes and what
 * read() makes of them. Qt Test runs init() before each test function and data row, so each case
 * starts in an empty temporary folder. Some failure cases lower limits of the test process itself,
 * which must be restored before the file is looked at again.
 */
#include "search/searchhistory.h"

#include "common/fileerror.h"
#include "testfiles.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>
#include <functional>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

namespace {

// Equal arguments give equal records and equal bytes, so the tests can rebuild the expected file
// content instead of storing it. The minute must stay within 0 to 59, or QTime is invalid.
SearchRecord run(const QString& phrase, int minute = 0)
{
    SearchRequest request;
    request.firstPhrase = phrase;
    request.ticked[0] = request.ticked[1] = true;
    request.period = PeriodChoice::LastMonth;
    return recordOf(request,
                    QDateTime(QDate(2026, 12, 13), QTime(19, minute, 5), Qt::OffsetFromUTC, 3600));
}

QByteArray lineOf(const SearchRecord& record)
{
    return recordToJson(record) + '\n';
}

// A history of five lines: records, one written by hand with blanks and a
// field this version does not know, and one that cannot be read.
const QByteArray kHandWritten =
    R"({ "format": 1, "time": "2026-12-13T19:01:05+01:00", "today": "2026-12-13", )"
    R"("phrase": "by hand", "second": "", "types": ["top"], "period": "anytime", "label": "x" })"
    "\n";
const QByteArray kBroken = "{\"format\":1,\"time\":\"2026-12-13T19:0\n";

// Counted from zero, the lines are 0 first, 1 by hand, 2 broken, 3 fourth and 4 fifth.
// HistoryEntry::line and remove() use these numbers, in which the broken line keeps its place.
QByteArray fiveLines()
{
    return lineOf(run(QStringLiteral("first"))) + kHandWritten + kBroken +
           lineOf(run(QStringLiteral("fourth"), 4)) + lineOf(run(QStringLiteral("fifth"), 5));
}

QStringList phrasesOf(const HistoryContent& content)
{
    QStringList phrases;
    for (const HistoryEntry& entry : content.entries)
        phrases << entry.record.request.firstPhrase;
    return phrases;
}

// Lowers one of this process's soft limits until the guard goes.
class LoweredLimit
{
public:
    // Changes only the soft limit. The hard limit stays as it was, which lets an unprivileged
    // process raise the soft one again in the destructor.
    LoweredLimit(int resource, rlim_t value) : m_resource(resource)
    {
        getrlimit(resource, &m_saved);
        rlimit lowered = m_saved;
        lowered.rlim_cur = value;
        m_ok = setrlimit(resource, &lowered) == 0;
    }
    ~LoweredLimit() { setrlimit(m_resource, &m_saved); }
    bool ok() const { return m_ok; }

private:
    int m_resource;
    rlimit m_saved{};
    bool m_ok = false;
};

// The lowest free descriptor: with the limit there, nothing more can be opened.
rlim_t openDescriptors()
{
    // dup() returns the lowest free number, and RLIMIT_NOFILE is one more than the highest number
    // allowed. With 0 to 4 in use it returns 5, and a limit of 5 permits just those five.
    const int fd = dup(0);
    close(fd);
    return rlim_t(fd);
}

} // namespace

// The slots ending in _data supply the rows for the test of the same name. The tests share only
// m_dir, which init() replaces, deleting the previous folder.
class TestSearchHistory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void appendedRunsReadBack();
    void missingFileIsEmpty();
    void brokenLineIsSkippedWithoutRewriting();
    void lineEndsAndBlankLines_data();
    void lineEndsAndBlankLines();
    void tornLastLineStaysApartFromTheNextRecord();
    void removeKeepsOtherLinesByteForByte();
    void clearLeavesAnEmptyFile();
    void failedRewriteLeavesTheFile_data();
    void failedRewriteLeavesTheFile();
    void failedAppendSaysWhy_data();
    void failedAppendSaysWhy();
    void killedAppendsLoseNoSyncedRun();
    void appendRefusesWhatIsNotAFile_data();
    void appendRefusesWhatIsNotAFile();
    void oversizedHistoryKeepsItsNewestRuns();
    void appendPastTheLimitKeepsTheNewestHalf();

private:
    QString path() const { return m_dir->filePath(QString::fromUtf16(kSearchHistoryFileName)); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestSearchHistory::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
}

void TestSearchHistory::appendedRunsReadBack()
{
    const SearchHistory history(path());
    const QList<SearchRecord> runs{run(QStringLiteral("one")), run(QStringLiteral("two \"2\""), 1),
                                   run(QStringLiteral("три\nthree"), 2)};
    for (const SearchRecord& r : runs)
        history.append(r);

    // The break inside the third phrase has to be escaped: written raw, it would split that record
    // over two lines.
    QCOMPARE(readFile(path()), lineOf(runs[0]) + lineOf(runs[1]) + lineOf(runs[2]));
    struct stat info
    {};
    QCOMPARE(stat(QFile::encodeName(path()).constData(), &info), 0);
    QCOMPARE(info.st_mode & 0777, mode_t(0600));

    const HistoryContent content = history.read();
    QCOMPARE(content.unreadable, 0);
    QCOMPARE(content.entries.size(), 3);
    for (int i = 0; i < 3; ++i) {
        QVERIFY(content.entries[i].record == runs[i]);
        QCOMPARE(content.entries[i].line, qint64(i));
        QCOMPARE(addressesOf(content.entries[i].record), addressesOf(runs[i]));
    }
}

void TestSearchHistory::missingFileIsEmpty()
{
    const HistoryContent content = SearchHistory(path()).read();
    QVERIFY(content.entries.isEmpty());
    QCOMPARE(content.unreadable, 0);
    QVERIFY(!QFileInfo::exists(path()));
}

void TestSearchHistory::brokenLineIsSkippedWithoutRewriting()
{
    const QByteArray bytes = fiveLines();
    writeFile(path(), bytes);
    const QByteArray name = QFile::encodeName(path());
    // Sets the file's times back to September 2001. A rewrite with the very same bytes would pass
    // the byte comparison below, but would move the modification time to the present.
    const utimbuf past{1000000000, 1000000000};
    QCOMPARE(utime(name.constData(), &past), 0);

    const HistoryContent content = SearchHistory(path()).read();
    QCOMPARE(content.unreadable, 1);
    QCOMPARE(phrasesOf(content), (QStringList{"first", "by hand", "fourth", "fifth"}));
    QCOMPARE(content.entries[2].line, qint64(3));
    QCOMPARE(readFile(path()), bytes);
    QCOMPARE(QFileInfo(path()).lastModified().toSecsSinceEpoch(), qint64(1000000000));
}

// A file edited by hand on another system may end its lines in CR LF; a line
// that holds only blanks is no record, and not an unreadable one either.
void TestSearchHistory::lineEndsAndBlankLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("phrases");
    QTest::addColumn<QList<qint64>>("lines");
    QTest::addColumn<int>("unreadable");
    const QByteArray one = recordToJson(run(QStringLiteral("one")));
    const QByteArray two = recordToJson(run(QStringLiteral("two"), 2));
    QTest::newRow("records ending in CR LF")
        << one + "\r\n" + two + "\r\n"
        << QStringList{"one", "two"} << QList<qint64>{0, 1} << 0;
    QTest::newRow("blank line of CR LF alone")
        << one + "\r\n\r\n" + two + "\r\n"
        << QStringList{"one", "two"} << QList<qint64>{0, 2} << 0;
    QTest::newRow("blanks and tabs before CR LF")
        << one + "\n \t \r\n" + two + "\n"
        << QStringList{"one", "two"} << QList<qint64>{0, 2} << 0;
    QTest::newRow("blank lines of LF alone") << "\n\n" + one + "\n\n"
                                             << QStringList{"one"} << QList<qint64>{2} << 0;
    QTest::newRow("last line a lone CR")
        << one + "\n\r" << QStringList{"one"} << QList<qint64>{0} << 0;
    QTest::newRow("a stray character is no blank")
        << one + "\r\n \rx\r\n" + two << QStringList{"one", "two"} << QList<qint64>{0, 2} << 1;
}

void TestSearchHistory::lineEndsAndBlankLines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, phrases);
    QFETCH(QList<qint64>, lines);
    QFETCH(int, unreadable);
    writeFile(path(), bytes);
    const HistoryContent content = SearchHistory(path()).read();
    QCOMPARE(phrasesOf(content), phrases);
    QList<qint64> read;
    for (const HistoryEntry& entry : content.entries)
        read << entry.line;
    QCOMPARE(read, lines);
    QCOMPARE(content.unreadable, unreadable);
}

void TestSearchHistory::tornLastLineStaysApartFromTheNextRecord()
{
    const QByteArray whole = lineOf(run(QStringLiteral("whole")));
    const QByteArray torn = recordToJson(run(QStringLiteral("torn"))).first(40);
    writeFile(path(), whole + torn);
    const SearchHistory history(path());
    QCOMPARE(history.read().unreadable, 1);

    // The first append meets a last line without an end and must write one before its record. The
    // second finds the line ended, so no blank line may appear between the two.
    history.append(run(QStringLiteral("after"), 1));
    history.append(run(QStringLiteral("again"), 2));
    QCOMPARE(readFile(path()), whole + torn + '\n' + lineOf(run(QStringLiteral("after"), 1)) +
                                   lineOf(run(QStringLiteral("again"), 2)));
    const HistoryContent content = history.read();
    QCOMPARE(content.unreadable, 1);
    QCOMPARE(phrasesOf(content), (QStringList{"whole", "after", "again"}));
    QCOMPARE(content.entries[1].line, qint64(2));
}

void TestSearchHistory::removeKeepsOtherLinesByteForByte()
{
    writeFile(path(), fiveLines());
    const SearchHistory history(path());
    history.remove({0, 3});
    // The broken line and the hand-written one stay exactly as they were.
    QCOMPARE(readFile(path()), kHandWritten + kBroken + lineOf(run(QStringLiteral("fifth"), 5)));
    // After the rewrite only the owner has access. Qt also reports the current user's own rights
    // as ReadUser and WriteUser, so those are masked out first.
    QCOMPARE(QFileInfo(path()).permissions() & ~(QFile::ReadUser | QFile::WriteUser),
             QFile::ReadOwner | QFile::WriteOwner);
    const HistoryContent content = history.read();
    QCOMPARE(phrasesOf(content), (QStringList{"by hand", "fifth"}));
    QCOMPARE(content.unreadable, 1);

    // A torn last line is a line too, and keeps its missing line end.
    writeFile(path(), lineOf(run(QStringLiteral("a"))) + "{\"form");
    history.remove({0});
    QCOMPARE(readFile(path()), QByteArray("{\"form"));
    // Hidden files are listed too, so a temporary file left behind by a rewrite would show even
    // with a leading dot.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QString::fromUtf16(kSearchHistoryFileName)});
}

void TestSearchHistory::clearLeavesAnEmptyFile()
{
    writeFile(path(), fiveLines());
    const SearchHistory history(path());
    history.clear();
    QCOMPARE(readFile(path()), QByteArray());
    QVERIFY(QFileInfo::exists(path()));
    QVERIFY(history.read().entries.isEmpty());
    history.append(run(QStringLiteral("new")));
    QCOMPARE(phrasesOf(history.read()), QStringList{"new"});
}

void TestSearchHistory::failedRewriteLeavesTheFile_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("clear");
    QTest::addColumn<QString>("reason");
    QTest::newRow("remove: no room for the new file") << "size" << false << "File too large";
    QTest::newRow("remove: no file can be opened") << "files" << false << "Too many open files";
    QTest::newRow("clear: no file can be opened") << "files" << true << "Too many open files";
}

void TestSearchHistory::failedRewriteLeavesTheFile()
{
    QFETCH(QString, fault);
    QFETCH(bool, clear);
    QFETCH(QString, reason);
    const QByteArray bytes = fiveLines();
    writeFile(path(), bytes);
    const SearchHistory history(path());

    // Past the size limit a write fails instead of ending the process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Stays empty if nothing is thrown, so the check of the message also fails when the call
    // succeeds.
    QString said;
    {
        // Four of the five lines still come to more than 100 bytes, so the new content cannot be
        // written in full. Both branches give the object directly, with no temporary whose
        // destructor would restore the limit too early. The limit ends with this block, because
        // the checks after it need to open the file.
        const LoweredLimit limit = fault == u"size"
                                       ? LoweredLimit(RLIMIT_FSIZE, 100)
                                       : LoweredLimit(RLIMIT_NOFILE, openDescriptors());
        QVERIFY(limit.ok());
        try {
            if (clear)
                history.clear();
            else
                history.remove({0});
        } catch (const FileError& error) {
            said = error.message();
        }
    }
    std::signal(SIGXFSZ, oldHandler);
    QVERIFY2(said.contains(path()) && said.contains(reason), qPrintable(said));
    QCOMPARE(readFile(path()), bytes);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QString::fromUtf16(kSearchHistoryFileName)});
}

void TestSearchHistory::failedAppendSaysWhy_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a folder stands where the file should be") << "folder"
                                                              << "Is a directory";
    QTest::newRow("the path leads under a file") << "under a file"
                                                 << "Not a directory";
    QTest::newRow("no room for another line") << "full"
                                              << "File too large";
}

void TestSearchHistory::failedAppendSaysWhy()
{
    QFETCH(QString, where);
    QFETCH(QString, reason);
    QString file = path();
    const QByteArray before = lineOf(run(QStringLiteral("kept")));
    if (where == u"folder") {
        QVERIFY(QDir().mkdir(file));
    } else if (where == u"under a file") {
        writeFile(file, before);
        file += QStringLiteral("/searchhistory.jsonl");
    } else {
        writeFile(file, before);
    }

    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    QString said;
    {
        // With the limit at the file's present size, the first added byte is already too many. In
        // the other rows the path itself is the obstacle.
        const LoweredLimit limit(RLIMIT_FSIZE,
                                 where == u"full" ? rlim_t(before.size()) : RLIM_INFINITY);
        try {
            SearchHistory(file).append(run(QStringLiteral("new")));
        } catch (const FileError& error) {
            said = error.message();
        }
    }
    std::signal(SIGXFSZ, oldHandler);
    QVERIFY2(said.contains(file) && said.contains(reason), qPrintable(said));
    // Reads path(), not file: in the "under a file" row that is the file standing in the way. In
    // the "full" row, equal bytes show that no part of the new line stayed behind.
    if (where != u"folder")
        QCOMPARE(readFile(path()), before);
}

// Starts a writer that appends numbered runs and prints their numbers, kills it after a varying
// delay, and checks that each number printed so far is in the file. The ten rounds share one
// history, so a later writer may have to append behind a torn line.
void TestSearchHistory::killedAppendsLoseNoSyncedRun()
{
    QRandomGenerator random(11);
    QSet<long> printed;
    long next = 0;
    int unreadable = 0;
    for (int round = 0; round < 10; ++round) {
        QProcess writer;
        writer.start(QStringLiteral(HISTORYWRITER_EXE), {path(), QString::number(next)});
        QVERIFY2(writer.waitForReadyRead(30000), "the writer to report its first write");
        QTest::qSleep(int(random.bounded(80)));
        ::kill(pid_t(writer.processId()), SIGKILL);
        QVERIFY2(writer.waitForFinished(10000), "the killed writer to end");
        QCOMPARE(writer.exitStatus(), QProcess::CrashExit);
        QVERIFY2(writer.readAllStandardError().isEmpty(), "the writer failed");
        const QList<QByteArray> numbers = writer.readAllStandardOutput().split('\n');
        for (const QByteArray& number : numbers) {
            if (!number.isEmpty())
                printed.insert(number.toLong());
        }

        const HistoryContent content = SearchHistory(path()).read();
        // A kill tears at most the line being written.
        QVERIFY2(content.unreadable <= unreadable + 1,
                 qPrintable(QStringLiteral("round %1: %2 unreadable lines")
                                .arg(round)
                                .arg(content.unreadable)));
        unreadable = content.unreadable;
        QSet<long> found;
        for (const HistoryEntry& entry : content.entries) {
            const QString phrase = entry.record.request.firstPhrase;
            found.insert(phrase.sliced(4).toLong());
        }
        // Checks one direction only: a run may be in the file without having been printed, when
        // the kill came between the two.
        for (const long number : std::as_const(printed))
            QVERIFY2(found.contains(number), qPrintable(QStringLiteral("run %1 lost").arg(number)));
        // Goes on after the highest number in the file, not the highest printed. If 41 was printed
        // last but 42 is already stored, the next writer starts at 43 and does not repeat 42. The
        // set must not be empty here, as the iterator is dereferenced.
        next = 1 + *std::max_element(found.cbegin(), found.cend());
    }
    qInfo("%lld runs printed, %d torn lines", qint64(printed.size()), unreadable);
}

void TestSearchHistory::appendRefusesWhatIsNotAFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("link to a FIFO") << "link to fifo";
    QTest::newRow("link to /dev/null") << "link to null";
}

// A list run writes its runs in one write: into a pipe no one reads, that
// write would never return.
void TestSearchHistory::appendRefusesWhatIsNotAFile()
{
    QFETCH(QString, kind);
    const QString fifo = m_dir->filePath(QStringLiteral("pipe"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QByteArray name = QFile::encodeName(path());
    if (kind == u"fifo")
        QCOMPARE(::rename(QFile::encodeName(fifo).constData(), name.constData()), 0);
    else if (kind == u"link to fifo")
        QCOMPARE(::symlink(QFile::encodeName(fifo).constData(), name.constData()), 0);
    else
        QCOMPARE(::symlink("/dev/null", name.constData()), 0);

    // Each record takes more than 100 bytes, so 2000 of them exceed 200,000 bytes, while a Linux
    // pipe holds 65,536 by default. The remainder keeps the minutes valid.
    QList<SearchRecord> records;
    for (int i = 0; i < 2000; ++i)
        records.append(run(QStringLiteral("phrase %1").arg(i), i % 60));
    const QString file = path();
    QString said;
    // Appending in a thread lets the test give up waiting. The file name and records are copied
    // in, but said is shared, so it is read only after wait() has reported the thread's end.
    std::unique_ptr<QThread> appending(QThread::create([file, records, &said] {
        try {
            SearchHistory(file).appendAll(records);
        } catch (const FileError& error) {
            said = error.message();
        }
    }));
    appending->start();
    if (!appending->wait(QDeadlineTimer(10000))) {
        // Drains the pipe so that the blocked write, and the test, can end.
        const int reader = ::open(name.constData(), O_RDONLY | O_NONBLOCK);
        char bytes[65536];
        // The reading end does not block, so the loop keeps checking whether the thread is done
        // even while the pipe is empty.
        while (!appending->isFinished())
            [[maybe_unused]] const ssize_t got = ::read(reader, bytes, sizeof bytes);
        ::close(reader);
        // The thread must be over before QFAIL returns, because destroying a QThread that still
        // runs aborts the process.
        appending->wait();
        QFAIL("the append into a pipe did not return within ten seconds");
    }
    QVERIFY2(said.contains(file) && said.contains(QStringLiteral("not a regular file")),
             qPrintable(said));
}

namespace {

// Sparse, so that a history of more than a gibibyte costs the disk nothing:
// a hole, then a line end and the given lines.
void writeSparseHistory(const QString& file, qint64 holeSize, const QByteArray& lines)
{
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    QVERIFY(out.resize(holeSize));
    QVERIFY(out.seek(holeSize));
    // The leading line end closes the long line of zero bytes formed by the hole, so the given
    // lines start on a line of their own. It is the extra byte in the expected count.
    QCOMPARE(out.write("\n" + lines), lines.size() + 1);
}

} // namespace

// Appends never stopped, so a history could outgrow what reading takes; it
// then keeps its newest runs and can be read, and cleared, again.
void TestSearchHistory::oversizedHistoryKeepsItsNewestRuns()
{
    const QByteArray newest =
        lineOf(run(QStringLiteral("older"), 1)) + lineOf(run(QStringLiteral("newest"), 2));
    writeSparseHistory(path(), (qint64(1) << 30) + 1, newest);
    const SearchHistory history(path());
    const HistoryContent content = history.read();
    QCOMPARE(phrasesOf(content), (QStringList{"older", "newest"}));
    // Here read() changes the file: the hole is gone, and the two lines after it remain byte for
    // byte.
    QCOMPARE(readFile(path()), newest);

    // Made anew, since the read above has already shortened the file; clear() has to cope with the
    // full size by itself.
    writeSparseHistory(path(), (qint64(1) << 30) + 1, newest);
    history.clear();
    QCOMPARE(QFileInfo(path()).size(), 0);
    QCOMPARE(history.read().entries.size(), 0);
}

void TestSearchHistory::appendPastTheLimitKeepsTheNewestHalf()
{
    // Whole lines up to just below the limit, every one a run.
    const QByteArray line = lineOf(run(QStringLiteral("old")));
    // Rounds down to whole lines: a limit of 1000 and lines of 300 bytes would give 3 lines.
    const qsizetype count = qsizetype(kHistoryTrimSize / line.size());
    const QByteArray lastOld = lineOf(run(QStringLiteral("last old"), 7));
    writeFile(path(), line.repeated(count - 1) + lastOld);
    const SearchHistory history(path());
    // Makes sure that the two new lines carry the file past the limit; otherwise the append would
    // have no reason to trim.
    QVERIFY(QFileInfo(path()).size() + 2 * line.size() > kHistoryTrimSize);
    history.appendAll({run(QStringLiteral("new"), 8), run(QStringLiteral("newer"), 9)});

    const qint64 size = QFileInfo(path()).size();
    // Above the kept size there is room for the two new lines; below it, for up to one old line
    // given up so that the cut falls at a line start.
    QVERIFY2(size <= kHistoryKeptSize + 2 * line.size(), qPrintable(QString::number(size)));
    QVERIFY(size >= kHistoryKeptSize - line.size());
    const HistoryContent content = history.read();
    QCOMPARE(content.unreadable, 0); // the cut fell between two lines
    const QStringList phrases = phrasesOf(content);
    QCOMPARE(phrases.mid(phrases.size() - 3), (QStringList{"last old", "new", "newer"}));
    QCOMPARE(phrases.count(QStringLiteral("old")), phrases.size() - 3);
    // Appends go on as before.
    history.append(run(QStringLiteral("after"), 10));
    QCOMPARE(phrasesOf(history.read()).constLast(), QStringLiteral("after"));
}

QTEST_GUILESS_MAIN(TestSearchHistory)
#include "tst_searchhistory.moc"
