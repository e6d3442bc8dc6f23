#pragma once

#include "saved/model/savedtable.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <stop_token>

class SnapshotWriter;

// The automatic data file, which keeps every saved search between runs.
class DataFile
{
public:
    explicit DataFile(QString path);

    // Fills the just reset table at start: from the file, or from the list
    // that defaults() gives (then written) when there is no file; defaults()
    // is not called otherwise. Never throws: a problem comes back
    // as the text of the error box that should tell the user, empty when all
    // went well. A file that cannot be read is not lost: the table starts
    // empty and the file is moved aside, so that no later save replaces it.
    QString load(SavedTable& table, const std::function<QStringList()>& defaults);

    // What the file held at start, read on any thread: load() in two steps,
    // read() on a worker, take() on the table's thread.
    struct Found
    {
        std::optional<SavedTable::Content> content; // the file's rows, when it was read
        bool missing = false;                       // no file: the defaults are due
        QString problem;                            // why it could not be read
        bool leftInPlace = false;                   // unreadable, and the rename failed
    };
    // Once stop asks, it may give up early with any result, or none.
    static Found read(const QString& path, std::stop_token stop = {});

    // Fills the just reset table from what read() found, or with defaults()
    // when there was no file, as load() does but without writing the
    // defaults: the caller's saver writes the table when it changes. An
    // unreadable file leaves the table as it is, unchanged, so nothing is
    // saved in its place. Returns the problem, as load() does.
    QString take(SavedTable& table, Found&& found, const std::function<QStringList()>& defaults);

    // Writes every row, hidden ones included, atomically. Throws FileError
    // when it cannot, or while an unreadable file still stands in the way.
    void save(const SavedTable& table);
    // The same for a snapshot of the table, on any thread, through a writer
    // that keeps the lines of rows that did not change since its last write.
    void save(const SavedTable::Snapshot& rows, SnapshotWriter& writer);

    const QString& path() const { return m_path; }

private:
    // Renames the file at path to a free name that says it could not be
    // read; returns the new name, or the empty text when the rename failed.
    static QString moveAside(const QString& path);
    // The same for the data file, which may then be written again.
    QString moveAside();
    // Throws while an unreadable file still stands in the way of a save.
    void clearTheWay();

    QString m_path;
    bool m_mustMoveAside = false;
};
