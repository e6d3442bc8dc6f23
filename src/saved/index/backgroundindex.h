#pragma once

#include "saved/index/phraseset.h"
#include "saved/model/savedrow.h"

#include <QFuture>

#include <memory>
#include <optional>
#include <stop_token>

// Files every row's phrase in phrases, with capacity for extra more; false
// when stop asked first, leaving phrases partly filled.
bool indexRows(const SavedRows& rows, PhraseSet& phrases, qsizetype extra, std::stop_token stop);

// The duplicate index of a table's rows as they were at an edition, built on
// Qt's thread pool after a large list is read.
struct TableIndexBuild
{
    // Made from: the rows share their chunks, and so their texts, with the
    // table's until it changes them.
    SavedRows rows;
    quint64 edition = 0;
    PhraseSet phrases;
    bool made = false;
};

// One index build at a time: a newer one, or stop(), asks the one before to
// end, which it does on its own; going away waits for the last.
class BackgroundIndex
{
public:
    BackgroundIndex() = default;
    BackgroundIndex(const BackgroundIndex&) = delete;
    BackgroundIndex& operator=(const BackgroundIndex&) = delete;
    ~BackgroundIndex();

    // Starts building the index of rows, which are the table's at edition.
    void start(const SavedRows& rows, quint64 edition);
    // Drops the build under way, not waiting for it.
    void stop();
    // The build for edition, when one runs or has ended; a build for another
    // edition is stopped.
    std::shared_ptr<const TableIndexBuild> current(quint64 edition);
    // The rows of edition change only in their order: their build, if any,
    // holds for the next edition too.
    void keepForNextEdition(quint64 edition)
    {
        if (m_build && m_build->edition == edition)
            ++m_build->edition;
    }
    // Ends once the current build is made.
    QFuture<void> work() const { return m_work; }
    // The index built for edition, once its build has ended (waiting for it
    // when wait is true, and running it here if no pool thread has begun
    // it); nothing when there is none, it is not done, or it failed.
    std::optional<PhraseSet> take(quint64 edition, bool wait);

private:
    std::shared_ptr<TableIndexBuild> m_build;
    QFuture<void> m_work;
    std::stop_source m_stop;
};
