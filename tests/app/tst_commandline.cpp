/*
 * Checks how the command line is read, first by calling the functions of commandline.h directly,
 * then by running copies of the real program and looking at their exit status, output streams and
 * leftover files. Qt Test calls each slot ending in _data before the slot of the same name, which
 * then runs once per row and fetches that row's columns by name. The tests that start the program
 * give each row a fresh temporary directory and an environment stripped of display variables, so
 * the desktop running the tests does not decide the outcome.
 */
#include "app/commandline.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

// The "request" column below holds this enum, and test tables store their values by meta-type.
Q_DECLARE_METATYPE(InfoRequest)

class TestCommandLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void requests_data();
    void requests();
    void texts();
    void answeredWithoutDisplayOrLock_data();
    void answeredWithoutDisplayOrLock();
    void missingDisplay_data();
    void missingDisplay();
    void unknownOption_data();
    void unknownOption();
    void wrongStartSaysWhyInOneLine_data();
    void wrongStartSaysWhyInOneLine();
};

void TestCommandLine::requests_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<InfoRequest>("request");
    QTest::newRow("nothing") << QStringList{} << InfoRequest::None;
    QTest::newRow("--help") << QStringList{"--help"} << InfoRequest::Help;
    QTest::newRow("-h") << QStringList{"-h"} << InfoRequest::Help;
    QTest::newRow("--version") << QStringList{"--version"} << InfoRequest::Version;
    // The request is found behind another option and that option's value, not only as the first
    // argument.
    QTest::newRow("help among Qt's options")
        << QStringList{"-platform", "offscreen", "--help"} << InfoRequest::Help;
    QTest::newRow("Qt's -platform") << QStringList{"-platform", "offscreen"} << InfoRequest::None;
    // Read as a bundle of short letters, this would ask for help; a single dash followed by a
    // whole word has to stay one option name.
    QTest::newRow("Qt's -stylesheet, which holds an h")
        << QStringList{"-stylesheet", "look.qss"} << InfoRequest::None;
    QTest::newRow("Qt's -reverse, which holds a v") << QStringList{"-reverse"} << InfoRequest::None;
    // Not an error at this stage: the same option is named by unknownOption(), tested further
    // down.
    QTest::newRow("unknown option") << QStringList{"--colour"} << InfoRequest::None;
    QTest::newRow("a word") << QStringList{"phrase"} << InfoRequest::None;
}

void TestCommandLine::requests()
{
    QFETCH(QStringList, args);
    QFETCH(InfoRequest, request);
    // An argument list starts with the program's name, so the row {"-h"} is passed as {"torvane",
    // "-h"}.
    QCOMPARE(readInfoRequest(QStringList{QStringLiteral("torvane")} + args), request);
}

void TestCommandLine::texts()
{
    QCOMPARE(infoText(InfoRequest::Version), QStringLiteral("torvane " TORVANE_VERSION "\n"));
    const QString help = infoText(InfoRequest::Help);
    QVERIFY(help.startsWith(QStringLiteral("Usage: ")));
    QVERIFY(help.contains(QStringLiteral("--help")));
    QVERIFY(help.contains(QStringLiteral("--version")));
    QCOMPARE(infoText(InfoRequest::None), QString());
}

void TestCommandLine::answeredWithoutDisplayOrLock_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("start");
    QTest::newRow("help") << "--help"
                          << "Usage: ";
    QTest::newRow("version") << "--version"
                             << "torvane " TORVANE_VERSION "\n";
}

void TestCommandLine::answeredWithoutDisplayOrLock()
{
    QFETCH(QString, option);
    QFETCH(QString, start);
    // The real program, where it keeps its list and lock beside itself, on a
    // platform that cannot open a window: it answers and leaves nothing behind.
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("torvane"));
    QVERIFY(QFile::copy(QStringLiteral(TORVANE_EXE), program));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Qt ends a program that creates its GUI application on a platform it cannot load, so a normal
    // exit with an empty error stream shows that the answer came before that point.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("no-such-platform"));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // Lies inside the listed directory, so a home created by the program would show up in the last
    // comparison.
    environment.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));

    QProcess p;
    p.setProcessEnvironment(environment);
    p.start(program, {option});
    // Also false when the program could not be started at all.
    QVERIFY2(p.waitForFinished(30000), qPrintable(program + u' ' + option + u" to end"));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    QCOMPARE(p.readAllStandardError(), QByteArray());
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    QVERIFY2(out.startsWith(start), qPrintable(out));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("torvane")});
}

