#include "saved/files/snapshotwriter.h"

#include "saved/files/gridfile.h"
#include "saved/work/splitwork.h"

#include <QBuffer>
#include <QIODevice>

#include <algorithm>

namespace {

// Chunks encoded while the batch before them is written: enough rows that
// handing the work to another thread is cheap beside it, few enough that
// two batches' lines are a few megabytes.
constexpr qsizetype kBatchChunks = 8;

} // namespace

void SnapshotWriter::write(QIODevice& out, const SavedTable::Snapshot& rows)
{
    {
        GridFileEncoder head(out);
        head.head(rows.ColumnCount(), rows.RowCount(), rows.widths());
    }
    const qsizetype chunks = rows.rows().chunkCount();
    if (chunks == 0)
        return;
    encode(rows, 0, std::min(kBatchChunks, chunks), m_lines[0]);
    for (qsizetype first = 0, batch = 0; first < chunks; first += kBatchChunks, ++batch) {
        const QByteArray& now = m_lines[size_t(batch % 2)];
        const qsizetype next = first + kBatchChunks;
        if (next >= chunks) {
            out.write(now);
            break;
        }
        QByteArray& later = m_lines[size_t((batch + 1) % 2)];
        sideBySide([&] { encode(rows, next, std::min(next + kBatchChunks, chunks), later); },
                   [&] { out.write(now); });
    }
    // Let go between saves, which may be minutes apart.
    for (QByteArray& lines : m_lines)
        lines.clear();
}

QByteArray SnapshotWriter::bytes(const SavedTable::Snapshot& rows)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    write(buffer, rows);
    return bytes;
}

void SnapshotWriter::encode(const SavedTable::Snapshot& rows, qsizetype first, qsizetype end,
                            QByteArray& lines)
{
    lines.resize(0);
    QBuffer buffer(&lines);
    buffer.open(QIODevice::WriteOnly);
    GridFileEncoder encoder(buffer, GridFileEncoder::Mark::None);
    for (qsizetype k = first; k < end; ++k) {
        int gridRow = int(k * SavedRows::kChunkSize) + 1;
        for (const SavedRow& row : rows.rows().chunk(k)) {
            const QString& group = rows.groupText(row.group);
            if (!group.isEmpty())
                encoder.cell(SavedTable::GroupColumn, gridRow, group);
            if (row.hasPhrase())
                encoder.cell(SavedTable::PhraseColumn, gridRow, row.phrase());
            ++gridRow;
        }
    }
}
