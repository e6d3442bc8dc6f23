/*
 * Pins down the text format a saved table is stored in, from both sides: fixed tables must give
 * exact bytes through gridFileBytes, and fixed bytes must give exact rows and widths, or a
 * FileError, through parseGridFile. Round trips then feed the writer's bytes to the reader. Other
 * slots go through real files in temporary directories and check the error messages, and that a
 * write which fails or is killed leaves the old bytes in place. The slots share no state, so each
 * can run alone.
 */
#include "common/atomicfile.h"
#include "common/fileerror.h"
#include "common/filetext.h"
#include "saved/files/gridfile.h"
#include "saved/model/savedtable.h"
#include "saved/model/savedtablegrid.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The bytes of a grid file with these lines, as the writer must produce them.
QByteArray utf16File(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    QStringEncoder encoder(QStringConverter::Utf16LE);
    return QByteArray("\xFF\xFE", 2) + QByteArray(encoder.encode(text));
}

QStringList rowTexts(const QList<SavedSearch>& rows)
{
    QStringList out;
    for (const SavedSearch& row : rows)
        out << row.group + u'|' + row.phrase;
    return out;
}

// Makes 0 to 11 draws, so empty texts turn up as well. The alphabet mixes the characters the
// format itself uses with plain and non-ASCII ones; LF stands in it twice and is drawn twice as
// often.
QString randomText(QRandomGenerator& random)
{
    static const QString alphabet = QStringLiteral("ab ,Z\r\n\n\"<>|é東😀\t\b\x01\x02") + QChar(0);
    QString text;
    const int length = int(random.bounded(12));
    for (int i = 0; i < length; ++i) {
        // The draw picks a UTF-16 unit, so the emoji fills two places. Its high half brings the
        // low half along, and a low half drawn alone is taken off again, so a text can end up
        // longer or shorter than `length`.
        const QChar c = alphabet.at(random.bounded(alphabet.size()));
        text += c;
        // Emoji need both halves of their surrogate pair.
        if (c.isHighSurrogate())
            text += alphabet.at(alphabet.indexOf(c) + 1);
        else if (c.isLowSurrogate())
            text.chop(1);
    }
    return text;
}

} // namespace

class TestGridFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writer_data();
    void writer();
    void writerEscapesLineBreaks();
    void reader_data();
    void reader();
    void refusal_data();
    void refusal();
    void refusalNamesThePath();
    void hostileCountsAllocateNothing();
    void emptyRowsRoundTrip();
    void roundTripOfRandomTables();
    void appendedClaimsReadBack();
    void missingFileCannotBeOpened();
    void directoryInPlaceCannotBeCreated();
    void failedWriteKeepsOldFile();
    void killedWriteKeepsOldFile();
};

// The first line holds the column count and the row count, header included: two searches give 2,3.
// Width lines follow as cw column,width, then one line for each cell with text as column,row,text.
// Row 0 is the header, so the first search is row 1, and its empty group takes no line.
void TestGridFile::writer_data()
{
    QTest::addColumn<QList<SavedSearch>>("rows");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("red shoes and winter sale")
        << QList<SavedSearch>{{"", "red shoes"}, {"sales", "winter sale"}}
        << QStringList{"2,3",           "cw 0,170",  "cw 1,290",
                       "1,1,red shoes", "0,2,sales", "1,2,winter sale"};
    QTest::newRow("one row") << QList<SavedSearch>{{"sales", "free shipping"}}
                             << QStringList{"2,2", "cw 0,170", "cw 1,290", "0,1,sales",
                                            "1,1,free shipping"};
    QTest::newRow("comma in phrase")
        << QList<SavedSearch>{{"", "shoes, red"}}
        << QStringList{"2,2", "cw 0,170", "cw 1,290", "1,1,shoes, red"};
    // A table without rows still claims two rows, the header and a blank one, and not 2,1.
    QTest::newRow("empty table") << QList<SavedSearch>{}
                                 << QStringList{"2,2", "cw 0,170", "cw 1,290"};
    QTest::newRow("non-ASCII") << QList<SavedSearch>{{QStringLiteral("日本"),
                                                      QStringLiteral("été 😀")}}
                               << QStringList{"2,2", "cw 0,170", "cw 1,290",
                                              QStringLiteral("0,1,日本"),
                                              QStringLiteral("1,1,été 😀")};
}

