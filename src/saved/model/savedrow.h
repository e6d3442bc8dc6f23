#pragma once

#include "saved/model/chunkedlist.h"

#include <QString>
#include <QtGlobal>

// The saved list's two columns, as the table, the filter and the sort number them.
constexpr int kGroupColumn = 0;
constexpr int kPhraseColumn = 1;

// One saved search as the list keeps it.
struct SavedRow
{
    QString phrase;
    quint64 lead = 0;    // the phrase's first letters for sorting, letter case ignored
    int group = 0;       // in the list's GroupNames
    bool tagged = false; // the phrase holds "<", so HTML may need stripping
};

// Every saved search in list order, hidden ones included ("stored rows"),
// numbered from 0.
using SavedRows = ChunkedList<SavedRow>;
