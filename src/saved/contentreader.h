#pragma once

#include "saved/savedtable.h"

#include <QString>

#include <stop_token>

// Thrown by ReadSavedContent when its stop token asked it to give up.
struct ReadStopped
{};

// Reads the data file straight into a table's content, on any thread, by the
// rules of ReadGridFile, whose errors it throws. The usual file, as the
// program writes it, is read in two halves at once, without a list of rows in
// between; any other goes through ReadGridFile.
SavedTable::Content ReadSavedContent(const QString& path, std::stop_token stop = {});

// The same for the file's bytes. A text of splitFrom characters or more is
// read in two halves at once.
constexpr qsizetype kSplitReadFrom = 1 << 20;
SavedTable::Content ParseSavedContent(const QByteArray& bytes, const QString& path,
                                      std::stop_token stop = {},
                                      qsizetype splitFrom = kSplitReadFrom);