void TestGridFile::writer()
{
    QFETCH(QList<SavedSearch>, rows);
    QFETCH(QStringList, lines);
    SavedTable table;
    table.appendRows(rows);
    QCOMPARE(gridFileBytes(SavedTableGrid(table), table.columnWidths()), utf16File(lines));
}

// Line breaks would cut a cell line in two, so the writer replaces them. The classic form turns CR
// into tab, LF into BS and NUL into 1, and the reader undoes it only in a text that holds a BS.
// Texts it could not restore get the marked form: 2 and BS in front, then 2 plus a second sign for
// each special character.
void TestGridFile::writerEscapesLineBreaks()
{
    SavedTable table;
    table.appendRows({{"g\r\nh", QStringLiteral("a\r\nb") + QChar(0) + u'c'},
                      {"", QStringLiteral("one\ntwo")},
                      {"", QStringLiteral("tab\tand") + QChar(0)},
                      // The classic escape would bring these back changed.
                      {"", QStringLiteral("a\rb")},
                      {"", QStringLiteral("bs\bhere")},
                      {"t\tab\n", QStringLiteral("\x02\nx")}});
    const QString escaped = QStringLiteral("a\t\bb") + QChar(1) + u'c';
    // The tab and NUL of row 3 are written as they are, since without a BS the reader changes
    // nothing. A lone CR would become a tab, also without a BS, and stay a tab, so row 4 is
    // marked: 2 BS a 2 r b. In row 6 the classic form would bring the group's own tab back as CR;
    // marked, the tab is 2 t and the LF 2 n.
    QCOMPARE(
        gridFileBytes(SavedTableGrid(table), {170, 290}),
        utf16File({"2,7", "cw 0,170", "cw 1,290", "0,1,g\t\bh", "1,1," + escaped, "1,2,one\btwo",
                   QStringLiteral("1,3,tab\tand") + QChar(0), QStringLiteral("1,4,\x02\ba\x02rb"),
                   QStringLiteral("1,5,\x02\bbs\x02"
                                  "bhere"),
                   QStringLiteral("0,6,\x02\bt\x02tab\x02n"),
                   QStringLiteral("1,6,\x02\b\x02\x02\x02nx")}));
}

// Rows are given as rowTexts prints them. A width of -1 stands for a column without a cw line.
void TestGridFile::reader_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QList<int>>("widths");

    const QList<int> standard{170, 290};
    QTest::newRow("UTF-16LE") << utf16File({"2,2", "cw 0,170", "cw 1,290", "0,1,sales",
                                            "1,1,free shipping"})
                              << QStringList{"sales|free shipping"} << standard;
    QTest::newRow("UTF-16BE") << QByteArray("\xFE\xFF") +
                                     QByteArray(QStringEncoder(QStringConverter::Utf16BE)
                                                    .encode(QStringLiteral("2,2\r\n1,1,é")))
                              << QStringList{QStringLiteral("|é")} << QList<int>{-1, -1};
    QTest::newRow("UTF-8 with mark") << QByteArray("\xEF\xBB\xBF"
                                                   "2,2\r\n1,1,\xC3\xA9t\xC3\xA9\r\n")
                                     << QStringList{QStringLiteral("|été")} << QList<int>{-1, -1};
    QTest::newRow("valid UTF-8 without mark")
        << QByteArray("2,2\r\n1,1,\xE6\x97\xA5\xE6\x9C\xAC\r\n")
        << QStringList{QStringLiteral("|日本")} << QList<int>{-1, -1};
    // E9 before a space is not valid UTF-8 and there is no mark, so the bytes are read by code
    // page, where E9 is é and 80 is the euro sign.
    QTest::newRow("code page without mark")
        << QByteArray("2,2\r\n1,1,caf\xE9 \x80\r\n") << QStringList{QStringLiteral("|café €")}
        << QList<int>{-1, -1};
    // CR, LF and CR LF each end one line. Taking CR LF as two ends would leave a blank line, which
    // the reader refuses.
    QTest::newRow("lone CR and LF, no final line end")
        << QByteArray("2,3\rcw 0,100\n0,1,g\r\n1,1,a\r1,2,b") << QStringList{"g|a", "|b"}
        << QList<int>{100, -1};
    QTest::newRow("rows without text not kept")
        << utf16File({"2,3", "cw 0,170", "1,2,x"}) << QStringList{"|x"} << QList<int>{170, -1};
    QTest::newRow("comma in text")
        << utf16File({"2,2", "1,1,shoes, red"}) << QStringList{"|shoes, red"} << QList<int>{-1, -1};
    // Numbers are read up to the first character that does not fit: 2x is 2, 290.75 is 290, +1b is
    // 1, and leading blanks are skipped.
    QTest::newRow("lenient numbers") << QByteArray(" 2x,2 rows\r\ncw 1,290.75\r\n 1a,+1b,y\r\n")
                                     << QStringList{"|y"} << QList<int>{-1, 290};
    // With 3,2 the only row below the header is row 1. Row 0, row 5 and column -1 are passed over,
    // and so is column 2, which is inside the table but is neither group nor phrase.
    QTest::newRow("cells outside the table and the header ignored")
        << QByteArray("3,2\r\n0,0,Head\r\n2,1,third\r\n1,5,far\r\n-1,1,neg\r\n1,1,z\r\n")
        << QStringList{"|z"} << QList<int>{-1, -1};
    QTest::newRow("unescaped only with BS")
        << QByteArray("2,3\r\n1,1,a\tb\x01\r\n1,2,c\td\be\x01\r\n")
        << QStringList{QStringLiteral("|a\tb\x01"), QStringLiteral("|c\rd\ne") + QChar(0)}
        << QList<int>{-1, -1};
    // After the leading 2 and BS, 2 followed by t, a, r, 0, b or 2 gives tab, 1, CR, NUL, BS or 2.
    // An unknown pair such as 2 z, and a 2 at the very end, stay as they are.
    QTest::newRow("marked form") << QByteArray("2,3\r\n0,1,\x02\bg\x02t\x02"
                                               "a\r\n1,1,\x02\b\x02r\x02"
                                               "0\x02"
                                               "b\x02\x02\r\n"
                                               "1,2,\x02\bodd\x02z end\x02\r\n")
                                 << QStringList{QStringLiteral("g\t\x01|\r") + QChar(0) +
                                                    QStringLiteral("\b\x02"),
                                                QStringLiteral("|odd\x02z end\x02")}
                                 << QList<int>{-1, -1};
    QTest::newRow("header only") << QByteArray("2,1\r\n") << QStringList{} << QList<int>{-1, -1};
}

