#pragma once

#include "saved/filter/filtermemory.h"
#include "saved/index/groupnames.h"
#include "saved/model/savedrow.h"

#include <QList>
#include <QString>
#include <QtGlobal>

// The filter of the saved list, over stored rows: which of them a typed text
// lets through, found through the answers memory keeps where it can, and
// remembered there.
//
// A row is let through when one of the columns contains typed, letter case
// ignored: "*" stands for any run of characters and "?" for any one; every
// other character stands for itself. The cell is looked at without HTML
// tags and trimmed. No columns lets every row through. typed must not be
// blank: a blank text is no filter.
QList<qsizetype> filterRows(const SavedRows& rows, const GroupNames& groups, const QString& typed,
                            const QList<int>& columns, FilterMemory& memory);

// Every row in order with their groups counted; *blankPhrase tells whether
// any phrase is blank. Reads the lowered copy of the phrases where plain has
// one.
FilterResult everyRowOf(const SavedRows& rows, const PlainPhrases& plain, const GroupNames& groups,
                        bool* blankPhrase);

// The distinct groups that count among the shown rows (trimmed, letter case
// ignored, empty ones left out), as memory remembers them or counted anew
// and remembered.
int countGroups(const SavedRows& rows, const GroupNames& groups, const QList<qsizetype>& shown,
                FilterMemory& memory);

// The lowered copy of the phrases for the filter's fast path, made first
// when memory lacks it.
const PlainPhrases& plainPhrasesOf(const SavedRows& rows, FilterMemory& memory);

// Rows were appended from first on, when the groups had keysBefore counting
// keys: what memory keeps of every row is extended to them, so that the next
// key need not read every row again. all is the list of every row, taken out
// of memory before the rows grew; shown, when not null, is the list of shown
// rows that all was and that grew with the rows.
void extendFilterMemory(const SavedRows& rows, const GroupNames& groups, qsizetype first,
                        int keysBefore, FilterResult all, const QList<qsizetype>* shown,
                        FilterMemory& memory);
