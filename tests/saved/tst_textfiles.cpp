#include "common/fileerror.h"
#include "common/filetext.h"
#include "common/text.h"
#include "rows.h"
#include "saved/files/phraseimport.h"
#include "saved/files/textfiles.h"
#include "saved/model/savedtable.h"
#include "saved/model/savedtablegrid.h"
#include "testfiles.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

class TestTextFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void importPieces_data();
    void importPieces();
    void importFileGrowsTheTable();
    void importAppendsNewPhrasesOnly();
    void importDropsACopyInQuotesOrOtherCase_data();
    void importDropsACopyInQuotesOrOtherCase();
    void importStopsWhenAsked();
    void longImportAnswersAsThePlainWay_data();
    void longImportAnswersAsThePlainWay();
    void readDecodes_data();
    void readDecodes();
    void readInWindowsAsWhole_data();
    void readInWindowsAsWhole();
    void exportTrims();
    void exportBytes_data();
    void exportBytes();
    void exportRoundTrip();
};

void TestTextFiles::importPieces_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("pieces");
    QTest::addColumn<int>("counted"); // before duplicates are dropped
    // Six pieces are counted: a, b, A and the three quoted ones. A is dropped as a repeat of a,
    // but the quoted a is compared with its quotes still on, so it is no repeat and is kept again
    // without them.
    QTest::newRow("commas, case and quotes") << "a, b\r\nA\r\n\"a\",\"b\",\"c\"\r\n"
                                             << QStringList{"a", "b", "a", "b", "c"} << 6;
    QTest::newRow("group bar kept") << "shops|sale" << QStringList{"shops|sale"} << 1;
    // A lone \r ends a line just as \n does. Pieces that are blank once trimmed are neither kept
    // nor counted, which leaves 3.
    QTest::newRow("blank pieces and lone line ends")
        << " , x ,,\ry\n\n z" << QStringList{"x", "y", "z"} << 3;
    // Only A to Z fold; their neighbours in the code table stay apart.
    QTest::newRow("ASCII case") << "Zoo\nzoo\r\nA@, a`\nZ[,z{"
                                << QStringList{"Zoo", "A@", "a`", "Z[", "z{"} << 6;
    QTest::newRow("non-ASCII case")
        << QStringLiteral("Été\nété") << QStringList{QStringLiteral("Été")} << 2;
    // Two quotes are not blank when the piece is tested, so it counts as one; the quotes go only
    // afterwards and leave an empty phrase.
    QTest::newRow("only quotes") << "\"\"" << QStringList{""} << 1;
    QTest::newRow("empty") << "" << QStringList{} << 0;
}

void TestTextFiles::importPieces()
{
    QFETCH(QString, text);
    QFETCH(QStringList, pieces);
    QFETCH(int, counted);
    QCOMPARE(::importPieces(text), pieces);
    QList<qsizetype> told;
    QCOMPARE(::importPieces(text, {}, [&](qsizetype n) { told.append(n); }), pieces);
    QCOMPARE(told, QList<qsizetype>{counted});
}

