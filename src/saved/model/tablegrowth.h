#pragma once

#include "saved/index/backgroundindex.h"
#include "saved/index/phraseset.h"
#include "saved/model/savedrow.h"

#include <QFuture>
#include <QList>
#include <QStringList>

#include <memory>
#include <stop_token>

class SavedTable;

// The table being grown by new phrases on another thread (an import of a
// long list), so that the window's thread only takes the result in a
// moment: the rows are shared with the table until they change.
class TableGrowth
{
public:
    // Looks at the table's rows for the duplicate test, with capacity for
    // about expected new phrases; may run beside the read of the new
    // phrases. addNewPhrases() does it when not done.
    void indexRows(qsizetype expected, std::stop_token stop = {});
    // Adds, as appendNewPhrases() does, the phrases no row holds yet.
    // Ends early, leaving a growth the table refuses, once stop asks.
    void addNewPhrases(const QStringList& phrases, std::stop_token stop = {});
    int added() const { return int(m_rows.size() - m_baseRows); }

private:
    friend class SavedTable;
    SavedRows m_rows;
    QList<qsizetype> m_shown;
    QList<qsizetype> m_baseShown; // the table's shown rows when it began
    PhraseSet m_phrases;
    // The table's index of the rows growth() took, or the one being
    // built of them, until indexRows() copied it.
    std::shared_ptr<const PhraseSet> m_base;
    std::shared_ptr<const TableIndexBuild> m_building;
    QFuture<void> m_buildWork; // ends once m_building is made
    qsizetype m_baseRows = 0;
    quint64 m_edition = 0;
    bool m_placeholder = false;
    bool m_indexed = false;
    bool m_complete = false;
};