void TestGridFile::reader()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, rows);
    QFETCH(QList<int>, widths);
    const GridFileContent content = parseGridFile(bytes, QStringLiteral("/x/f.tvns"));
    QCOMPARE(rowTexts(content.rows), rows);
    QCOMPARE(content.widths, widths);
    QVERIFY(content.rows.size() <= content.rowCount - 1);
}

void TestGridFile::refusal_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("only a byte-order mark") << QByteArray("\xFF\xFE");
    QTest::newRow("no columns") << QByteArray("0,5\r\n");
    QTest::newRow("no rows") << QByteArray("2,0\r\n");
    QTest::newRow("no comma in line 1") << QByteArray("2\r\n");
    QTest::newRow("words in line 1") << QByteArray("Group,Saved Searches\r\n");
    QTest::newRow("one column") << QByteArray("1,2\r\n0,1,x\r\n");
    QTest::newRow("negative rows") << QByteArray("2,-3\r\n");
    QTest::newRow("negative columns") << QByteArray("-2,3\r\n");
    // This count still fits a 32-bit int, so a limit must catch it and not a failed conversion;
    // the 20-digit count below does not fit even 64 bits.
    QTest::newRow("absurd rows") << QByteArray("2,2000000000\r\n");
    QTest::newRow("absurd columns") << QByteArray("99999,2\r\n");
    QTest::newRow("overflowing count") << QByteArray("2,99999999999999999999\r\n");
    QTest::newRow("line of neither form") << QByteArray("2,2\r\nhello\r\n");
    QTest::newRow("cell line with one comma") << QByteArray("2,2\r\n1,x\r\n");
    QTest::newRow("width line without comma") << QByteArray("2,2\r\ncw 0\r\n");
    QTest::newRow("blank line") << QByteArray("2,2\r\n\r\n1,1,x\r\n");
    // Seven bytes: the mark takes two, the digit and the comma two each, and the last digit only
    // one. The size is passed because the literal holds NULs, at which QByteArray would otherwise
    // stop.
    QTest::newRow("UTF-16 cut in a character") << QByteArray("\xFF\xFE"
                                                             "2\0,\0"
                                                             "2",
                                                             7);
    // FF never occurs in UTF-8. Without a mark such bytes would be read by code page, but after
    // the mark there is no second try.
    QTest::newRow("bad UTF-8 after its mark") << QByteArray("\xEF\xBB\xBF"
                                                            "2,2\r\n1,1,\xFF\r\n");
}

