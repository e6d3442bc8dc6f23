#pragma once

#include "saved/index/backgroundindex.h"
#include "saved/index/phraseset.h"
#include "saved/model/savedrow.h"

#include <QFuture>
#include <QStringView>

#include <memory>

// The duplicate index of a table's rows: every row's phrase, once ready. It
// is made at the first question, taken from a build begun on Qt's thread
// pool after a large read, or handed over with the rows. The table tells it
// of every phrase it adds or removes; a removal it cannot follow makes it let
// go of what it holds, to be made again at the next question.
class TableIndex
{
public:
    // Whether any of rows, the table's at edition, holds exactly phrase.
    bool contains(const SavedRows& rows, quint64 edition, QStringView phrase) const
    {
        return ready(rows, edition, 0).contains(phrase);
    }
    // The index of rows, the table's at edition, made first if need be, with
    // capacity for extra more phrases.
    const PhraseSet& ready(const SavedRows& rows, quint64 edition, qsizetype extra) const;

    // A row of this phrase was appended, or removed.
    void added(QStringView phrase)
    {
        if (m_ready)
            m_set.change().insert(phrase);
    }
    void removed(QStringView phrase)
    {
        if (m_ready && !m_set.change().remove(phrase))
            clear();
    }
    // Lets go of everything; made again at the next question.
    void clear()
    {
        m_set.reset();
        m_ready = false;
    }
    // Takes set as the index; ready tells whether it holds every row's phrase.
    void adopt(PhraseSet&& set, bool ready)
    {
        m_set.adopt(std::move(set));
        m_ready = ready;
    }

    // Begins building the index of rows, the table's at edition, on Qt's
    // thread pool, unless it is ready.
    void buildInBackground(const SavedRows& rows, quint64 edition);
    // The rows are at edition now: a build of older rows is of no use.
    void rowsChanged(quint64 edition) { m_build.current(edition); }
    // The rows of edition change only in their order: a build of them holds
    // for the next edition too.
    void keepForNextEdition(quint64 edition) { m_build.keepForNextEdition(edition); }

    // What a growth of the rows at edition copies on its worker: the index
    // when it is ready (or its build has ended), else the build under way.
    struct ForGrowth
    {
        std::shared_ptr<const PhraseSet> ready;
        std::shared_ptr<const TableIndexBuild> building;
        QFuture<void> work; // ends once building is made
    };
    ForGrowth forGrowth(quint64 edition) const;

private:
    // Takes what the build made, when the rows have not changed since, first
    // waiting for it when wait is true.
    void takeBuild(quint64 edition, bool wait) const;

    // A growth may read the set on its worker while the table goes on: the
    // table then copies it before any change of its own.
    mutable SharedPhraseSet m_set;
    mutable bool m_ready = false;
    mutable BackgroundIndex m_build;
};
