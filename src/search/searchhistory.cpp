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

// Opens the file for appending; a new file is the user's alone, and its name
// in the folder is synced too, or a crash could lose the whole file.
Descriptor openForAppend(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    for (;;) {
        // Read too: the last byte tells whether a torn line needs its end.
        Descriptor fd(::open(name.constData(), O_RDWR | O_APPEND | O_CLOEXEC));
        if (fd.get() >= 0)
            return Descriptor(fd.release());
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
    const Descriptor fd = openForAppend(m_path);
    if (endsWithoutLineEnd(fd.get()))
        lines += '\n';
    for (const SearchRecord& record : records) {
        lines += recordToJson(record);
        lines += '\n';
    }
    // One write, so that a kill tears at most the last line.
    writeAll(m_path, fd.get(), lines);
    if (::fdatasync(fd.get()) != 0)
        fail(m_path, errno);
}

HistoryContent SearchHistory::read() const
{
    HistoryContent content;
    if (!QFileInfo::exists(m_path))
        return content;
    const QByteArray bytes = ReadWholeFile(m_path);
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
    const QByteArray bytes = ReadWholeFile(m_path);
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
    WriteFileAtomically(m_path, kept, FileAccess::OwnerOnly);
}

void SearchHistory::clear() const
{
    WriteFileAtomically(m_path, QByteArray(), FileAccess::OwnerOnly);
}
