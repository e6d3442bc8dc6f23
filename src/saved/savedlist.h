#pragma once

#include <QObject>
#include <QString>

#include <memory>

class BackgroundWork;
class DataFile;
class ListSaver;
class SavedTable;

// The life of the saved-search list behind a table: reading the automatic
// data file at start, keeping it following every change of the rows,
// loading and saving a grid file and importing and exporting a text file the
// user names, all off the calling thread, and finishing the saves before
// quitting. One read or write of a named file at a time, with its progress;
// an import or a load can be cancelled. Results and errors come back by
// signals on this object's thread: the caller shows them.
class SavedList : public QObject
{
    Q_OBJECT

public:
    // The list of table, kept in the data file at dataFile. Nothing is read
    // until readList(), and nothing written until the list is in.
    SavedList(const QString& dataFile, SavedTable& table, QObject* parent = nullptr);
    // Waits for the work under way and finishes the saves: nothing the table
    // showed is lost. Nothing is signalled meanwhile.
    ~SavedList() override;

    // Starts reading the data file into the table, unless that has begun.
    void readList();
    // readList() has been called.
    bool listAsked() const { return m_listAsked; }
    // The list read at start is in the table, which the data file follows
    // from then on.
    bool listIn() const { return m_listIn; }

    // True while a list is read or written, or waits to be: the data file at
    // start, until it is in, or a named file.
    bool busy() const;
    // How far that work has come, in thousandths; -1 while it has not told
    // or when it tells nothing (the writes).
    int progress() const;
    // True while an import or a load is under way, which cancel() drops.
    bool cancellable() const;
    // Drops the import or load under way: the table never sees its rows.
    void cancel();

    // Each writes or reads fileName; the end comes as workEnded(), then
    // done() or failed(). The writes take the shown rows as they are now.
    void saveGrid(const QString& fileName);
    void loadGrid(const QString& fileName);
    void exportText(const QString& fileName);
    void importText(const QString& fileName);

    // Why the data file lacks the newest change of the list, which a write
    // could not store (the error's message); empty when it holds the list or
    // a write of it is under way.
    QString unsavedChanges() const;
    // Waits for the data file to hold the newest change of the list, writing
    // it if need be; before quitting. A failure is not signalled here:
    // unsavedChanges() tells why.
    void finishSaving();

Q_SIGNALS:
    // The read, write or load under way has ended; what it gave follows.
    void workEnded();
    // The list read at start is in the table. A problem with the data file
    // follows as listProblem().
    void listArrived();
    // The text of the error box for the data file read at start.
    void listProblem(const QString& problem);
    // A command on fileName worked: note tells what it did ("Saved 3
    // searches to list.tvns").
    void done(const QString& fileName, const QString& note);
    // A command, or a write of the data file, failed: the error box's text.
    void failed(const QString& message);
    // The data file is being written, and the write has ended (written or
    // not; a failure comes as failed() first).
    void saveStarted();
    void saveFinished();

private:
    template <typename Result, typename Read, typename Apply>
    void run(const QString& fileName, bool cancellable, Read read, Apply apply);
    void startFollowing();

    SavedTable& m_table;
    std::unique_ptr<DataFile> m_file;
    std::unique_ptr<ListSaver> m_saver;     // after the file, which it writes
    std::unique_ptr<BackgroundWork> m_work; // last: goes first, waiting for its work
    bool m_listAsked = false;
    bool m_listIn = false;
    bool m_cancellable = false;
};
