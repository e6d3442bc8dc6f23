#include "addressspace.h"
#include "common/fileerror.h"
#include "rows.h"
#include "saved/files/contentreader.h"
#include "saved/files/gridfile.h"
#include "saved/model/savedtable.h"
#include "saved/model/savedtablegrid.h"
#include "saved/work/splitwork.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <stop_token>

namespace {

// QStringEncoder writes no byte order mark by default, so the two bytes FF FE are put in front by
// hand.
QByteArray utf16File(const QString& text)
{
    QStringEncoder encoder(QStringConverter::Utf16LE);
    return QByteArray("\xFF\xFE", 2) + QByteArray(encoder.encode(text));
}

QByteArray writtenFile(const QList<SavedSearch>& rows, const QList<int>& widths = {})
{
    SavedTable table;
    table.setRows(rows, widths);
    return gridFileBytes(SavedTableGrid(table, SavedTableGrid::Rows::All), table.columnWidths());
}

// What a table holds after reading bytes: its rows and widths, or the refusal.
QStringList readBy(const std::function<void(SavedTable&)>& read)
{
    // A new table for each read: nothing from an earlier one can hide a row that was missed.
    SavedTable table;
    try {
        read(table);
    } catch (const FileError& error) {
        // A refusal becomes an ordinary result, so both routes must refuse with the same words.
        // They are given the same path because messages may quote it.
        return {QStringLiteral("refused: ") + error.message()};
    }
    QStringList seen = allRows(table);
    seen << QStringLiteral("widths %1 %2").arg(table.columnWidth(0)).arg(table.columnWidth(1));
    // The duplicate index holds every phrase.
    for (int i = 0; i < table.totalRows(); ++i) {
        // adopt() takes over content that was built elsewhere, so its index could lag behind its
        // rows. A phrase missing from the index adds a line and spoils the comparison.
        if (!table.hasPhrase(table.storedText(SavedTable::PhraseColumn, i)))
            seen << QStringLiteral("not indexed: ") + table.storedText(1, i);
    }
    return seen;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// The table's own reader against readGridFile's rules, whole and in parts.
class TestContentReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsAsTheGridReader_data();
    void readsAsTheGridReader();
    void stopsWhenAsked();
    void cutInTwoWithoutAThread();
};

void TestContentReader::readsAsTheGridReader_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("needsGrid"); // only the grid reader reads it
    QList<SavedSearch> many;
    for (int i = 0; i < 300; ++i)
        many.append({QStringLiteral("group %1").arg(i % 7), QStringLiteral("phrase %1").arg(i)});
    QTest::newRow("written list") << writtenFile(many, {120, 340}) << false;
    // Rows that go back, in a list long enough for a part on every core, are
    // read by the grid reader.
    QString backwards = QStringLiteral("2,700\r\n");
    for (int row : {300, 400, 100, 200, 500, 600}) {
        for (int i = row; i < row + 100; ++i)
            backwards += QStringLiteral("0,%1,g\r\n1,%1,phrase %1\r\n").arg(i);
    }
    QTest::newRow("rows back across parts") << utf16File(backwards) << true;
    // The same where a part begins: each part reads its rows in order, and
    // only the parts side by side tell that they go back. A part begins two
    // lines after the one where its share of the text does, when every line
    // starts a row.
    const int parts = std::max(2, mostParts());
    constexpr int kLines = 400;
    QString atParts = QStringLiteral("2,%1\r\n").arg(4 * kLines * parts);
    for (int part = 0, line = 0; part < parts; ++part) {
        const int next = part + 1 < parts ? kLines * (part + 1) / parts + 2 : kLines;
        for (; line < next; ++line) {
            const int row = 2 * kLines * (parts - part) + line;
            atParts += QStringLiteral("1,%1,p%2\r\n")
                           .arg(row, 6, 10, QChar(u'0'))
                           .arg(line, 6, 10, QChar(u'0'));
        }
    }
    QTest::newRow("rows back where parts begin") << utf16File(atParts) << true;
    QTest::newRow("empty table") << writtenFile({}) << false;
    QTest::newRow("escaped texts")
        << writtenFile(rowsOf({"two\nlines|a\r\nb", "|tab\there", "x|\x02\b marked", "|lt <b>"}))
        << false;
    QTest::newRow("rows without group or phrase")
        << utf16File("2,6\r\n0,1,g\r\n1,2,p\r\n0,3,\r\n1,4,\r\n1,5,q\r\n") << false;
    QTest::newRow("later cell of a row wins")
        << utf16File("2,4\r\n0,1,a\r\n0,1,b\r\n1,1,x\r\n1,1,y\r\n1,2,z\r\n") << false;
    QTest::newRow("rows out of order")
        << utf16File("2,9\r\n1,5,five\r\n1,2,two\r\n0,5,g\r\n1,7,seven\r\n") << true;
    QTest::newRow("a row split by another line")
        << utf16File("2,9\r\n0,3,g\r\n1,4,four\r\n1,3,three\r\n1,5,five\r\n1,6,six\r\n") << true;
    QTest::newRow("ignored columns and rows")
        << utf16File("3,5\r\n2,1,third\r\n1,0,header\r\n1,9,beyond\r\n1,-1,minus\r\n1,2,kept\r\n")
        << false;
    QTest::newRow("width lines anywhere")
        << utf16File("2,4\r\ncw 0,50\r\n1,1,a\r\ncw 1,60\r\n1,2,b\r\ncw 0,70\r\n1,3,c\r\n")
        << false;
    QTest::newRow("numbers with blanks and signs")
        << utf16File("2,4\r\n +0, 1,a\r\n1,+2,b\r\n0001,3x,c\r\n") << false;
    QTest::newRow("LF alone") << utf16File("2,3\n1,1,a\n1,2,b") << false;
    QTest::newRow("lone CR") << utf16File("2,3\r\n1,1,a\rb\r\n1,2,c\r\n") << true;
    QTest::newRow("line of neither form") << utf16File("2,3\r\n1,1,a\r\nnothing\r\n") << true;
    QTest::newRow("empty line") << utf16File("2,3\r\n1,1,a\r\n\r\n1,2,b\r\n") << true;
    QTest::newRow("refused counts") << utf16File("1,3\r\n1,1,a\r\n") << true;
    QTest::newRow("no lines") << QByteArray("\xFF\xFE", 2) << true;
    QTest::newRow("odd byte count") << utf16File("2,2\r\n1,1,a\r\n") + 'x' << true;
    QTest::newRow("UTF-8") << QByteArray("2,3\r\n0,1,caf\xC3\xA9\r\n1,2,b\r\n") << true;
}

