/*
 * Drives the wildcard matcher, the faster filter over prepared phrases and the tag stripper from
 * tables of typed patterns and texts. A function ending in _data fills a table, and the test of
 * the same name runs once per row and fetches its columns by name. The fast path has no expected
 * answers of its own: the full pattern's answer for the same phrase is the reference, so the plain
 * tables for that pattern have to hold for the comparison to mean anything.
 */
#include "saved/filter/filterpattern.h"
#include "saved/filter/filterscan.h"
#include "saved/filter/plainphrases.h"

#include <QTest>

class TestFilterPattern : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test finds these slots by name, so a test and its _data partner must be renamed together.
    void matches_data();
    void matches();
    void matchesCell_data();
    void matchesCell();
    void fastPathAgreesForEveryLetterAtEveryPlace_data();
    void fastPathAgreesForEveryLetterAtEveryPlace();
    void stripTags_data();
    void stripTags();
    void stripTagsLooksOnce_data();
    void stripTagsLooksOnce();
};

void TestFilterPattern::matches_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("match");
    QTest::newRow("substring anywhere") << "oot"
                                        << "red boots" << true;
    QTest::newRow("letter case ignored") << "BOOTS"
                                         << "red boots" << true;
    QTest::newRow("non-ASCII case ignored") << "été"
                                            << "ÉTÉ sale" << true;
    QTest::newRow("absent") << "shoe"
                            << "red boots" << false;
    QTest::newRow("star joins pieces in order") << "r*ts"
                                                << "red boots" << true;
    // The only "ts" ends the text, so no "r" can follow it.
    QTest::newRow("pieces out of order") << "ts*r"
                                         << "red boots" << false;
    // "boo" uses up both o's of "boots", leaving "ts", in which "oots" cannot be found. Each piece
    // must start after the end of the one before.
    QTest::newRow("pieces may not overlap") << "boo*oots"
                                            << "red boots" << false;
    QTest::newRow("question mark is one character") << "b??ts"
                                                    << "red boots" << true;
    QTest::newRow("question mark needs a character") << "boots?"
                                                     << "red boots" << false;
    QTest::newRow("only stars match anything") << "**"
                                               << "" << true;
    // Dropping the blank would leave "sh", which "push" does contain.
    QTest::newRow("blank kept inside") << "s h"
                                       << "push" << false;
    QTest::newRow("regular-expression signs are literal") << "a.c"
                                                          << "abc" << false;
    QTest::newRow("plus literal") << "c++"
                                  << "learn C++ fast" << true;
    QTest::newRow("pattern longer than text") << "abcdef"
                                              << "abc" << false;
}

void TestFilterPattern::matches()
{
    // The type and name given here must be the ones passed to addColumn, or the test aborts at run
    // time.
    QFETCH(QString, typed);
    QFETCH(QString, text);
    QFETCH(bool, match);
    QCOMPARE(FilterPattern(typed).matches(text), match);
}

void TestFilterPattern::matchesCell_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<bool>("match");
    QTest::newRow("tags stripped") << "shoes"
                                   << "sh<b>oe</b>s" << true;
    // The raw cell does contain "b>", so this row fails if matching runs before the tags are
    // removed.
    QTest::newRow("tag text not matched") << "b>"
                                          << "sh<b>oe</b>s" << false;
    QTest::newRow("unclosed tag kept") << "a<b"
                                       << "a<b" << true;
    // The cell loses its trailing blanks but the typed pattern keeps its own, so "ups " finds
    // nothing in "Push ups".
    QTest::newRow("cell trimmed") << "ups "
                                  << "Push ups  " << false;
    QTest::newRow("trimmed cell still matches inside") << "push"
                                                       << "  Push ups" << true;
    // The cell trims to an empty string, which a lone star still matches.
    QTest::newRow("blank cell against a star") << "*"
                                               << "   " << true;
}

void TestFilterPattern::matchesCell()
{
    QFETCH(QString, typed);
    QFETCH(QString, cell);
    QFETCH(bool, match);
    // The second argument tells whether the cell holds a "<". It is worked out from the cell
    // itself, so the two cannot disagree.
    QCOMPARE(FilterPattern(typed).matchesCell(cell, cell.contains(u'<')), match);
}

// The fast path of the filter answers as the full pattern does for every
// ASCII letter, in either case, typed or in the phrase, at every place of a
// phrase longer than a few of its sixteen-byte steps. "#" in typed and in
// piece stands for the letter; piece goes into the phrase at every place.
void TestFilterPattern::fastPathAgreesForEveryLetterAtEveryPlace_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("piece");
    QTest::newRow("the letter alone") << "#"
                                      << "#";
    QTest::newRow("the letter first") << "#-"
                                      << "#-";
    QTest::newRow("the letter last") << "-#"
                                     << "-#";
    QTest::newRow("the letter inside") << "x#y"
                                       << "x#y";
    // The piece is 22 characters long with its letters 21 apart, so no single sixteen-byte step
    // can cover both.
    QTest::newRow("the letter twice, far apart") << "#0123456789abcdefghij#"
                                                 << "#0123456789abcdefghij#";
}

