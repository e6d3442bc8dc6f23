/*
 * Tests IniFile against a real file in a temporary folder, by the values it reads and by the exact
 * bytes it leaves after a write. read() writes the content of a case and asks for one key, while
 * write() sets one key to "/new/" and compares the whole file, so that a change to any other line
 * shows. The tests share m_path, which init() clears before each case; a test that puts a folder
 * there has to remove it itself.
 */
#include "common/fileerror.h"
#include "common/inifile.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestIniFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void read_data();
    void read();
    void readMissingFile();
    void valueCappedAt2047();
    void write_data();
    void write();
    void writeCreatesFile();
    void writeThenReadRoundTrip();
    void writeFailure_data();
    void writeFailure();
    void lineBreakNotWritten_data();
    void lineBreakNotWritten();

private:
    QTemporaryDir m_dir;
    QString m_path;
};

void TestIniFile::init()
{
    QVERIFY(m_dir.isValid());
    m_path = m_dir.filePath(QStringLiteral("torvane.ini"));
    // Removes a file but not a folder, which is why readMissingFile() and writeFailure() clean up
    // their own folders.
    QFile::remove(m_path);
}

void TestIniFile::read_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    // The value ends in a backslash right before the line end; it must come back as it is, neither
    // taken as an escape nor joining the next line.
    const QByteArray dir = "[SETTINGS]\r\nWorkingDir=D:\\Data\\\r\n";
    QTest::newRow("plain") << dir << "WorkingDir"
                           << "D:\\Data\\";
    QTest::newRow("section case") << QByteArray("[settings]\nWorkingDir=/x/\n") << "WorkingDir"
                                  << "/x/";
    QTest::newRow("key case") << dir << "workingdir"
                              << "D:\\Data\\";
    // The key exists, but only under another section, so the default comes back.
    QTest::newRow("other section ignored")
        << QByteArray("[OTHER]\nWorkingDir=/other/\n[SETTINGS]\nDataColsCCBX=1,0,\n")
        << "WorkingDir"
        << "DEFAULT";
    // The default stands for a missing key only; a key with nothing after the "=" reads as an
    // empty string.
    QTest::newRow("empty value is not the default")
        << QByteArray("[SETTINGS]\nWorkingDir=\n") << "WorkingDir"
        << "";
    QTest::newRow("missing key") << dir << "DataColsCCBX"
                                 << "DEFAULT";
    QTest::newRow("blanks around")
        << QByteArray("[SETTINGS]\n  WorkingDir  =   /a b/  \n") << "WorkingDir"
        << "/a b/";
    // Blanks outside the quotes go first, then one pair of quotes, and the blanks inside stay: the
    // result is "/q/" with a blank on each side.
    QTest::newRow("double quotes")
        << QByteArray("[SETTINGS]\nWorkingDir= \" /q/ \" \n") << "WorkingDir"
        << " /q/ ";
    QTest::newRow("single quotes") << QByteArray("[SETTINGS]\nWorkingDir='x'\n") << "WorkingDir"
                                   << "x";
    QTest::newRow("unbalanced quote kept")
        << QByteArray("[SETTINGS]\nWorkingDir=\"x\n") << "WorkingDir"
        << "\"x";
    QTest::newRow("commas") << QByteArray("[SETTINGS]\nDataColsCCBX=1,1,\n") << "DataColsCCBX"
                            << "1,1,";
    // NONE is ordinary text when it stands in the file, although other tests pass it as the
    // default.
    QTest::newRow("NONE") << QByteArray("[SETTINGS]\nWorkingDir=NONE\n") << "WorkingDir"
                          << "NONE";
    // Only the first "=" parts key and value, so "WorkingDir=a=b" gives "a=b".
    QTest::newRow("equals in value") << QByteArray("[SETTINGS]\nWorkingDir=a=b\n") << "WorkingDir"
                                     << "a=b";
    // The mark sits right before the "[" of the first line; unless it is skipped, the section
    // header is not recognised. The bytes C3 A9 are é in UTF-8.
    QTest::newRow("byte-order mark and UTF-8")
        << QByteArray("\xEF\xBB\xBF[SETTINGS]\nWorkingDir=/home/z\xC3\xA9/\n") << "WorkingDir"
        << QStringLiteral("/home/zé/");
    QTest::newRow("comment line ignored")
        << QByteArray("[SETTINGS]\n;WorkingDir=/c/\n") << "WorkingDir"
        << "DEFAULT";
    QTest::newRow("no line end at the end")
        << QByteArray("[SETTINGS]\nWorkingDir=/e/") << "WorkingDir"
        << "/e/";
}

