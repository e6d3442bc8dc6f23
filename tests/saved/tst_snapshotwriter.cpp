#include "saved/files/gridfile.h"
#include "saved/files/snapshotwriter.h"
#include "saved/model/savedtable.h"
#include "saved/model/savedtablegrid.h"

#include <QTest>

#include <optional>

namespace {

// Rows over three chunks, with the texts that need the escaped forms, rows
// without a group or a phrase, and groups that repeat.
QList<SavedSearch> manyRows(int count, const QString& tag = QString())
{
    QList<SavedSearch> rows;
    for (int i = 0; i < count; ++i) {
        QString phrase = tag + QStringLiteral("phrase %1").arg(i);
        if (i % 97 == 0)
            phrase += QStringLiteral("\r\nsecond line");
        if (i % 89 == 0)
            phrase += QStringLiteral("\ttab\bback\x01");
        if (i % 101 == 0)
            phrase.clear();
        QString group = i % 5 == 0 ? QString() : QStringLiteral("group %1").arg(i % 13);
        if (i % 211 == 0)
            group = QStringLiteral("two\nlines");
        rows.append({group, phrase});
    }
    return rows;
}

QByteArray gridWriterBytes(const SavedTable& table)
{
    return gridFileBytes(SavedTableGrid(table, SavedTableGrid::Rows::All), table.columnWidths());
}

} // namespace

class TestSnapshotWriter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void matchesTheGridWriter_data();
    void matchesTheGridWriter();
    void encodesBatchesWhileWriting_data();
    void encodesBatchesWhileWriting();
};

void TestSnapshotWriter::matchesTheGridWriter_data()
{
    QTest::addColumn<QString>("change");
    // A snapshot that outlives the change makes the table copy the chunks it
    // changes; without one the table changes its chunks where they lie.
    QTest::addColumn<bool>("snapshotHeld");
    for (const bool held : {false, true}) {
        const char* how = held ? "while a snapshot is held" : "with no snapshot held";
        for (const char* change :
             {"append to the last chunk", "append a chunk", "sort", "delete rows", "filter",
              "new widths", "reset and other groups", "remove blank rows", "sort twice"})
            QTest::addRow("%s %s", change, how) << QString::fromLatin1(change) << held;
    }
}

void TestSnapshotWriter::matchesTheGridWriter()
{
    QFETCH(QString, change);
    QFETCH(bool, snapshotHeld);

    SavedTable table;
    table.setRows(manyRows(10000), {150, 320});
    SnapshotWriter writer;
    QCOMPARE(writer.bytes(table.snapshot()), gridWriterBytes(table));

    // Twice, so the lines kept from a changed table are checked too.
    for (int round = 0; round < 2; ++round) {
        std::optional<SavedTable::Snapshot> held;
        if (snapshotHeld)
            held = table.snapshot();
        if (change == u"append to the last chunk") {
            table.append(QStringLiteral("new\ngroup"), QStringLiteral("added %1").arg(round));
        } else if (change == u"append a chunk") {
            table.appendRows(manyRows(4200, QStringLiteral("more %1 ").arg(round)));
        } else if (change == u"sort") {
            table.sortRows({{SavedTable::PhraseColumn,
                             round == 0 ? Qt::DescendingOrder : Qt::AscendingOrder}});
        } else if (change == u"sort twice") {
            // Written between the sorts, so the second changes chunks whose
            // lines are kept, with the room the first left behind.
            table.sortRows({{SavedTable::PhraseColumn, Qt::DescendingOrder}});
            QCOMPARE(writer.bytes(table.snapshot()), gridWriterBytes(table));
            table.sortRows(
                {{SavedTable::GroupColumn, round == 0 ? Qt::AscendingOrder : Qt::DescendingOrder}});
        } else if (change == u"delete rows") {
            table.deleteRows(5000, 5100);
        } else if (change == u"filter") {
            // Hidden rows are written all the same.
            table.applyFilter(QStringLiteral("phrase 1*"), {SavedTable::PhraseColumn});
            table.deleteRows(0, 2);
        } else if (change == u"new widths") {
            table.setColumnWidth(SavedTable::GroupColumn, 90 + round);
        } else if (change == u"reset and other groups") {
            // The group numbers start again, meaning other texts.
            table.SetDataGrid();
            QList<SavedSearch> rows = manyRows(5000);
            for (SavedSearch& row : rows)
                row.group = row.group.isEmpty() ? QString() : u"other " + row.group;
            table.appendRows(rows);
        } else if (change == u"remove blank rows") {
            table.ClearFilters();
        }
        QCOMPARE(writer.bytes(table.snapshot()), gridWriterBytes(table));
        if (held)
            QCOMPARE(writer.bytes(*held), gridFileBytes(*held, held->widths()));
    }
}

void TestSnapshotWriter::encodesBatchesWhileWriting_data()
{
    // A large list is encoded a batch of eight chunks at a time beside the
    // writing of the batch before: the batches' lines must come out in order,
    // whichever batch ends a list.
    QTest::addColumn<int>("rows");
    const int chunk = int(SavedRows::kChunkSize);
    QTest::newRow("the empty table") << 0;
    QTest::newRow("one batch exactly") << 8 * chunk;
    QTest::newRow("one row into the second batch") << 8 * chunk + 1;
    QTest::newRow("three batches and a part") << 27 * chunk + 17;
}

void TestSnapshotWriter::encodesBatchesWhileWriting()
{
    QFETCH(int, rows);
    SavedTable table;
    table.setRows(manyRows(rows), {150, 320});
    SnapshotWriter writer;
    QCOMPARE(writer.bytes(table.snapshot()), gridWriterBytes(table));
    // The writer's buffers serve the next write of a changed list.
    table.sortRows({{SavedTable::PhraseColumn, Qt::DescendingOrder}});
    QCOMPARE(writer.bytes(table.snapshot()), gridWriterBytes(table));
}

QTEST_GUILESS_MAIN(TestSnapshotWriter)
#include "tst_snapshotwriter.moc"