void TestTextFiles::importFileGrowsTheTable()
{
    // The table's index is made before the import, as a table read from its
    // file has it, and copied by the worker.
    SavedTable table;
    table.setRows({{"g", "a"}, {"g", "b"}}, {});
    QVERIFY(table.hasPhrase("a"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("b\nc\nC\nd, a\n");
    file.close();
    PhraseImport imported = importPhraseFile(path, table.growth());
    QCOMPARE(imported.phrases, (QStringList{"b", "c", "d", "a"}));
    QCOMPARE(imported.growth.added(), 2);
    QVERIFY(table.takeGrowth(std::move(imported.growth)));
    QCOMPARE(table.rowCount(), 4);
    QVERIFY(table.hasPhrase("d"));
    // A file that cannot be read ends the import with its error.
    QVERIFY_THROWS_EXCEPTION(
        FileError, importPhraseFile(dir.filePath(QStringLiteral("gone.txt")), table.growth()));
}

void TestTextFiles::importAppendsNewPhrasesOnly()
{
    SavedTable table;
    table.appendNewPhrases(::importPieces("a, b\r\nA\r\n\"a\",\"b\",\"c\"\r\n"));
    QCOMPARE(table.rowCount(), 3);
    QCOMPARE(table.text(1, 0), QStringLiteral("a"));
    QCOMPARE(table.text(1, 2), QStringLiteral("c"));
    QCOMPARE(table.text(0, 2), QString());
}

// A piece is dropped when, letter case ignored and its own quotes still in
// place, it equals a piece taken before it, whose quotes are gone by then.
// The table then drops only a phrase it holds exactly, letter case counting.
void TestTextFiles::importDropsACopyInQuotesOrOtherCase_data()
{
    QTest::addColumn<QStringList>("held"); // the table's rows before the import
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("pieces");
    QTest::addColumn<QStringList>("rows"); // the table's rows after
    QTest::newRow("quoted, then in capitals") << QStringList{} << QByteArray("\"abc\"\r\nABC\r\n")
                                              << QStringList{"abc"} << QStringList{"|abc"};
    QTest::newRow("quotes inside, then in capitals")
        << QStringList{} << QByteArray("a\"b\"c\nABC\n") << QStringList{"abc"}
        << QStringList{"|abc"};
    QTest::newRow("in capitals, then quoted")
        << QStringList{} << QByteArray("ABC\r\n\"abc\"\r\n") << QStringList{"ABC", "abc"}
        << QStringList{"|ABC", "|abc"};
    QTest::newRow("quoted twice, in two cases")
        << QStringList{} << QByteArray("\"abc\", \"ABC\"") << QStringList{"abc", "ABC"}
        << QStringList{"|abc", "|ABC"};
    QTest::newRow("quoted twice, the same") << QStringList{} << QByteArray("\"abc\"\n\"abc\"")
                                            << QStringList{"abc", "abc"} << QStringList{"|abc"};
    QTest::newRow("the table holding it exactly")
        << QStringList{"g|abc"} << QByteArray("\"abc\"\r\nAbc\r\nABC, new\r\n")
        << QStringList{"abc", "new"} << QStringList{"g|abc", "|new"};
    QTest::newRow("the table holding it in capitals")
        << QStringList{"g|ABC"} << QByteArray("\"abc\"\r\n") << QStringList{"abc"}
        << QStringList{"g|ABC", "|abc"};
}

void TestTextFiles::importDropsACopyInQuotesOrOtherCase()
{
    QFETCH(QStringList, held);
    QFETCH(QByteArray, file);
    QFETCH(QStringList, pieces);
    QFETCH(QStringList, rows);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("in.txt"));
    writeFile(path, file);

    // On the worker, as the window imports.
    SavedTable grown;
    grown.setRows(rowsOf(held), {});
    PhraseImport imported = importPhraseFile(path, grown.growth());
    QCOMPARE(imported.phrases, pieces);
    QVERIFY(grown.takeGrowth(std::move(imported.growth)));
    QCOMPARE(allRows(grown), rows);

    // The table's own way, when it changed while the worker read.
    SavedTable appended;
    appended.setRows(rowsOf(held), {});
    QCOMPARE(appended.appendNewPhrases(readPhraseFile(path)), int(rows.size() - held.size()));
    QCOMPARE(allRows(appended), rows);
}

void TestTextFiles::importStopsWhenAsked()
{
    QString text;
    for (int i = 0; i < 10000; ++i)
        text += QStringLiteral("phrase %1\r\n").arg(i);
    const QStringList whole = ::importPieces(text);
    QCOMPARE(whole.size(), 10000);
    std::stop_source stop;
    stop.request_stop();
    const QStringList part = ::importPieces(text, stop.get_token());
    QVERIFY(part.size() < whole.size());
    QCOMPARE(part, whole.first(part.size()));
}

// A long text is cut up by several threads: the pieces, their order and
// the duplicates dropped must be the plain one-by-one answer, also for
// copies on either side of a cut.
void TestTextFiles::longImportAnswersAsThePlainWay_data()
{
    // Pieces with quotes are looked for by one text and remembered by
    // another, so an import that has any tests its pieces in order; one
    // without tests them on every core.
    QTest::addColumn<QStringList>("words");
    // Long pieces too, with what makes a piece folded well past its eighth
    // unit, and a unit from 0x8000 on (a fullwidth A and its small letter).
    const QStringList plain{"a",
                            "A",
                            "Été",
                            "été",
                            "ß",
                            "SS",
                            "ss",
                            "  ",
                            "x y",
                            "X Y",
                            "\u212A",
                            "<i>",
                            "a phrase of some length",
                            "a phrase of some lengtH",
                            "a long phrase, cut at a comma",
                            "later in a long one: été",
                            "later in a long one: Été",
                            "fullwidth, further on \uFF21",
                            "fullwidth, further on \uFF41"};
    QTest::newRow("with quotes") << plain + QStringList{"\"a\"", "b\"c", "K", "q,\"",
                                                        "a long one with \"quotes\" late"};
    QTest::newRow("without quotes") << plain + QStringList{"K", "k", "Phrase 7"};
}

void TestTextFiles::longImportAnswersAsThePlainWay()
{
    QFETCH(QStringList, words);
    const QStringList ends{"\r\n", "\n", "\r", "\r\n\r\n"};
    QRandomGenerator random(42);
    QString text;
    while (text.size() < 4000000) {
        const int kind = random.bounded(4);
        if (kind == 0)
            text += words[random.bounded(words.size())];
        else
            text += QStringLiteral("phrase %1").arg(random.bounded(60000));
        text += random.bounded(5) == 0 ? QStringLiteral(", ") : ends[random.bounded(ends.size())];
    }

    QStringList plain;
    QSet<QString> seen;
    forEachLine(text, [&](QStringView line) {
        for (QStringView piece : line.tokenize(u',')) {
            QString whole = trimView(piece).toString();
            if (whole.isEmpty() || seen.contains(whole.toCaseFolded()))
                continue;
            whole.remove(u'"');
            plain << whole;
            seen.insert(whole.toCaseFolded());
        }
    });
    QCOMPARE(::importPieces(text), plain);
}

// Reading tells, before the text is decoded, about how many pieces the file
// holds: its commas and the more of its CRs and LFs, plus one.
void TestTextFiles::readDecodes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("pieces");
    QTest::addColumn<qsizetype>("about");
    QTest::newRow("UTF-8 without mark")
        << QByteArray("caf\xC3\xA9\r\n\xE6\x97\xA5\r\n")
        << QStringList{QStringLiteral("café"), QStringLiteral("日")} << qsizetype(3);
    QTest::newRow("code page") << QByteArray("caf\xE9\r\n") << QStringList{QStringLiteral("café")}
                               << qsizetype(2);
    QTest::newRow("UTF-8 with mark") << QByteArray("\xEF\xBB\xBFz\xC5\x82oty")
                                     << QStringList{QStringLiteral("złoty")} << qsizetype(1);
    QTest::newRow("UTF-16LE") << QByteArray("\xFF\xFEx\0,\0y\0", 8) << QStringList{"x", "y"}
                              << qsizetype(2);
    QTest::newRow("lone CRs and commas, longer than a block")
        << QByteArray("one,two\rthree\rfour,five,six\rseven eight nine\r")
        << QStringList{"one", "two", "three", "four", "five", "six", "seven eight nine"}
        << qsizetype(8);
    QTest::newRow("blank lines") << QByteArray("a\n\n\nb\n") << QStringList{"a", "b"}
                                 << qsizetype(5);
}