void TestIniFile::read()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    writeFile(m_path, content);
    // None of the contents holds the word DEFAULT, so getting it back proves that the key was not
    // found.
    QCOMPARE(IniFile(m_path).ReadString(QStringLiteral("SETTINGS"), key, QStringLiteral("DEFAULT")),
             expected);
}

void TestIniFile::readMissingFile()
{
    QCOMPARE(IniFile(m_path).ReadString("SETTINGS", "WorkingDir", "NONE"), QStringLiteral("NONE"));
    // Reading must not create the file.
    QVERIFY(!QFile::exists(m_path));
    // A folder where the file should be reads like a missing file.
    QVERIFY(QDir().mkpath(m_path));
    QCOMPARE(IniFile(m_path).ReadString("SETTINGS", "WorkingDir", "NONE"), QStringLiteral("NONE"));
    QDir(m_path).removeRecursively();
}

void TestIniFile::valueCappedAt2047()
{
    writeFile(m_path, "[SETTINGS]\nWorkingDir=" + QByteArray(3000, 'x') + "\n");
    // Of the 3000 characters in the file 2047 come back, and 953 are cut off.
    QCOMPARE(IniFile(m_path).ReadString("SETTINGS", "WorkingDir", ""), QString(2047, u'x'));
}

void TestIniFile::write_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("after");
    // The new line takes the key as the caller spells it: "WorkingDir" is found without regard to
    // case and becomes "workingdir".
    QTest::newRow("replace keeps comments and order")
        << QByteArray("; my settings\r\n[Other]\r\nkey=1\r\n\r\n[SETTINGS]\r\n"
                      "WorkingDir=/old/\r\n; note\r\nDataColsCCBX=1,1,\r\n")
        << "workingdir"
        << QByteArray("; my settings\r\n[Other]\r\nkey=1\r\n\r\n[SETTINGS]\r\n"
                      "workingdir=/new/\r\n; note\r\nDataColsCCBX=1,1,\r\n");
    // The key goes right after the last key of its section, before the blank line that sets off
    // the next section.
    QTest::newRow("add key to the end of its section")
        << QByteArray("[SETTINGS]\nDataColsCCBX=0,1,\n\n[Later]\nx=y\n") << "WorkingDir"
        << QByteArray("[SETTINGS]\nDataColsCCBX=0,1,\nWorkingDir=/new/\n\n[Later]\nx=y\n");
    // The added lines end in LF like the rest of the file.
    QTest::newRow("add section at the end")
        << QByteArray("[Other]\nkey=1\n") << "WorkingDir"
        << QByteArray("[Other]\nkey=1\n[SETTINGS]\nWorkingDir=/new/\n");
    QTest::newRow("byte-order mark kept")
        << QByteArray("\xEF\xBB\xBF[SETTINGS]\r\nWorkingDir=a\r\n") << "WorkingDir"
        << QByteArray("\xEF\xBB\xBF[SETTINGS]\r\nWorkingDir=/new/\r\n");
    // The header matches despite its blanks and lower case, and is itself left unchanged; no
    // second section is added.
    QTest::newRow("section header with blanks and case")
        << QByteArray(" [ settings ] \nWorkingDir=a\n") << "WorkingDir"
        << QByteArray(" [ settings ] \nWorkingDir=/new/\n");
    // With no line end in the file to follow, CR LF is used, as for a newly created file.
    QTest::newRow("empty file") << QByteArray() << "WorkingDir"
                                << QByteArray("[SETTINGS]\r\nWorkingDir=/new/\r\n");
    // The replaced line keeps its own LF, although the lines around it end in CR LF.
    QTest::newRow("mixed line ends: only the changed line changes")
        << QByteArray("[Other]\nkey=1\r\n[SETTINGS]\r\nWorkingDir=/old/\nDataColsCCBX=1,1,\r\n")
        << "WorkingDir"
        << QByteArray("[Other]\nkey=1\r\n[SETTINGS]\r\nWorkingDir=/new/\nDataColsCCBX=1,1,\r\n");
    // The last line has no line end and must not gain one when another line is rewritten.
    QTest::newRow("open last line stays open when an earlier key changes")
        << QByteArray("[SETTINGS]\r\nWorkingDir=/old/\r\nDataColsCCBX=1,1,") << "WorkingDir"
        << QByteArray("[SETTINGS]\r\nWorkingDir=/new/\r\nDataColsCCBX=1,1,");
}

