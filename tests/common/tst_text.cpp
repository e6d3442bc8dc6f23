/*
 * Pins down the text helpers with tables of inputs and expected results: trimming, replacing,
 * finding the last occurrence, deleting a substring, and forcing or checking the extension of a
 * file name. Each test fetches its row and makes one call; the extension check also looks at the
 * message the user gets. The helpers differ in how they treat letter case and which dot of a name
 * they go by, so similar rows in different tests can rightly expect different results.
 */
#include "common/text.h"
#include "fakes.h"

#include <QTest>

class TestText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void trim_data();
    void trim();
    void myReplace_data();
    void myReplace();
    void lastPos_data();
    void lastPos();
    void deletesub_data();
    void deletesub();
    void forceExtension_data();
    void forceExtension();
    void checkFileExtention_data();
    void checkFileExtention();
};

void TestText::trim_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("blanks") << "  a b  "
                            << "a b";
    // The letter x also ends the escape \x01, as it is no hex digit. A letter from a to f in its
    // place would be read as part of the escape.
    QTest::newRow("control characters") << "\t\r\n\x01x\x1f\r\n"
                                        << "x";
    QTest::newRow("inner kept") << "a\t\tb"
                                << "a\t\tb";
    QTest::newRow("all blank") << " \t \r\n"
                               << "";
    // QString::trimmed() would strip U+00A0 and leave \x01 alone, so it cannot replace Trim().
    QTest::newRow("no-break space kept")
        << QStringLiteral("\u00a0a\u00a0") << QStringLiteral("\u00a0a\u00a0");
}

void TestText::trim()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(Trim(input), expected);
}

void TestText::myReplace_data()
{
    QTest::addColumn<QString>("s");
    QTest::addColumn<QString>("oldPattern");
    QTest::addColumn<QString>("newPattern");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty text") << ""
                                << "a"
                                << "b"
                                << "";
    // An empty pattern matches nothing here and the text comes back unchanged, unlike
    // QString::replace(), which would insert the new text between the letters.
    QTest::newRow("empty pattern") << "abc"
                                   << ""
                                   << "x"
                                   << "abc";
    QTest::newRow("commas") << "a,,b"
                            << ","
                            << "%2C"
                            << "a%2C%2Cb";
    QTest::newRow("either case") << "Cat cAT cat"
                                 << "cat"
                                 << "dog"
                                 << "dog dog dog";
    // Case is folded beyond ASCII as well; deletesub() does not do that.
    QTest::newRow("non-ASCII case") << QStringLiteral("ÉTÉ été") << QStringLiteral("été") << "x"
                                    << "x x";
    // The match at the start uses up two letters, and the search goes on behind it: "aa" becomes
    // "b" and the single "a" left over stays.
    QTest::newRow("no overlap") << "aaa"
                                << "aa"
                                << "b"
                                << "ba";
    // The replacement contains the pattern. Searching it again would find "a" each time and never
    // finish.
    QTest::newRow("replacement not rescanned") << "ab"
                                               << "a"
                                               << "aa"
                                               << "aab";
    QTest::newRow("spaces") << "free   shipping"
                            << " "
                            << "+"
                            << "free+++shipping";
}

void TestText::myReplace()
{
    QFETCH(QString, s);
    QFETCH(QString, oldPattern);
    QFETCH(QString, newPattern);
    QFETCH(QString, expected);
    QCOMPARE(::myReplace(s, oldPattern, newPattern), expected);
}

void TestText::lastPos_data()
{
    QTest::addColumn<QString>("sub");
    QTest::addColumn<QString>("s");
    QTest::addColumn<int>("expected");
    // Positions count from 1: "list" takes 1 to 4, the first dot 5, "backup" 6 to 11, and the last
    // dot 12.
    QTest::newRow("last dot") << "."
                              << "list.backup.txt" << 12;
    // 0 means not found, which is free for that use because the first letter is at 1.
    QTest::newRow("none") << "."
                          << "list" << 0;
    QTest::newRow("empty text") << "."
                                << "" << 0;
    // An empty sought text gives the length of the text, here 3, and not 0 as if it were missing.
    QTest::newRow("empty sought") << ""
                                  << "abc" << 3;
    QTest::newRow("case counts") << "TXT"
                                 << "list.txt" << 0;
    QTest::newRow("longer than text") << "abcd"
                                      << "abc" << 0;
    QTest::newRow("whole text") << "abc"
                                << "abc" << 1;
    // "aa" occurs at 1 and, overlapping, at 2. A search that skips whole matches would stop at 1.
    QTest::newRow("overlapping") << "aa"
                                 << "aaa" << 2;
}

void TestText::lastPos()
{
    QFETCH(QString, sub);
    QFETCH(QString, s);
    QFETCH(int, expected);
    QCOMPARE(LastPos(sub, s), expected);
}