void TestGridFile::refusal()
{
    QFETCH(QByteArray, bytes);
    try {
        parseGridFile(bytes, QStringLiteral("/x/f.tvns"));
        QFAIL("the file was accepted");
    } catch (const FileError& error) {
        QCOMPARE(error.message(),
                 QStringLiteral("File contains no data or corrupt file /x/f.tvns"));
    }
}

void TestGridFile::refusalNamesThePath()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("zero.tvns"));
    writeFile(path, utf16File({"0,5"}));
    try {
        readGridFile(path);
        QFAIL("the file was accepted");
    } catch (const FileError& error) {
        QCOMPARE(error.message(), "File contains no data or corrupt file " + path);
    }
}

void TestGridFile::hostileCountsAllocateNothing()
{
    // A short file may claim a moderate number of rows; past that, only as
    // many as it has characters.
    // Only the rows that hold text are kept.
    const QByteArray bytes = QByteArray("2,9\r\n1,8,last\r\n");
    // Nine rows with the header make row 8 the last valid one. Only the row with text comes back,
    // while rowCount keeps the claimed 9.
    const GridFileContent content = parseGridFile(bytes, QStringLiteral("f"));
    QCOMPARE(content.rows.size(), 1);
    QCOMPARE(content.rowCount, 9);
    QCOMPARE(content.rows.last().phrase, QStringLiteral("last"));
    QCOMPARE(parseGridFile("2,99\r\n1,8,last\r\n", QStringLiteral("f")).rows.size(), 1);
    // The most a short file may claim is 200001, header included, as appendedClaimsReadBack does;
    // one more is refused.
    QVERIFY_THROWS_EXCEPTION(FileError,
                             parseGridFile("2,200002\r\n1,8,last\r\n", QStringLiteral("f")));
    QVERIFY_THROWS_EXCEPTION(FileError, parseGridFile("2,2147483647\r\n", QStringLiteral("f")));
    QVERIFY_THROWS_EXCEPTION(FileError,
                             parseGridFile("999999,2\r\n1,1,x\r\n", QStringLiteral("f")));
}

void TestGridFile::emptyRowsRoundTrip()
{
    // Rows without text take no line, so the file is short for its row count;
    // what the writer writes, the reader must take back, every text with it.
    SavedTable table;
    QList<SavedSearch> rows(400);
    rows[170] = {QStringLiteral("g"), QStringLiteral("only one")};
    table.setRows(rows, {});
    const QByteArray bytes = gridFileBytes(SavedTableGrid(table), table.columnWidths());
    const GridFileContent content = parseGridFile(bytes, QStringLiteral("empty rows.tvns"));
    // The 400 rows and the header; the 399 blank ones count here but are not returned.
    QCOMPARE(content.rowCount, 401);
    QCOMPARE(content.rows, QList<SavedSearch>{rows[170]});
}

void TestGridFile::roundTripOfRandomTables()
{
    QRandomGenerator random(20261213);
    for (int round = 0; round < 200; ++round) {
        QList<SavedSearch> rows;
        const int count = 1 + int(random.bounded(8));
        for (int i = 0; i < count; ++i) {
            SavedSearch row{randomText(random), randomText(random)};
            rows.append(row);
        }
        SavedTable table;
        table.setRows(rows, {123, 456});
        const QByteArray bytes = gridFileBytes(SavedTableGrid(table), table.columnWidths());
        const GridFileContent content = parseGridFile(bytes, QStringLiteral("f"));
        // The reader drops rows whose two texts are both empty, so they leave the expected list
        // too, but only after the table was written with them.
        rows.removeIf(
            [](const SavedSearch& row) { return row.group.isEmpty() && row.phrase.isEmpty(); });
        QCOMPARE(rowTexts(content.rows), rowTexts(rows));
        QCOMPARE(content.widths, (QList<int>{123, 456}));
    }
}

void TestGridFile::missingFileCannotBeOpened()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("none.tvns"));
    try {
        readGridFile(path);
        QFAIL("a missing file was read");
    } catch (const FileError& error) {
        QVERIFY2(error.message().startsWith("Cannot open file \"" + path + "\". "),
                 qPrintable(error.message()));
    }
}

