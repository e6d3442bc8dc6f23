#pragma once

#include "saved/model/savedtable.h"

#include <QByteArray>

class QIODevice;

// Writes snapshots of the table as the grid file, byte for byte what
// WriteGridFile makes of every row, through the format's one encoder. Each
// write encodes every row afresh: the encoder writes about as fast as the
// bytes go out, so lines kept between writes, which would cost about the
// file's size in memory for as long as the program runs, would save little.
// Used by one thread at a time.
class SnapshotWriter
{
public:
    void write(QIODevice& out, const SavedTable::Snapshot& rows);
    QByteArray bytes(const SavedTable::Snapshot& rows);
    // Makes ready what the next write needs, writing nothing: nothing is
    // kept between writes, so there is nothing to make.
    void prepare(const SavedTable::Snapshot& rows);
};