void TestText::deletesub_data()
{
    QTest::addColumn<QString>("sub");
    QTest::addColumn<QString>("s");
    QTest::addColumn<QString>("expected");
    QTest::newRow("single letter") << "x"
                                   << "axbxc"
                                   << "abc";
    QTest::newRow("case ignored, rest keeps case") << "AB"
                                                   << "xabyAbz"
                                                   << "xyz";
    // Taking out the inner "ab" brings the outer letters together as a new "ab", which must go
    // too. One pass from left to right would leave "ab".
    QTest::newRow("closing up") << "ab"
                                << "aabb"
                                << "";
    QTest::newRow("empty sub") << ""
                               << "abc"
                               << "abc";
    QTest::newRow("quotes") << "\""
                            << "\"a\""
                            << "a";
    // Just ASCII letters match in either case: "é" is removed, while both "É" stay.
    QTest::newRow("non-ASCII case counts")
        << QStringLiteral("é") << QStringLiteral("ÉéÉ") << QStringLiteral("ÉÉ");
}

void TestText::deletesub()
{
    QFETCH(QString, sub);
    QFETCH(QString, s);
    QFETCH(QString, expected);
    QCOMPARE(::deletesub(sub, s), expected);
}

void TestText::forceExtension_data()
{
    QTest::addColumn<QString>("fullname");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no extension") << "C:\\work\\list"
                                  << "C:\\work\\list.txt";
    // The extension is rewritten as it was passed in, not merely accepted because it matches in
    // another case.
    QTest::newRow("other case") << "C:\\work\\list.TXT"
                                << "C:\\work\\list.txt";
    // The name is cut at its first dot, not its last, so ".list" is lost along with ".csv".
    QTest::newRow("first dot of name") << "C:\\work\\my.list.csv"
                                       << "C:\\work\\my.txt";
    // Dots before the last separator belong to folders and must not cut the path; otherwise the
    // result would be "C:\my.txt".
    QTest::newRow("dot in folder") << "C:\\my.work\\list"
                                   << "C:\\my.work\\list.txt";
    QTest::newRow("trailing dot") << "C:\\work\\list."
                                  << "C:\\work\\list.txt";
    // An empty name is no error and gives the bare extension, so a caller that needs a real name
    // has to check for one first.
    QTest::newRow("empty") << ""
                           << ".txt";
    QTest::newRow("drive only") << "C:list"
                                << "C:list.txt";
    QTest::newRow("slash folder with dot") << "/home/user/my.lists/saved"
                                           << "/home/user/my.lists/saved.txt";
    // Names that differ after their first dot end up the same: "backup.2024.txt" and
    // "backup.2023.txt" would both become "backup.txt".
    QTest::newRow("slash path") << "/tmp/backup.2024.txt"
                                << "/tmp/backup.txt";
}

void TestText::forceExtension()
{
    QFETCH(QString, fullname);
    QFETCH(QString, expected);
    // The extension is passed without its dot, which the function adds.
    QCOMPARE(ForceExtension(fullname, QStringLiteral("txt")), expected);
}

void TestText::checkFileExtention_data()
{
    QTest::addColumn<QString>("fname");
    QTest::addColumn<bool>("accepted");
    // Blanks around the name and the case of the extension do not matter.
    QTest::newRow("other case, blanks around") << "  C:\\work\\list.TXT  " << true;
    QTest::newRow("wrong extension") << "C:\\work\\list.csv" << false;
    QTest::newRow("dot in folder decides") << "C:\\a.b\\list" << false;
    QTest::newRow("trailing dot") << "C:\\work\\list." << false;
    // Here the last dot decides, while ForceExtension() cuts at the first.
    QTest::newRow("last dot counts") << "/tmp/a.csv.txt" << true;
    // The folder is called "my.txt" but the file "list" has no extension, so it is refused.
    QTest::newRow("slash folder with dot") << "/home/u/my.txt/list" << false;
    // Without a dot the name itself is compared with the extension, and "txt" equals it.
    QTest::newRow("bare name compared whole") << "/home/u/txt" << true;
}

void TestText::checkFileExtention()
{
    QFETCH(QString, fname);
    QFETCH(bool, accepted);
    // Has to exist before the call, so that a message shown during it is recorded.
    RecordingMessages messages;
    QCOMPARE(CheckFileExtention(fname, QStringLiteral("txt")), accepted);
    if (accepted) {
        QVERIFY(messages.shown.isEmpty());
    } else {
        // QCOMPARE returns from the test when it fails, so shown[0] below is reached only if there
        // is exactly one message.
        QCOMPARE(messages.shown.size(), 1);
        QCOMPARE(messages.shown[0].kind, MessageKind::Warning);
        QCOMPARE(messages.shown[0].text,
                 "Unrecognized file. You must load a file with the following extention: txt");
    }
}

QTEST_GUILESS_MAIN(TestText)
#include "tst_text.moc"
