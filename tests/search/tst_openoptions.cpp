/*
 * Checks how the open options are read from and written to an ini file: values survive a round
 * trip, missing or unreadable ones give the defaults, and foreign lines stay untouched. The tests
 * share one path in a temporary folder, and the file is removed before each row. Writing and
 * reading use separate IniFile objects, so a value has to pass through the file to come back.
 */
#include "common/inifile.h"
#include "search/openoptions.h"
#include "testfiles.h"

#include <QTemporaryDir>
#include <QTest>

// Lets OpenOptions be stored in a QVariant, which the data table of roundTrip needs for its
// column.
Q_DECLARE_METATYPE(OpenOptions)

class TestOpenOptions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void missingFileGivesDefaults();
    void roundTrip_data();
    void roundTrip();
    void otherLinesStayByteForByte();
    void unreadableValuesKeepDefaults_data();
    void unreadableValuesKeepDefaults();

private:
    // Lives as long as the test object and removes the folder with its contents when destroyed.
    QTemporaryDir m_dir;
    QString m_path;
};

// Deletes what the previous row wrote. The result of remove() is ignored, as there is no file yet
// before the first row.
void TestOpenOptions::init()
{
    QVERIFY(m_dir.isValid());
    m_path = m_dir.filePath(QStringLiteral("torvane.ini"));
    QFile::remove(m_path);
}

// Besides giving the defaults, reading must not create the file.
void TestOpenOptions::missingFileGivesDefaults()
{
    const OpenOptions read = readOpenOptions(IniFile(m_path));
    QCOMPARE(read, OpenOptions());
    QCOMPARE(read.pauseMs, 0);
    QCOMPARE(read.askAbove, 20);
    QVERIFY(read.keepHistory);
    QVERIFY(!QFile::exists(m_path));
}

// The first row sets zero and false where the defaults are 20 and true, so a reader that takes
// them for missing values would fail.
void TestOpenOptions::roundTrip_data()
{
    QTest::addColumn<OpenOptions>("options");
    OpenOptions installed;
    installed.browser = OpenOptions::Browser::Installed;
    installed.desktopId = QStringLiteral("firefox-esr.desktop");
    installed.privateWindow = true;
    installed.profile = QStringLiteral("Work stuff");
    installed.pauseMs = 750;
    installed.askAbove = 0;
    installed.keepHistory = false;
    QTest::newRow("installed, every value changed") << installed;

    OpenOptions command;
    command.browser = OpenOptions::Browser::Command;
    // Quotes at both ends and spaces: the settings file would trim or unquote
    // them if they were written bare.
    command.command = QStringLiteral(R"("/opt/my browser/run" --flag "a \"q\"" %U "x")");
    command.profile = QStringLiteral("'single quoted'");
    QTest::newRow("command with quotes at both ends") << command;

    // The upper limits themselves must be accepted; unreadableValuesKeepDefaults covers values
    // beyond them.
    OpenOptions longest;
    longest.pauseMs = kMaxPauseMs;
    longest.askAbove = kMaxAskAbove;
    QTest::newRow("the largest values the window takes") << longest;

    QTest::newRow("defaults") << OpenOptions();
}

void TestOpenOptions::roundTrip()
{
    QFETCH(OpenOptions, options);
    writeOpenOptions(IniFile(m_path), options);
    QCOMPARE(readOpenOptions(IniFile(m_path)), options);
    // Written again over itself, the file does not change.
    const QByteArray once = readFile(m_path);
    writeOpenOptions(IniFile(m_path), options);
    QCOMPARE(readFile(m_path), once);
}

// The starting text has a comment, spaces around an equals sign, CR LF line ends and no line break
// at the end. The writer has to supply that missing break before its own section and leave the
// rest alone.
void TestOpenOptions::otherLinesStayByteForByte()
{
    const QByteArray before = "; kept as written\r\n"
                              "[SETTINGS]\r\n"
                              "WorkingDir=/home/me/lists/\r\n"
                              "DataColsCCBX = 1,0,1\r\n"
                              "\r\n"
                              "[Other]\r\n"
                              "PauseMs=999\r\n"
                              "Browser=command";
    writeFile(m_path, before);
    OpenOptions options;
    options.browser = OpenOptions::Browser::Command;
    options.command = QStringLiteral("my-browser %u");
    options.pauseMs = 250;
    writeOpenOptions(IniFile(m_path), options);

    const QByteArray after = readFile(m_path);
    // The options come after everything that was there, in a section of their own.
    QVERIFY2(after.startsWith(QByteArray(before + "\r\n[Options]\r\n")), after.constData());
    // Equal counts mean that no bare line feed was added to a file that uses CR LF.
    QCOMPARE(after.count("\r\n"), after.count('\n'));
    // The same key in another section keeps its 999, while the options written hold 250.
    QCOMPARE(IniFile(m_path).ReadString(QStringLiteral("Other"), QStringLiteral("PauseMs"), {}),
             QStringLiteral("999"));
    QCOMPARE(readOpenOptions(IniFile(m_path)), options);

    // A second write changes only the lines of the values that changed.
    options.pauseMs = 0;
    writeOpenOptions(IniFile(m_path), options);
    // The line becomes PauseMs=0 and is not removed, although 0 is also the default.
    QByteArray expected = after;
    expected.replace("PauseMs=250\r\n", "PauseMs=0\r\n");
    QCOMPARE(readFile(m_path), expected);
}

// 99999999999 does not fit into 32 bits, while 2147483647 does and is refused for exceeding the
// limit. The last row leaves [Options] empty and puts valid keys under [SETTINGS], where they must
// be ignored.
void TestOpenOptions::unreadableValuesKeepDefaults_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::newRow("negative numbers") << QByteArray("PauseMs=-5\nAskAbove=-1\n");
    QTest::newRow("words for numbers") << QByteArray("PauseMs=soon\nAskAbove=many\n");
    QTest::newRow("number too large") << QByteArray("PauseMs=99999999999\n");
    QTest::newRow("pause longer than the window takes") << QByteArray("PauseMs=2147483647\n");
    QTest::newRow("pause just past the window's range") << QByteArray("PauseMs=60001\n");
    QTest::newRow("ask above more than the window takes") << QByteArray("AskAbove=10001\n");
    QTest::newRow("unknown browser") << QByteArray("Browser=netscape\n");
    QTest::newRow("unclear yes or no") << QByteArray("KeepHistory=maybe\nPrivateWindow=2\n");
    QTest::newRow("empty values") << QByteArray(
        "Browser=\nPauseMs=\nAskAbove=\nKeepHistory=\nPrivateWindow=\n");
    QTest::newRow("right keys in another section")
        << QByteArray("[SETTINGS]\nPauseMs=500\nKeepHistory=0\n");
}

// Compares the whole structure, so a bad value must neither be clamped to a limit nor disturb
// another option.
void TestOpenOptions::unreadableValuesKeepDefaults()
{
    QFETCH(QByteArray, lines);
    writeFile(m_path, "[Options]\n" + lines);
    QCOMPARE(readOpenOptions(IniFile(m_path)), OpenOptions());
}

// Runs without a GUI application, so these tests need no display.
QTEST_GUILESS_MAIN(TestOpenOptions)
#include "tst_openoptions.moc"
