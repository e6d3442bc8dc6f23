#pragma once

#include "saved/model/savedtable.h"

#include <QByteArray>

#include <array>

class QIODevice;

// Writes snapshots of the table as the grid file, byte for byte what
// writeGridFile makes of every row, through the same encoder. A large list
// is encoded a batch of chunks at a time on another thread while the batch
// before is written, so a save costs little more than writing its bytes and
// holds no more than two batches' lines. Used by one thread at a time.
class SnapshotWriter
{
public:
    void write(QIODevice& out, const SavedTable::Snapshot& rows);
    QByteArray bytes(const SavedTable::Snapshot& rows);

private:
    // The lines of the chunks first .. end into lines, which keeps its capacity.
    static void encode(const SavedTable::Snapshot& rows, qsizetype first, qsizetype end,
                       QByteArray& lines);

    std::array<QByteArray, 2> m_lines; // the batch being written and the next
};
