#pragma once

#include "saved/model/savedtable.h"

#include <QString>

#include <stop_token>

// Thrown by readSavedContent when its stop token asked it to give up.
struct ReadStopped
{};

// Reads the data file straight into a table's content, on any thread, by the
// rules of readGridFile, whose errors it throws. The usual file, as the
// program writes it, is read a window of characters at a time (more for a
// longer line), a text of splitFrom characters or more in parts at once (one
// a core, at least two and at most eight), without a list of rows in between;
// any other goes through readGridFile, and byGridReader, when given, tells
// whether it did.
constexpr qsizetype kSplitReadFrom = 1 << 20;
// 64 KB, which the heap serves from its own free memory: a freed larger block, which
// glibc maps and unmaps, raises its threshold for mapping, and an import after
// the read was measurably slower for it.
constexpr qsizetype kReadWindow = 1 << 15;
SavedTable::Content readSavedContent(const QString& path, std::stop_token stop = {},
                                     qsizetype splitFrom = kSplitReadFrom,
                                     qsizetype window = kReadWindow, bool* byGridReader = nullptr);

// The same for the file's bytes.
SavedTable::Content parseSavedContent(const QByteArray& bytes, const QString& path,
                                      std::stop_token stop = {},
                                      qsizetype splitFrom = kSplitReadFrom,
                                      bool* byGridReader = nullptr);