void TestCommandLine::missingDisplay_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("environment"); // NAME=value
    QTest::addColumn<bool>("missing");
    QTest::newRow("nothing set") << QStringList{} << QStringList{} << true;
    QTest::newRow("DISPLAY") << QStringList{} << QStringList{"DISPLAY=:0"} << false;
    QTest::newRow("WAYLAND_DISPLAY")
        << QStringList{} << QStringList{"WAYLAND_DISPLAY=wayland-0"} << false;
    // A variable that is set but empty counts as no display.
    QTest::newRow("empty DISPLAY") << QStringList{} << QStringList{"DISPLAY="} << true;
    QTest::newRow("-display") << QStringList{"-display", ":1"} << QStringList{} << false;
    QTest::newRow("offscreen platform")
        << QStringList{} << QStringList{"QT_QPA_PLATFORM=offscreen"} << false;
    QTest::newRow("xcb platform") << QStringList{} << QStringList{"QT_QPA_PLATFORM=xcb"} << true;
    // Qt takes a list of platforms separated by semicolons; here each of them needs a display. In
    // the next row vnc needs none, which is enough for the whole list.
    QTest::newRow("wayland then xcb")
        << QStringList{} << QStringList{"QT_QPA_PLATFORM=wayland;xcb"} << true;
    QTest::newRow("xcb then vnc") << QStringList{} << QStringList{"QT_QPA_PLATFORM=xcb;vnc"}
                                  << false;
    QTest::newRow("-platform offscreen")
        << QStringList{"-platform", "offscreen"} << QStringList{} << false;
    QTest::newRow("--platform offscreen")
        << QStringList{"--platform", "offscreen"} << QStringList{} << false;
    // The command line wins over the environment: offscreen alone would need no display, but xcb
    // replaces it.
    QTest::newRow("-platform xcb over offscreen")
        << QStringList{"-platform", "xcb"} << QStringList{"QT_QPA_PLATFORM=offscreen"} << true;
}

void TestCommandLine::missingDisplay()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, environment);
    QFETCH(bool, missing);
    QProcessEnvironment given;
    // Splits at the first '=' only: "DISPLAY=:0" gives DISPLAY and ":0", while "DISPLAY=" gives an
    // empty value that is still inserted.
    for (const QString& pair : environment)
        given.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
    // Without the leading :: the name would find this class's own slot, which takes no arguments
    // and hides the function under test.
    const QString said = ::missingDisplay(QStringList{QStringLiteral("torvane")} + args, given);
    QCOMPARE(!said.isEmpty(), missing);
    QVERIFY(!said.contains(u'\n'));
}

void TestCommandLine::unknownOption_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("named"); // empty: nothing wrong
    QTest::newRow("nothing") << QStringList{} << QString();
    QTest::newRow("--help") << QStringList{"--help"} << QString();
    QTest::newRow("--version") << QStringList{"--version"} << QString();
    // The option is reported without its dashes.
    QTest::newRow("--bogus") << QStringList{"--bogus"} << "bogus";
    QTest::newRow("-x") << QStringList{"-x"} << "x";
    QTest::newRow("after a known one") << QStringList{"--version", "--colour"} << "colour";
}

void TestCommandLine::unknownOption()
{
    QFETCH(QStringList, args);
    QFETCH(QString, named);
    const QString said = ::unknownOption(QStringList{QStringLiteral("torvane")} + args);
    if (named.isEmpty()) {
        QCOMPARE(said, QString());
        return;
    }
    // The quotes matter for short names: a bare x could match a letter in some other word of the
    // message.
    QVERIFY2(said.contains(u'\'' + named + u'\''), qPrintable(said));
    QVERIFY(!said.contains(u'\n'));
}

void TestCommandLine::wrongStartSaysWhyInOneLine_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("platform"); // empty: QT_QPA_PLATFORM unset
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no display") << QStringList{} << QString() << 1 << "DISPLAY";
    // The offscreen platform rules out a missing display as the cause, leaving status 2 for the
    // option; the row above expects 1.
    QTest::newRow("unknown option") << QStringList{"--bogus"} << "offscreen" << 2 << "'bogus'";
    QTest::newRow("unknown option among Qt's")
        << QStringList{"-platform", "offscreen", "-reverse", "--bogus"} << QString() << 2
        << "'bogus'";
}

// The real program, with nothing to open its window on or an option it does
// not know: one line says what is wrong, the status says it failed, and
// neither a window, a lock nor a list is made.
void TestCommandLine::wrongStartSaysWhyInOneLine()
{
    QFETCH(QStringList, args);
    QFETCH(QString, platform);
    QFETCH(int, status);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("torvane"));
    QVERIFY(QFile::copy(QStringLiteral(TORVANE_EXE), program));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // An inherited value such as offscreen would let the "no display" row start normally.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    if (!platform.isEmpty())
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
    // Qt's note on a missing XDG_RUNTIME_DIR would be a second line.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());

    QProcess p;
    p.setProcessEnvironment(environment);
    p.start(program, args);
    // A program that wrongly opened its window would keep running and be caught by this limit.
    QVERIFY2(p.waitForFinished(20000), "the program did not end within twenty seconds");
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), status);
    const QString said = QString::fromLocal8Bit(p.readAllStandardError());
    QVERIFY2(said.startsWith(QStringLiteral("torvane: ")), qPrintable(said));
    QVERIFY2(said.contains(reason), qPrintable(said));
    // One newline in all, and the text ending with it, together mean exactly one complete line.
    QCOMPARE(said.count(u'\n'), 1);
    QVERIFY(said.endsWith(u'\n'));
    QCOMPARE(p.readAllStandardOutput(), QByteArray());
    // Lists files only, so directories do not count here, unlike in
    // answeredWithoutDisplayOrLock().
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("torvane")});
}

// Runs the tests under a QCoreApplication, so the test program itself needs no display.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
