#pragma once

#include "saved/model/savedtable.h"

#include <QByteArray>

#include <memory>
#include <vector>

class QIODevice;

// Writes snapshots of the table as the grid file, byte for byte what
// WriteGridFile makes of every row, through the same encoder, and keeps each chunk's lines for the
// next write: after a small change only the chunks it touched are encoded again, so a save of a
// large list costs little more than writing its bytes.
//
// The kept lines hold no chunk alive and make the table copy none: a chunk
// is known again by its identity and edition. Its group numbers need no
// check: a table only ever adds group names until it is reset, and a reset
// makes new chunks. Used by one thread at a time.
class SnapshotWriter
{
public:
    void write(QIODevice& out, const SavedTable::Snapshot& rows);
    QByteArray bytes(const SavedTable::Snapshot& rows);
    // Encodes the lines the next write will need, writing nothing: the first
    // save after a large list is read then costs no more than later ones.
    void prepare(const SavedTable::Snapshot& rows);

private:
    struct Kept
    {
        std::weak_ptr<const ChunkedList<SavedRow>::Chunk> chunk;
        quint64 edition = 0;
        QByteArray lines;
    };

    const QByteArray& linesOf(const SavedTable::Snapshot& rows, qsizetype k);

    std::vector<Kept> m_kept; // by chunk number: a chunk's lines name its rows' numbers
};
