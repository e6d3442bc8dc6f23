#include "search/searchhistory.h"

#include "common/atomicfile.h"
#include "common/fileerror.h"
#include "common/filetext.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemReason(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

[[noreturn]] void fail(const QString& path, int code)
{
    throw FileError(describeFileProblem("Cannot write file", path, systemReason(code)));
}

class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

// Only a regular file is written: a pipe would block the write once it is
// full, and a device takes the lines and keeps nothing.
void checkRegular(const QString& path, int fd)
{
    struct stat info
    {};
    if (::fstat(fd, &info) != 0)
        fail(path, errno);
    if (!S_ISREG(info.st_mode))
        throw FileError(describeFileProblem("Cannot write file", path,
                                            QStringLiteral("It is not a regular file")));
}

// Opens the file for appending; a new file is the user's alone, and its name
// in the folder is synced too, or a crash could lose the whole file.
Descriptor openForAppend(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    for (;;) {
        // Read too: the last byte tells whether a torn line needs its end.
        // O_NONBLOCK so that a pipe or a device in its place cannot hold the
        // open itself; it changes nothing for a regular file.
        Descriptor fd(::open(name.constData(), O_RDWR | O_APPEND | O_CLOEXEC | O_NONBLOCK));
        if (fd.get() >= 0) {
            checkRegular(path, fd.get());
            return Descriptor(fd.release());
        }
        if (errno == EINTR)
            continue;
        if (errno != ENOENT)
            fail(path, errno);
        Descriptor created(
            ::open(name.constData(), O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (created.get() < 0) {
            if (errno == EEXIST || errno == EINTR)
                continue; // made meanwhile by another copy of the program
            fail(path, errno);
        }
        const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
        Descriptor dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (dir.get() < 0 || ::fsync(dir.get()) != 0)
            fail(path, errno);
        return Descriptor(created.release());
    }
}

// The file opened for appending and locked against the other writers (the
// desktop program and the command line may both add runs). A trim replaces
// the file while holding the lock on the old one, so a writer that got the
// lock on a file no longer at the path opens the path again.
Descriptor openLocked(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    for (;;) {
        Descriptor fd = openForAppend(path);
        while (::flock(fd.get(), LOCK_EX) != 0) {
            if (errno != EINTR)
                fail(path, errno);
        }
        struct stat opened
        {};
        struct stat named
        {};
        if (::fstat(fd.get(), &opened) != 0)
            fail(path, errno);
        if (::stat(name.constData(), &named) == 0 && named.st_dev == opened.st_dev &&
            named.st_ino == opened.st_ino)
            return Descriptor(fd.release());
    }
}

qint64 sizeOf(const QString& path, int fd)
{
    struct stat info
    {};
    if (::fstat(fd, &info) != 0)
        fail(path, errno);
    return info.st_size;
}

// The whole lines of the newest kHistoryKeptSize bytes of a file of the given
// size; the line the cut falls in goes.
QByteArray newestLines(const QString& path, int fd, qint64 size)
{
    const qint64 from = std::max<qint64>(size - kHistoryKeptSize, 0);
    // One byte before the cut too: it tells whether the cut is at a line start.
    const qint64 at = std::max<qint64>(from - 1, 0);
    QByteArray bytes(size - at, Qt::Uninitialized);
    qint64 got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::pread(fd, bytes.data() + got, size_t(bytes.size() - got), at + got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw FileError(describeFileProblem("Cannot open file", path, systemReason(errno)));
        if (n == 0)
            break;
        got += n;
    }
    bytes.truncate(got);
    if (from == 0)
        return bytes;
    const qsizetype lf = bytes.indexOf('\n');
    return lf < 0 ? QByteArray() : bytes.sliced(lf + 1);
}

// A kill during an append can leave a last line without its line end; the
// next record then starts on a line of its own, and the torn one stays
// unreadable instead of spoiling the new record.
bool endsWithoutLineEnd(int fd)
{
    struct stat info
    {};
    if (::fstat(fd, &info) != 0 || info.st_size == 0)
        return false;
    char last = '\n';
    return ::pread(fd, &last, 1, info.st_size - 1) == 1 && last != '\n';
}

void writeAll(const QString& path, int fd, QByteArrayView bytes)
{
    const char* p = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, p, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            fail(path, errno);
        }
        p += written;
        left -= written;
    }
}

