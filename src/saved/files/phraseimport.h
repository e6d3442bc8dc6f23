#pragma once

#include "saved/model/savedtable.h"

#include <QString>
#include <QStringList>

#include <stop_token>

// An import of a text file of phrases as a worker thread makes it: the
// phrases read and the table grown by those it does not hold yet.
struct PhraseImport
{
    QStringList phrases;
    SavedTable::Growth growth;
};

// Reads the file as readPhraseFile() does while the growth looks at the
// table's rows, then grows it. Ends early, with a growth the table refuses,
// once stop asks.
PhraseImport importPhraseFile(const QString& path, SavedTable::Growth growth,
                              std::stop_token stop = {});