void TestGridFile::directoryInPlaceCannotBeCreated()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("saved.tvns"));
    QVERIFY(QDir().mkdir(path));
    SavedTable table;
    try {
        writeGridFile(path, SavedTableGrid(table), table.columnWidths());
        QFAIL("wrote over a directory");
    } catch (const FileError& error) {
        QVERIFY2(error.message().startsWith("Cannot create file \"" + path + "\". "),
                 qPrintable(error.message()));
    }
    QVERIFY(QFileInfo(path).isDir());
}

void TestGridFile::failedWriteKeepsOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("searchesdata.tvnd"));
    const QByteArray old = utf16File({"2,2", "cw 0,170", "cw 1,290", "1,1,keep me"});
    writeFile(path, old);
    // A type unrelated to FileError shows that writeFileAtomically lets an exception from its
    // callback through unchanged.
    struct DiskFull
    {};
    QVERIFY_THROWS_EXCEPTION(DiskFull, writeFileAtomically(path, [](QIODevice& out) {
                                 out.write(QByteArray(4096, 'x'));
                                 throw DiskFull();
                             }));
    QCOMPARE(readFile(path), old);
    // The old file must also be alone in the directory: the unfinished new one may not be left
    // beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"searchesdata.tvnd"});
}

void TestGridFile::killedWriteKeepsOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("searchesdata.tvnd"));
    const QByteArray old = utf16File({"2,2", "cw 0,170", "cw 1,290", "1,1,keep me"});
    writeFile(path, old);

    QList<SavedSearch> rows;
    for (int i = 0; i < 20000; ++i)
        rows.append({QStringLiteral("group"), QStringLiteral("phrase %1").arg(i)});
    SavedTable table;
    table.setRows(rows, {});
    const QByteArray bytes = gridFileBytes(SavedTableGrid(table), table.columnWidths());

    const pid_t child = fork();
    // SIGKILL cannot be handled, so no destructor or clean-up code runs in the child. _exit is
    // there only in case the write returns.
    if (child == 0) {
        // Half the new file is on its way when the process dies.
        writeFileAtomically(path, [&bytes](QIODevice& out) {
            out.write(bytes.left(bytes.size() / 2));
            // Without the flush the last bytes could still sit in the device's own buffer and die
            // with the process. The cast relies on the device being a file.
            static_cast<QFileDevice&>(out).flush();
            ::kill(::getpid(), SIGKILL);
        });
        ::_exit(0);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    QCOMPARE(readFile(path), old);

    // Whatever the dead child left beside the file must not stop the next write.
    writeGridFile(path, SavedTableGrid(table), table.columnWidths());
    QCOMPARE(readFile(path), bytes);
}

void TestGridFile::appendedClaimsReadBack()
{
    // A short file that claims many rows, appended to a list and saved, must
    // come back whole when the list is read again.
    QRandomGenerator random(46);
    for (int round = 0; round < 50; ++round) {
        // Up to the 200,000 rows any file may claim, whatever its size; first
        // all of them, as a 46-byte file can.
        const int claimed = round == 0 ? 200001 : 2 + int(random.bounded(200000));
        QByteArray file = "2," + QByteArray::number(claimed) + "\r\n";
        QStringList expected{"kept one", "kept two"};
        for (int cell = 0; cell < 3; ++cell) {
            const QByteArray phrase = "claimed " + QByteArray::number(cell);
            // The row number runs from 1 to claimed - 1, past the header and within the table,
            // even at the smallest claim of 2.
            file +=
                "1," + QByteArray::number(1 + random.bounded(claimed - 1)) + "," + phrase + "\r\n";
        }
        const GridFileContent loaded = parseGridFile(file, QStringLiteral("claims.tvns"));
        SavedTable table;
        table.appendRows({{QString(), expected[0]}, {QStringLiteral("g"), expected[1]}});
        // Only rows with text are added. Were all claimed rows kept, the first round would save 2
        // + 200000 rows and a header, 200003 in all, more than a short file may claim, and the
        // reader would refuse it.
        table.appendRows(loaded.rows);
        // Cells may fall on the same row and come in any row order, so the expected phrases are
        // taken from the rows as loaded and not from the three written above.
        for (const SavedSearch& row : loaded.rows)
            expected << row.phrase;
        const QByteArray saved =
            gridFileBytes(SavedTableGrid(table, SavedTableGrid::Rows::All), table.columnWidths());
        QStringList back;
        for (const SavedSearch& row : parseGridFile(saved, QStringLiteral("data")).rows)
            back << row.phrase;
        QCOMPARE(back, expected);
    }
}

QTEST_GUILESS_MAIN(TestGridFile)
#include "tst_gridfile.moc"