void TestIniFile::write()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, key);
    QFETCH(QByteArray, after);
    writeFile(m_path, before);
    IniFile(m_path).WriteString(QStringLiteral("SETTINGS"), key, QStringLiteral("/new/"));
    QCOMPARE(readFile(m_path), after);
}

void TestIniFile::writeCreatesFile()
{
    IniFile(m_path).WriteString("SETTINGS", "DataColsCCBX", "1,1,");
    QCOMPARE(readFile(m_path), QByteArray("[SETTINGS]\r\nDataColsCCBX=1,1,\r\n"));
}

void TestIniFile::writeThenReadRoundTrip()
{
    const IniFile ini(m_path);
    ini.WriteString("SETTINGS", "WorkingDir", QStringLiteral("/home/jürgen/lists, old/"));
    ini.WriteString("SETTINGS", "DataColsCCBX", "0,1,");
    // A third spelling of the same key: it must replace the line of the first write, so that "/b/"
    // is the value read below.
    ini.WriteString("SETTINGS", "WORKINGDIR", QStringLiteral("/b/"));
    QCOMPARE(ini.ReadString("SETTINGS", "WorkingDir", "NONE"), QStringLiteral("/b/"));
    // Section and key are both asked for in another case than they were written in.
    QCOMPARE(ini.ReadString("Settings", "datacolsccbx", "NONE"), QStringLiteral("0,1,"));
    QCOMPARE(readFile(m_path).count("WorkingDir"), 0); // the key line was replaced, not added
}

void TestIniFile::writeFailure_data()
{
    QTest::addColumn<QString>("where");
    // Both obstacles come from the kind of file in the way and not from permissions, so they also
    // hold when the tests run as root.
    QTest::newRow("folder where the file should be") << "folder";
    QTest::newRow("path under a regular file") << "under-file";
}

void TestIniFile::writeFailure()
{
    QFETCH(QString, where);
    QString path = m_path;
    if (where == u"folder") {
        QVERIFY(QDir().mkpath(m_path));
    } else {
        writeFile(m_path, "[SETTINGS]\n");
        // A regular file stands where the path needs a folder, so nothing can be created there.
        path = m_path + QStringLiteral("/torvane.ini");
    }
    try {
        IniFile(path).WriteString("SETTINGS", "WorkingDir", "/x/");
        QFAIL("the write should have failed");
    } catch (const FileError& e) {
        // The whole message is compared: it ends with the path as given and adds no reason from
        // the system.
        QCOMPARE(e.message(), QStringLiteral("Unable to write to ") + path);
    }
    // The folder has to go before the next case, while the file that stood in the way must be
    // unchanged.
    if (where == u"folder")
        QDir(m_path).removeRecursively();
    else
        QCOMPARE(readFile(m_path), QByteArray("[SETTINGS]\n"));
}

void TestIniFile::lineBreakNotWritten_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    // Written as it is, this would give two lines, "WorkingDir=/a" and "DataColsCCBX=0,0,/", the
    // second ahead of the real DataColsCCBX line.
    QTest::newRow("LF in a folder name")
        << "WorkingDir" << QStringLiteral("/a\nDataColsCCBX=0,0,/");
    QTest::newRow("CR in a value") << "WorkingDir" << QStringLiteral("/a\rb/");
    QTest::newRow("NUL in a value") << "WorkingDir" << QString(QStringLiteral("/a")) + QChar(0);
    // A line break in the key would split the line just as one in the value does.
    QTest::newRow("LF in a key") << "Working\nDir" << QStringLiteral("/b/");
}

void TestIniFile::lineBreakNotWritten()
{
    // The value would become lines of its own, which later reads take as keys:
    // it is not remembered, and the file stays as it was.
    QFETCH(QString, key);
    QFETCH(QString, value);
    const QByteArray before = "[SETTINGS]\r\nWorkingDir=/old/\r\nDataColsCCBX=1,1,\r\n";
    writeFile(m_path, before);
    // The call must return normally: nothing here catches a FileError, so throwing one would fail
    // the test.
    IniFile(m_path).WriteString(QStringLiteral("SETTINGS"), key, value);
    QCOMPARE(readFile(m_path), before);
    QCOMPARE(IniFile(m_path).ReadString("SETTINGS", "DataColsCCBX", "NONE"),
             QStringLiteral("1,1,"));
}

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
