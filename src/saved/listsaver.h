#pragma once

#include <QString>
#include <QtGlobal>

class DataFile;
class SavedTable;

// Keeps the automatic data file following the table. Each change of the
// table's rows is a new version; save() writes the table when the file does
// not hold its newest version yet. A write that fails leaves that version
// pending, to be written by the next change or save().
class ListSaver
{
public:
    ListSaver(DataFile& file, const SavedTable& table);

    // The table's rows changed.
    void changed() { ++m_version; }

    // Writes the table unless the file already holds its newest version.
    // Throws FileError when it cannot; the change stays pending.
    void save();

    // True while the file lacks the newest version of the table.
    bool pending() const { return m_written != m_version; }
    // Why the last write failed; empty after a write that worked.
    const QString& lastError() const { return m_lastError; }
    const QString& path() const;

private:
    DataFile& m_file;
    const SavedTable& m_table;
    quint64 m_version = 0;
    quint64 m_written = 0;
    QString m_lastError;
};