void TestFilterPattern::fastPathAgreesForEveryLetterAtEveryPlace()
{
    QFETCH(QString, typed);
    QFETCH(QString, piece);
    QString letters;
    for (char16_t c = u'A'; c <= u'Z'; ++c)
        letters += QChar(c);
    letters += letters.toLower();
    // Digits and dots, none of them a letter, around the piece.
    const QString filler = QStringLiteral("0.1.2.3.4.5.6.7.8.9.").repeated(4);
    // as_const keeps the loop from detaching the shared string.
    for (QChar inPhrase : std::as_const(letters)) {
        QStringList phrases;
        // replace changes a string in place, hence the copies of piece here and of filler below.
        const QString placed = QString(piece).replace(u'#', inPhrase);
        for (qsizetype at = 0; at + placed.size() <= filler.size(); ++at)
            phrases << QString(filler).replace(at, placed.size(), placed);
        // The bare filler holds no letter, so it is a sure miss for each pattern. With a
        // one-letter piece this makes 80 places plus one, 81 phrases.
        phrases << filler;
        PlainPhrases plain;
        plain.build(phrases.size(), [&](qsizetype i) {
            return PlainPhrases::Source{phrases[i], false, 0};
        });
        QCOMPARE(plain.size(), phrases.size());
        // All 52 letters are typed against each placed letter, so "a" must find "A" and "a" but
        // miss the other 50.
        for (QChar inTyped : std::as_const(letters)) {
            const QString pattern = QString(typed).replace(u'#', inTyped);
            const FilterPattern full(pattern);
            const CellFilter filter(pattern);
            // Without this check a pattern could leave the plain path and the comparison would no
            // longer test it.
            QVERIFY(filter.isPlain());
            // The start value 2 is neither false nor true, so a row that markRows leaves unwritten
            // fails the comparison below.
            std::vector<char> hits(size_t(phrases.size()), 2);
            for (int p = 0; p < plain.spans(); ++p) {
                const PlainPhrases::Span span = plain.span(p);
                // Spans carry the index of their first row, which shifts the output pointer so
                // that hits lines up with phrases.
                filter.markRows(span, hits.data() + span.first);
            }
            for (qsizetype i = 0; i < phrases.size(); ++i) {
                const bool expected = full.matchesCell(phrases[i], false);
                const PlainPhrases::Row row = plain.row(i);
                // A row must be held before its text and size are used.
                QVERIFY(row.held);
                if (filter.matchesLowered(row.text, row.size) != expected ||
                    hits[size_t(i)] != char(expected))
                    QFAIL(qPrintable(QStringLiteral("\"%1\" in \"%2\": the slow path says %3")
                                         .arg(pattern, phrases[i])
                                         .arg(expected)));
            }
        }
    }
}

void TestFilterPattern::stripTags_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("plain");
    QTest::newRow("no tags") << "plain text"
                             << "plain text";
    QTest::newRow("bold") << "sh<b>oe</b>s"
                          << "shoes";
    QTest::newRow("attributes") << "<a href=\"x\">link</a>"
                                << "link";
    QTest::newRow("unclosed") << "a < b"
                              << "a < b";
    // Everything from "<" to ">" goes, and the blanks on both sides stay, which gives two in a
    // row.
    QTest::newRow("closed later") << "a < b > c"
                                  << "a  c";
    QTest::newRow("empty tag") << "<>x"
                               << "x";
}

void TestFilterPattern::stripTags()
{
    QFETCH(QString, text);
    QFETCH(QString, plain);
    // The leading colons reach the free function, which the slot of the same name would otherwise
    // hide.
    QCOMPARE(::stripTags(text), plain);
}

void TestFilterPattern::stripTagsLooksOnce_data()
{
    QTest::addColumn<QString>("text");
    const int n = 20000;
    // Searching to the end again from each "<" would look at about 200 million characters, against
    // the 20000 allowed.
    QTest::newRow("many unclosed") << QString(n, u'<');
    QTest::newRow("unclosed after text") << QString(n, u'a') + QString(n, u'<');
    QTest::newRow("many tags") << QStringLiteral("<b>x").repeated(n);
    QTest::newRow("tag then unclosed") << QStringLiteral("<i>") + QString(n, u'<');
}

void TestFilterPattern::stripTagsLooksOnce()
{
    // A crafted phrase must not make every keystroke of the filter slow.
    QFETCH(QString, text);
    qsizetype scanned = 0;
    ::stripTags(text, &scanned);
    // The count may not exceed the text length, which bounds the work without relying on timing.
    QVERIFY2(scanned <= text.size(), qPrintable(QString::number(scanned)));
}

// The test needs no GUI application. The moc output is included after it because the Q_OBJECT
// class is defined in a source file, not a header.
QTEST_GUILESS_MAIN(TestFilterPattern)
#include "tst_filterpattern.moc"