// Calls f(line, number) for every line of the file's bytes, the line without
// its LF; a last line without one counts, and a final LF starts no new line.
template <typename F> void forEachLine(const QByteArray& bytes, F&& f)
{
    const char* const begin = bytes.constData();
    const char* const end = begin + bytes.size();
    const char* p = begin;
    qint64 number = 0;
    while (p != end) {
        const char* lf = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
        const char* lineEnd = lf ? lf : end;
        f(QByteArrayView(p, lineEnd - p), number++);
        p = lf ? lf + 1 : end;
    }
}

bool blank(QByteArrayView line)
{
    return std::all_of(line.begin(), line.end(),
                       [](char c) { return c == ' ' || c == '\t' || c == '\r'; });
}

} // namespace

SearchHistory::SearchHistory(QString path) : m_path(std::move(path)) {}

void SearchHistory::append(const SearchRecord& record) const
{
    appendAll({record});
}

void SearchHistory::appendAll(const QList<SearchRecord>& records) const
{
    if (records.isEmpty())
        return;
    QByteArray lines;
    lines.reserve(300 * records.size());
    const Descriptor fd = openLocked(m_path);
    if (endsWithoutLineEnd(fd.get()))
        lines += '\n';
    for (const SearchRecord& record : records) {
        lines += recordToJson(record);
        lines += '\n';
    }
    if (const qint64 size = sizeOf(m_path, fd.get()); size + lines.size() > kHistoryTrimSize) {
        QByteArray kept = newestLines(m_path, fd.get(), size);
        // The torn line's end, if any, went with the line the cut fell in.
        kept += QByteArrayView(lines).sliced(lines.startsWith('\n') && kept.isEmpty() ? 1 : 0);
        writeFileAtomically(m_path, kept, FileAccess::OwnerOnly);
        return;
    }
    // One write, so that a kill tears at most the last line.
    writeAll(m_path, fd.get(), lines);
    if (::fdatasync(fd.get()) != 0)
        fail(m_path, errno);
}

HistoryContent SearchHistory::read() const
{
    HistoryContent content;
    const QFileInfo info(m_path);
    if (!info.exists())
        return content;
    if (info.isFile() && info.size() > kHistoryTrimSize) {
        const Descriptor fd = openLocked(m_path);
        if (const qint64 size = sizeOf(m_path, fd.get()); size > kHistoryTrimSize)
            writeFileAtomically(m_path, newestLines(m_path, fd.get(), size), FileAccess::OwnerOnly);
    }
    const QByteArray bytes = readWholeFile(m_path);
    // One allocation for the entries: counting the lines first costs far
    // less than moving the records as the list grows.
    qsizetype lines = 0;
    forEachLine(bytes, [&lines](QByteArrayView, qint64) { ++lines; });
    content.entries.reserve(lines);
    forEachLine(bytes, [&](QByteArrayView line, qint64 number) {
        if (std::optional<SearchRecord> record = recordFromJson(line))
            content.entries.append({std::move(*record), number});
        else if (!blank(line))
            ++content.unreadable;
    });
    return content;
}

void SearchHistory::remove(const QList<qint64>& lines) const
{
    if (lines.isEmpty() || !QFileInfo::exists(m_path))
        return;
    QList<qint64> sorted = lines;
    std::sort(sorted.begin(), sorted.end());
    const QByteArray bytes = readWholeFile(m_path);
    QByteArray kept;
    kept.reserve(bytes.size());
    const char* const begin = bytes.constData();
    forEachLine(bytes, [&](QByteArrayView line, qint64 number) {
        if (std::binary_search(sorted.cbegin(), sorted.cend(), number))
            return;
        // The line with its own line end, if it had one: byte for byte.
        const qsizetype at = line.data() - begin;
        const qsizetype size = line.size() + (at + line.size() < bytes.size() ? 1 : 0);
        kept.append(begin + at, size);
    });
    writeFileAtomically(m_path, kept, FileAccess::OwnerOnly);
}

void SearchHistory::clear() const
{
    writeFileAtomically(m_path, QByteArray(), FileAccess::OwnerOnly);
}
