// Reads any bytes as a search history file and each of its lines as a
// record: a record read is written as one line that reads back equal and is
// written again byte for byte; the file's reader agrees with the line reader
// on every line, never changes the file, and removing the records it read
// leaves the lines it could not read.

#include "search/searchhistory.h"
#include "search/searchrecord.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <cstring>

namespace {

// The file's lines as the history defines them, split here on its own: a
// final LF starts no new line.
QList<QByteArrayView> linesOf(const QByteArray& bytes)
{
    QList<QByteArrayView> lines;
    qsizetype from = 0;
    while (from < bytes.size()) {
        qsizetype lf = bytes.indexOf('\n', from);
        if (lf < 0)
            lf = bytes.size();
        lines << QByteArrayView(bytes).sliced(from, lf - from);
        from = lf + 1;
    }
    return lines;
}

bool isBlank(QByteArrayView line)
{
    for (const char c : line) {
        if (c != ' ' && c != '\t' && c != '\r')
            return false;
    }
    return true;
}

void checkRecord(const SearchRecord& record)
{
    const QByteArray written = recordToJson(record);
    if (written.contains('\n') || written.contains('\r'))
        std::abort();
    const std::optional<SearchRecord> again = recordFromJson(written);
    if (!again || !(*again == record) || recordToJson(*again) != written)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QList<QByteArrayView> lines = linesOf(bytes);
    QList<qint64> readable;
    int unreadable = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (const std::optional<SearchRecord> record = recordFromJson(lines[i])) {
            checkRecord(*record);
            readable << i;
        } else if (!isBlank(lines[i])) {
            ++unreadable;
        }
    }

    static const QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromUtf16(kSearchHistoryFileName));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort();
    file.close();
    const SearchHistory history(path);
    const HistoryContent content = history.read();
    if (content.unreadable != unreadable || content.entries.size() != readable.size())
        std::abort();
    for (qsizetype k = 0; k < readable.size(); ++k) {
        const HistoryEntry& entry = content.entries[k];
        if (entry.line != readable[k] || !(entry.record == *recordFromJson(lines[entry.line])))
            std::abort();
    }
    if (!file.open(QIODevice::ReadOnly) || file.readAll() != bytes)
        std::abort();
    file.close();

    if (readable.isEmpty())
        return 0;
    history.remove(readable);
    const HistoryContent left = history.read();
    if (!left.entries.isEmpty() || left.unreadable != unreadable)
        std::abort();
    return 0;
}
