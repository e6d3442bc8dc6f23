#pragma once

#include "search/searchrecord.h"

#include <QList>
#include <QString>

// The search history file: JSON Lines, one record per line, appended as
// searches run. Deleting and clearing rewrite it atomically, and so does a
// file that grows past kHistoryTrimSize: only its newest runs, up to
// kHistoryKeptSize in whole lines, stay. Otherwise reading never changes it.

inline constexpr qint64 kHistoryTrimSize = qint64(64) << 20;
inline constexpr qint64 kHistoryKeptSize = kHistoryTrimSize / 2;

struct HistoryEntry
{
    SearchRecord record;
    qint64 line = 0; // the record's line in the file, counted from 0
};

struct HistoryContent
{
    QList<HistoryEntry> entries; // oldest first
    int unreadable = 0;          // lines skipped: torn, broken or of an unknown format
};

class SearchHistory
{
public:
    explicit SearchHistory(QString path);

    const QString& path() const { return m_path; }

    // Adds the record as one line and syncs it to the disk before returning;
    // a file that would grow past kHistoryTrimSize keeps its newest runs.
    // Throws FileError when it cannot, and when the path holds anything but a
    // regular file (a pipe, a device).
    void append(const SearchRecord& record) const;

    // Adds the records of a list run, in order, with one write and one sync.
    void appendAll(const QList<SearchRecord>& records) const;

    // The records the file holds; a missing file holds none. A file past
    // kHistoryTrimSize, however large, is cut to its newest runs first. Throws
    // FileError when the file exists but cannot be read.
    HistoryContent read() const;

    // Removes the given lines; every other line stays byte for byte, those
    // that cannot be read included. Throws FileError.
    void remove(const QList<qint64>& lines) const;

    // Leaves the file empty. Throws FileError.
    void clear() const;

private:
    QString m_path;
};

// The history file's name, in the folder of the data file.
inline constexpr char16_t kSearchHistoryFileName[] = u"searchhistory.jsonl";