void TestTextFiles::readDecodes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, pieces);
    QFETCH(qsizetype, about);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("notes.txt"));
    writeFile(path, bytes);
    QList<qsizetype> told;
    QCOMPARE(readPhraseFile(path, {}, [&told](qsizetype n) { told.append(n); }), pieces);
    QCOMPARE(told, QList<qsizetype>{about});
}

// A file read a window at a time, each part of it on a core of its own,
// must give the pieces of the file read whole and decoded.
void TestTextFiles::readInWindowsAsWhole_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qsizetype>("window");

    // Over two megabytes, so that the file is read in parts: every line end,
    // commas, quotes, capitals and letters beyond ASCII.
    const QStringList words{"a",  "A",   "\"a\"", "b\"c", "Été", "été", "ß",
                            "SS", "x y", "X Y",   "<i>",  "K",   "k"};
    const QStringList ends{"\r\n", "\n", "\r", "\r\n\r\n", ", "};
    QRandomGenerator random(7);
    QString text;
    while (text.size() < 2400000) {
        text += random.bounded(3) == 0 ? words[random.bounded(words.size())]
                                       : QStringLiteral("Phrase %1").arg(random.bounded(90000));
        text += ends[random.bounded(ends.size())];
    }
    const QByteArray utf8 = text.toUtf8();
    const QByteArray mark("\xEF\xBB\xBF");
    QTest::newRow("UTF-8, small windows") << utf8 << qsizetype(16);
    QTest::newRow("UTF-8, windows of the program") << utf8 << qsizetype(64 * 1024);
    QTest::newRow("UTF-8 with its mark") << mark + utf8 << qsizetype(1000);
    // A mark after the file's own is a character of the line it starts,
    // wherever a window or a part begins.
    QByteArray marks = mark;
    for (int i = 0; marks.size() < 2000000; ++i)
        marks += mark + QByteArray::number(i % 50000) + "\r\n";
    QTest::newRow("a mark at the start of every line") << marks << qsizetype(16);
    // Bytes that are no UTF-8, near the end: the whole file is the code page.
    QByteArray latin = utf8;
    latin.insert(latin.lastIndexOf('\n', latin.size() - 100) + 1, "caf\xE9\r\n");
    QTest::newRow("code page late in the file") << latin << qsizetype(4096);
    QByteArray longLine = utf8;
    longLine.insert(longLine.indexOf('\n', longLine.size() / 2) + 1,
                    QByteArray(100000, 'w') + ", " + QByteArray(70000, 'v') + "\r\n");
    QTest::newRow("lines longer than the window") << longLine << qsizetype(4096);
    QByteArray utf16("\xFF\xFE");
    utf16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    QTest::newRow("UTF-16LE") << utf16 << qsizetype(16);
    QTest::newRow("short, no line end at the end") << QByteArray("one, Two\ntwo") << qsizetype(16);
    QTest::newRow("nothing") << QByteArray() << qsizetype(16);
}

