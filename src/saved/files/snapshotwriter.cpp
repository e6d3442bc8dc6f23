#include "saved/files/snapshotwriter.h"

#include "saved/files/gridfile.h"

#include <QBuffer>
#include <QIODevice>

void SnapshotWriter::write(QIODevice& out, const SavedTable::Snapshot& rows)
{
    GridFileEncoder encoder(out);
    encoder.head(rows.ColumnCount(), rows.RowCount(), rows.widths());
    const ChunkedList<SavedRow>& list = rows.rows();
    const qsizetype chunks = list.chunkCount();
    int gridRow = 1;
    for (qsizetype k = 0; k < chunks; ++k) {
        const auto& chunk = list.chunk(k);
        const qsizetype count = qsizetype(chunk.size());
        for (qsizetype i = 0; i < count; ++i) {
            // The texts of rows a few ahead are asked for early: after a
            // sort they lie anywhere in memory.
            if (i + 8 < count)
                __builtin_prefetch(chunk[size_t(i + 8)].phrase.constData());
            const SavedRow& row = chunk[size_t(i)];
            const QString& group = rows.groupText(row.group);
            if (!group.isEmpty())
                encoder.cell(SavedTable::GroupColumn, gridRow, group);
            if (!row.phrase.isEmpty())
                encoder.cell(SavedTable::PhraseColumn, gridRow, row.phrase);
            ++gridRow;
        }
    }
}

void SnapshotWriter::prepare(const SavedTable::Snapshot&) {}

QByteArray SnapshotWriter::bytes(const SavedTable::Snapshot& rows)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    write(buffer, rows);
    return bytes;
}