void TestContentReader::readsAsTheGridReader()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, needsGrid);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.tvnd"));
    QVERIFY(writeFile(path, bytes));
    const QStringList expected = readBy([&](SavedTable& table) {
        const GridFileContent content = parseGridFile(bytes, path);
        table.setRows(content.rows, content.widths);
    });
    // In one piece, and cut in two at its middle; then from the file, in
    // windows so small that lines, CR LF pairs and rows run across them, and
    // in the usual window. The grid reader must be needed only where the
    // file is not the writer's: it would hide a line misread by ours.
    for (const qsizetype splitFrom : {kSplitReadFrom, qsizetype(0)}) {
        bool byGridReader = !needsGrid;
        QCOMPARE(readBy([&](SavedTable& table) {
                     table.adopt(parseSavedContent(bytes, path, {}, splitFrom, &byGridReader));
                 }),
                 expected);
        QCOMPARE(byGridReader, needsGrid);
        for (const qsizetype window : {qsizetype(1), qsizetype(3), qsizetype(16), kReadWindow}) {
            byGridReader = !needsGrid;
            QCOMPARE(readBy([&](SavedTable& table) {
                         table.adopt(readSavedContent(path, {}, splitFrom, window, &byGridReader));
                     }),
                     expected);
            QCOMPARE(byGridReader, needsGrid);
        }
    }
}

void TestContentReader::stopsWhenAsked()
{
    QList<SavedSearch> rows;
    for (int i = 0; i < 20000; ++i)
        rows.append({QString(), QStringLiteral("phrase %1").arg(i)});
    const QByteArray bytes = writtenFile(rows);
    std::stop_source source;
    source.request_stop();
    QVERIFY_THROWS_EXCEPTION(
        ReadStopped, parseSavedContent(bytes, QStringLiteral("list.tvnd"), source.get_token(), 0));
    SavedTable table;
    table.adopt(parseSavedContent(bytes, QStringLiteral("list.tvnd"), {}, 0));
    QCOMPARE(table.totalRows(), 20000);
}

void TestContentReader::cutInTwoWithoutAThread()
{
    if (builtWithAddressSanitizer())
        QSKIP("the address sanitizer does not run under a lowered address space");
    QList<SavedSearch> rows;
    for (int i = 0; i < 200; ++i)
        rows.append({QStringLiteral("g"), QStringLiteral("phrase %1").arg(i)});
    const QByteArray bytes = writtenFile(rows);
    SavedTable table;
    {
        // Too little room for the second half's thread: both halves are
        // read here.
        const AddressSpaceLimit limit(4 * 1024 * 1024);
        QVERIFY(limit.isSet());
        table.adopt(parseSavedContent(bytes, QStringLiteral("list.tvnd"), {}, 0));
    }
    QCOMPARE(table.totalRows(), 200);
    QCOMPARE(table.storedText(SavedTable::PhraseColumn, 199), QStringLiteral("phrase 199"));
}

QTEST_GUILESS_MAIN(TestContentReader)
#include "tst_contentreader.moc"