void TestTextFiles::readInWindowsAsWhole()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qsizetype, window);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("phrases.txt"));
    writeFile(path, bytes);
    QList<qsizetype> told;
    const QStringList pieces = readPhraseFile(
        path, {}, [&told](qsizetype n) { told.append(n); }, window);
    QCOMPARE(pieces, ::importPieces(decodeFileText(bytes)));
    QCOMPARE(told.size(), 1);
    QVERIFY(told.front() >= pieces.size());
}

void TestTextFiles::exportTrims()
{
    SavedTable table;
    table.setRows({{"g", " x "}, {"", ""}, {"", "y"}}, {});
    QCOMPARE(phrasesForExport(SavedTableGrid(table)), (QStringList{"x", "y"}));
}

void TestTextFiles::exportBytes_data()
{
    QTest::addColumn<QStringList>("phrases");
    QTest::addColumn<QByteArray>("bytes");
    // The literal is split after \x80 because the 5 would otherwise be read as one more hex digit.
    QTest::newRow("code page") << QStringList{QStringLiteral("café"), QStringLiteral("€5")}
                               << QByteArray("caf\xE9\r\n\x80"
                                             "5\r\n");
    // One letter outside the code page turns the whole file to UTF-8 with a mark, the plain a
    // included.
    QTest::newRow("Polish letter gives UTF-8") << QStringList{"a", QStringLiteral("złoty")}
                                               << QByteArray("\xEF\xBB\xBF"
                                                             "a\r\nz\xC5\x82oty\r\n");
    QTest::newRow("emoji gives UTF-8")
        << QStringList{QStringLiteral("😀")} << QByteArray("\xEF\xBB\xBF\xF0\x9F\x98\x80\r\n");
    // In the code page this would be C3 A9 t, which is valid UTF-8 and would be read back as ét.
    QTest::newRow("code page that reads as UTF-8 gives UTF-8")
        << QStringList{QStringLiteral("Ã©t")} << QByteArray("\xEF\xBB\xBF\xC3\x83\xC2\xA9t\r\n");
    // þÿ would be FE FF in the code page, the mark of big-endian UTF-16.
    QTest::newRow("code page that starts like a mark gives UTF-8")
        << QStringList{QStringLiteral("þÿ x")} << QByteArray("\xEF\xBB\xBF\xC3\xBE\xC3\xBF x\r\n");
    // An empty list gives no bytes at all, not even a mark.
    QTest::newRow("nothing") << QStringList{} << QByteArray();
}

void TestTextFiles::exportBytes()
{
    QFETCH(QStringList, phrases);
    QFETCH(QByteArray, bytes);
    QCOMPARE(phraseFileBytes(phrases), bytes);
}

void TestTextFiles::exportRoundTrip()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.txt"));
    for (const QStringList& phrases :
         {QStringList{QStringLiteral("日本"), QStringLiteral("café"), "plain"},
          QStringList{QStringLiteral("ÿþ"), QStringLiteral("Ã©")},
          QStringList{QStringLiteral("café"), QStringLiteral("€5")}}) {
        writePhraseFile(path, phrases);
        QCOMPARE(readPhraseFile(path), phrases);
    }
}

QTEST_GUILESS_MAIN(TestTextFiles)
#include "tst_textfiles.moc"
