#include "saved/files/snapshotwriter.h"

#include "saved/files/gridfile.h"

#include <QBuffer>
#include <QIODevice>

void SnapshotWriter::write(QIODevice& out, const SavedTable::Snapshot& rows)
{
    const qsizetype chunks = rows.rows().chunkCount();
    m_kept.resize(size_t(chunks));
    {
        GridFileEncoder head(out);
        head.head(rows.ColumnCount(), rows.RowCount(), rows.widths());
    }
    for (qsizetype k = 0; k < chunks; ++k)
        out.write(linesOf(rows, k));
}

void SnapshotWriter::prepare(const SavedTable::Snapshot& rows)
{
    const qsizetype chunks = rows.rows().chunkCount();
    m_kept.resize(size_t(chunks));
    for (qsizetype k = 0; k < chunks; ++k)
        linesOf(rows, k);
}

QByteArray SnapshotWriter::bytes(const SavedTable::Snapshot& rows)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    write(buffer, rows);
    return bytes;
}

const QByteArray& SnapshotWriter::linesOf(const SavedTable::Snapshot& rows, qsizetype k)
{
    Kept& kept = m_kept[size_t(k)];
    const auto chunk = rows.rows().sharedChunk(k);
    const quint64 edition = rows.rows().chunkEdition(k);
    // Compared by owner, never locked: a dead chunk's control block lives on
    // with the weak pointer, so no new chunk can be taken for it.
    const bool same = !kept.chunk.owner_before(chunk) && !chunk.owner_before(kept.chunk);
    if (same && kept.edition == edition)
        return kept.lines;

    // The chunk's old lines are the writer's alone: their room takes the new
    // ones, which fresh memory would make slower. Until the new ones are in,
    // nothing is kept for the chunk.
    QByteArray lines = std::move(kept.lines);
    lines.resize(0);
    kept.chunk.reset();
    {
        QBuffer buffer(&lines);
        buffer.open(QIODevice::WriteOnly);
        GridFileEncoder encoder(buffer, GridFileEncoder::Mark::None);
        int gridRow = int(k * ChunkedList<SavedRow>::kChunkSize) + 1;
        for (const SavedRow& row : *chunk) {
            const QString& group = rows.groupText(row.group);
            if (!group.isEmpty())
                encoder.cell(SavedTable::GroupColumn, gridRow, group);
            if (!row.phrase.isEmpty())
                encoder.cell(SavedTable::PhraseColumn, gridRow, row.phrase);
            ++gridRow;
        }
    }
    kept = {chunk, edition, std::move(lines)};
    return kept.lines;
}
