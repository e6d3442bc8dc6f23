#include "app/commandline.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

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
};

void TestCommandLine::requests_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<InfoRequest>("request");
    QTest::newRow("nothing") << QStringList{} << InfoRequest::None;
    QTest::newRow("--help") << QStringList{"--help"} << InfoRequest::Help;
    QTest::newRow("-h") << QStringList{"-h"} << InfoRequest::Help;
    QTest::newRow("--version") << QStringList{"--version"} << InfoRequest::Version;
    QTest::newRow("help among Qt's options")
        << QStringList{"-platform", "offscreen", "--help"} << InfoRequest::Help;
    QTest::newRow("Qt's -platform") << QStringList{"-platform", "offscreen"} << InfoRequest::None;
    QTest::newRow("Qt's -stylesheet, which holds an h")
        << QStringList{"-stylesheet", "look.qss"} << InfoRequest::None;
    QTest::newRow("Qt's -reverse, which holds a v") << QStringList{"-reverse"} << InfoRequest::None;
    QTest::newRow("unknown option") << QStringList{"--colour"} << InfoRequest::None;
    QTest::newRow("a word") << QStringList{"phrase"} << InfoRequest::None;
}

void TestCommandLine::requests()
{
    QFETCH(QStringList, args);
    QFETCH(InfoRequest, request);
    QCOMPARE(ReadInfoRequest(QStringList{QStringLiteral("torvane")} + args), request);
}

void TestCommandLine::texts()
{
    QCOMPARE(InfoText(InfoRequest::Version), QStringLiteral("torvane " TORVANE_VERSION "\n"));
    const QString help = InfoText(InfoRequest::Help);
    QVERIFY(help.startsWith(QStringLiteral("Usage: ")));
    QVERIFY(help.contains(QStringLiteral("--help")));
    QVERIFY(help.contains(QStringLiteral("--version")));
    QCOMPARE(InfoText(InfoRequest::None), QString());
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
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("no-such-platform"));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));

    QProcess p;
    p.setProcessEnvironment(environment);
    p.start(program, {option});
    QVERIFY2(p.waitForFinished(30000), qPrintable(program + u' ' + option + u" to end"));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    QCOMPARE(p.readAllStandardError(), QByteArray());
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    QVERIFY2(out.startsWith(start), qPrintable(out));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("torvane")});
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
