#pragma once

#include "saved/files/snapshotwriter.h"
#include "saved/model/savedtable.h"

#include <QObject>
#include <QString>
#include <QtGlobal>

#include <QFuture>

#include <mutex>
#include <vector>

class DataFile;

// Keeps the automatic data file following the table. Each change of the
// table's rows is a new version, written on Qt's thread pool so that the
// window never waits for the disk. One write at a time, in order, so an older
// table never lands over a newer one: changes made while a write runs only
// mark the newest version, which is written from a snapshot taken when that
// write ends. A write that fails leaves its version pending, to be written by
// the next change or by finish(); it is not tried again on its own, so a
// folder that stays unwritable gives one failure per change, not a stream.
class ListSaver : public QObject
{
    Q_OBJECT

public:
    ListSaver(DataFile& file, const SavedTable& table, QObject* parent = nullptr);
    // Finishes as finish() does: nothing the table showed is lost.
    ~ListSaver() override;

    // The table's rows changed: writes them unless a write is under way.
    void changed();

    // Waits for the write under way, then writes the newest version if the
    // file still lacks it and waits for that too; for quitting. Returns true
    // when the file holds the newest version. A failure here is not
    // signalled: it is left in lastError() for the caller to ask about.
    bool finish();

    // True while the file lacks the newest version of the table, a write
    // under way included.
    bool pending() const { return m_written != m_version; }
    // True from the start of a write until its result is taken.
    bool saving() const { return m_saving; }
    // Why the last write failed; empty after a write that worked.
    const QString& lastError() const { return m_lastError; }
    const QString& path() const;

Q_SIGNALS:
    // A write began; each is followed by saveFinished().
    void saveStarted();
    // The file holds this version (the count of changes so far).
    void saved(quint64 version);
    // A write failed, with the error box's text without its final ".".
    void failed(const QString& message);
    void saveFinished();

private:
    struct Job
    {
        SavedTable::Snapshot rows;
        quint64 version;
    };
    struct Result
    {
        quint64 version;
        QString error; // empty when the file holds the version
    };

    void startWrite();
    // Runs job on the pool after the jobs before it.
    void post(Job job);
    void runJob(Job& job);
    void takeResults(bool announceFailures);

    DataFile& m_file;
    const SavedTable& m_table;
    quint64 m_version = 0;
    quint64 m_written = 0;
    bool m_saving = false;
    QString m_lastError;
    QFuture<void> m_last; // of the latest job

    std::mutex m_mutex; // over m_results, which the jobs fill
    std::vector<Result> m_results;

    SnapshotWriter m_writer; // the jobs' alone, which run one at a time
};
