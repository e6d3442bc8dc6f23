/*
 * Runs AddressOpener against the fake browser and checks what it launches, in which order and with
 * which signals. The fake browser's copies, made once before the tests, serve the whole class.
 * Most tests then build a BrowserFixture, describe the browser as a command line or an installed
 * entry, call start() and compare the spied signals and the launches read from the log. The log is
 * written by other processes, so it is waited for with a timeout, while signals due within start()
 * are compared at once. The shell tests also run inside an empty folder, where anything a shell
 * did by mistake would leave a file.
 */
#include "browserfixture.h"
#include "fakes.h"
#include "search/addressopener.h"
#include "search/searchrequest.h"

#include <QSignalSpy>
#include <QTest>

// Lets cannotStart_data() keep whole OpenOptions values in a test table column and QFETCH take
// them out again.
Q_DECLARE_METATYPE(OpenOptions)

namespace {

// The three addresses differ in host and path, so one that is swapped, repeated or lost shows in a
// comparison.
const QStringList kThree{QStringLiteral("https://a.example/1"),
                         QStringLiteral("https://b.example/2"),
                         QStringLiteral("https://c.example/3")};

// Launches started at once may log in any order; each progress waits for the
// launch before it to be logged, so the log's order is the order of launches.
void logEachLaunchBeforeTheNext(AddressOpener& opener, const BrowserFixture& f)
{
    // The opener is both sender and receiver, so the slot runs inside the signal and the opener's
    // code after it waits. The wait is bounded at 1000 turns of 10 ms, after which the test's own
    // comparison reports the missing launch. The fixture is captured by reference and must outlive
    // the opener's signals.
    QObject::connect(&opener, &AddressOpener::progress, &opener, [&f](int opened) {
        for (int i = 0; i < 1000 && f.launches().size() < opened; ++i)
            QTest::qWait(10);
    });
}

// The command is passed on as given, so a caller whose program path has spaces must put the quotes
// in itself. With the default pause of 0 the launches happen within start().
OpenOptions commandOptions(const QString& command, int pauseMs = 0)
{
    OpenOptions options;
    options.browser = OpenOptions::Browser::Command;
    options.command = command;
    options.pauseMs = pauseMs;
    return options;
}

} // namespace

// Qt Test runs initTestCase() before the other slots, and a slot ending in _data before the test
// of the same name. The data functions may therefore use the paths set up there.
class TestAddressOpener : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void entryWithAddressList();
    void entryWithOneAddressEach();
    void command_data();
    void command();
    void cannotStart_data();
    void cannotStart();
    void shellSyntaxInThePhraseRunsNothing();
    void addressNeverPartOfAShellScript_data();
    void addressNeverPartOfAShellScript();
    void stopEndsIt();
    void defaultBrowserThroughTheOpener();

private:
    // The fake browser under a folder and file name with spaces, and as "firefox".
    QString m_fake;
    // The same program as m_fake under another file name, so a difference in the arguments it
    // receives can come only from the name.
    QString m_firefox;
    // Deletes its folder when the test object goes, so the copies last for the whole run.
    QTemporaryDir m_programs;
};

void TestAddressOpener::initTestCase()
{
    QVERIFY(m_programs.isValid());
    // QFile::copy() does not create folders, so the one with spaces in its name has to exist
    // first.
    QVERIFY(QDir(m_programs.path()).mkpath("path with space"));
    m_fake = m_programs.filePath(QStringLiteral("path with space/fake browser"));
    m_firefox = m_programs.filePath(QStringLiteral("path with space/firefox"));
    // The copy keeps the permissions of its source, which leaves it executable.
    QVERIFY(QFile::copy(QStringLiteral(TORVANE_FAKE_BROWSER), m_fake));
    QVERIFY(QFile::copy(QStringLiteral(TORVANE_FAKE_BROWSER), m_firefox));
    // A file that exists but cannot be run, for the row of cannotStart_data() that must be told
    // apart from a missing file.
    writeFile(m_programs.filePath(QStringLiteral("plain")), "not a program\n");
}

void TestAddressOpener::entryWithAddressList()
{
    BrowserFixture f;
    // The argument written as "a \"q\"" must arrive as a "q", with the escapes gone and the inner
    // quotes kept. %U takes the whole list, so three addresses make one launch.
    BrowserFixture::writeEntry(f.home(), "fake.desktop",
                               BrowserFixture::browserEntry(
                                   "Fake", R"(")" + m_fake.toUtf8() + R"(" --flag "a \"q\"" %U)"));
    OpenOptions options;
    options.browser = OpenOptions::Browser::Installed;
    // The ID stands here without its .desktop ending and in entryWithOneAddressEach() with it, so
    // both spellings are covered.
    options.desktopId = QStringLiteral("fake");
    options.pauseMs = 5000; // one launch: no pause is ever waited
    AddressOpener opener(options, kThree);
    QSignalSpy progress(&opener, &AddressOpener::progress);
    QSignalSpy finished(&opener, &AddressOpener::finished);
    // total() counts launches, not addresses: three addresses in one launch give 1, and progress
    // then reports 1 of 1.
    QCOMPARE(opener.total(), 1);
    opener.start();
    QCOMPARE(progress, (QList<QList<QVariant>>{{1, 1}}));
    QCOMPARE(finished.size(), 1);
    // The signals come from start() itself, but the log line is written later by the launched
    // process.
    QTRY_COMPARE_WITH_TIMEOUT(f.launches().size(), 1, 10000);
    QCOMPARE(f.launches(), (QList<QStringList>{QStringList{"--flag", R"(a "q")", kThree[0],
                                                           kThree[1], kThree[2]}}));
}

void TestAddressOpener::entryWithOneAddressEach()
{
    BrowserFixture f;
    BrowserFixture::writeEntry(
        f.home(), "fake.desktop",
        BrowserFixture::browserEntry("Fake", R"(")" + m_fake.toUtf8() + R"(" --new-tab %u)"));
    OpenOptions options;
    options.browser = OpenOptions::Browser::Installed;
    options.desktopId = QStringLiteral("fake.desktop");
    options.pauseMs = 50;
    AddressOpener opener(options, kThree);
    QSignalSpy progress(&opener, &AddressOpener::progress);
    QSignalSpy finished(&opener, &AddressOpener::finished);
    QSignalSpy failed(&opener, &AddressOpener::failed);
    // Connected before start(), because the first progress signal is sent from within it.
    logEachLaunchBeforeTheNext(opener, f);
    opener.start();
    // The pause puts the other launches after start(), on the event loop.
    QCOMPARE(progress.size(), 1);
    // Two of the three launches are still to come, so the opener must not have reported its end
    // yet.
    QCOMPARE(finished.size(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
    // The first number rises with each launch and the second stays at the total, here 3.
    QCOMPARE(progress, (QList<QList<QVariant>>{{1, 3}, {2, 3}, {3, 3}}));
    QCOMPARE(failed.size(), 0);
    QCOMPARE(f.launches(),
             (QList<QStringList>{
                 {"--new-tab", kThree[0]}, {"--new-tab", kThree[1]}, {"--new-tab", kThree[2]}}));
}

// command() puts the quoted program path before the arguments of each row. The row "%u --x" turns
// three addresses into three launches, each with its address before --x, so the code is replaced
// where it stands and not moved to the end.
void TestAddressOpener::command_data()
{
    QTest::addColumn<QString>("arguments"); // after the quoted program
    QTest::addColumn<bool>("asFirefox");
    QTest::addColumn<QList<QStringList>>("expected");
    QTest::newRow("no code: addresses appended to one launch")
        << "--x" << false << QList<QStringList>{{"--x", kThree[0], kThree[1], kThree[2]}};
    QTest::newRow("%u: one launch each")
        << "%u --x" << false
        << QList<QStringList>{{kThree[0], "--x"}, {kThree[1], "--x"}, {kThree[2], "--x"}};
    QTest::newRow("%U") << "--a %U --b" << false
                        << QList<QStringList>{{"--a", kThree[0], kThree[1], kThree[2], "--b"}};
    // For a program named firefox the profile and private window options come first, ahead of the
    // addresses that replace %U.
    QTest::newRow("firefox: private window and profile")
        << "%U" << true
        << QList<QStringList>{{"-P", "work", "--private-window", kThree[0], kThree[1], kThree[2]}};
}

void TestAddressOpener::command()
{
    QFETCH(QString, arguments);
    QFETCH(bool, asFirefox);
    QFETCH(QList<QStringList>, expected);
    BrowserFixture f;
    // Builds text such as "/tmp/x/path with space/fake browser" --x, where the quotes hold a path
    // with spaces together as one program name.
    OpenOptions options =
        commandOptions(u'"' + (asFirefox ? m_firefox : m_fake) + QStringLiteral("\" ") + arguments);
    // Both options are set for every row, yet only the firefox row expects arguments from them.
    // The other rows thus check that a program of another name is not handed options it may not
    // know.
    options.privateWindow = true;
    options.profile = QStringLiteral("work");
    AddressOpener opener(options, kThree);
    QSignalSpy finished(&opener, &AddressOpener::finished);
    logEachLaunchBeforeTheNext(opener, f);
    opener.start();
    // Without a pause every launch happens within start().
    QCOMPARE(finished.size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(f.launches().size(), expected.size(), 10000);
    QCOMPARE(f.launches(), expected);
}

// Each row pairs options that cannot work with the exact message expected. Where the command line
// can be read, the message names the program without its arguments.
void TestAddressOpener::cannotStart_data()
{
    QTest::addColumn<OpenOptions>("options");
    QTest::addColumn<QString>("message");
    QTest::newRow("not in PATH")
        << commandOptions("torvane-no-such-browser %u")
        << R"(Cannot start torvane-no-such-browser: the program "torvane-no-such-browser" is not in any folder of PATH)";
    QTest::newRow("no such file")
        << commandOptions("/nonexistent/browser %U")
        << R"(Cannot start /nonexistent/browser: the program "/nonexistent/browser" does not exist)";
    const QString plain = m_programs.filePath(QStringLiteral("plain"));
    // One arg() call fills both places marked %1, since they carry the same number.
    QTest::newRow("not a program")
        << commandOptions(plain + " %U")
        << QStringLiteral(R"(Cannot start %1: "%1" is not a program that may be run)").arg(plain);
    QTest::newRow("a folder") << commandOptions("/tmp")
                              << R"(Cannot start /tmp: "/tmp" is not a program that may be run)";
    // The closing quote is missing, so no program name can be taken from the line and the message
    // shows the line as it was written.
    QTest::newRow("unreadable command line")
        << commandOptions(R"("/opt/fake %U)")
        << R"(Cannot start "/opt/fake %U: the command line is empty or cannot be read)";
    OpenOptions gone;
    gone.browser = OpenOptions::Browser::Installed;
    gone.desktopId = QStringLiteral("gone.desktop");
    QTest::newRow("entry no longer installed")
        << gone << "Cannot start gone.desktop: it is no longer installed";
}

void TestAddressOpener::cannotStart()
{
    QFETCH(OpenOptions, options);
    QFETCH(QString, message);
    BrowserFixture f;
    // With three addresses and a pause, an opener that went on to the next address would fail
    // again later. The counts below require one failure and one end, both before start() returns,
    // and no progress.
    options.pauseMs = 50;
    AddressOpener opener(options, kThree);
    QSignalSpy failed(&opener, &AddressOpener::failed);
    QSignalSpy finished(&opener, &AddressOpener::finished);
    QSignalSpy progress(&opener, &AddressOpener::progress);
    opener.start();
    QCOMPARE(failed, (QList<QList<QVariant>>{{message}}));
    QCOMPARE(finished.size(), 1);
    QCOMPARE(progress.size(), 0);
}

void TestAddressOpener::shellSyntaxInThePhraseRunsNothing()
{
    QTemporaryDir work;
    // Kept so that the folder can be put back. Otherwise later tests would run in a folder that is
    // removed along with work.
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work.path()));
    BrowserFixture f;
    BrowserFixture::writeEntry(
        f.home(), "fake.desktop",
        BrowserFixture::browserEntry("Fake", R"(")" + m_fake.toUtf8() + R"(" %u)"));

    SearchRequest request;
    request.firstPhrase = QStringLiteral(R"("; touch owned; " $(touch owned2) `touch owned3`)");
    request.secondPhrase = QStringLiteral("'; touch owned4 #");
    // Two ticked post types give two addresses, enough to tell one launch for a list from one
    // launch per address.
    request.ticked[0] = request.ticked[1] = true;
    const QStringList addresses = ComposeSearchAddresses(request, QDate(2024, 3, 15)).addresses;
    QCOMPARE(addresses.size(), 2);

    // The command line takes the list through %U and the installed entry takes single addresses
    // through %u. The second value is filled by position, so moving a member of OpenOptions
    // changes what it means here.
    for (const OpenOptions& options :
         {commandOptions(u'"' + m_fake + QStringLiteral("\" %U")),
          OpenOptions{
              OpenOptions::Browser::Installed, "fake.desktop", {}, false, {}, 0, 20, true}}) {
        // Starts each round with no log, so launches of the round before are not counted. The fake
        // browser creates the file again.
        QFile::remove(qEnvironmentVariable("TORVANE_FAKE_BROWSER_LOG"));
        AddressOpener opener(options, addresses);
        logEachLaunchBeforeTheNext(opener, f);
        opener.start();
        // The value without a command is the installed entry, whose %u makes two launches; %U in
        // the command makes one.
        QTRY_COMPARE_WITH_TIMEOUT(f.launches().size(), options.command.isEmpty() ? 2 : 1, 10000);
        // Each address reaches the browser whole, as one argument, as composed.
        QStringList received;
        // Joins the arguments of the launches into one list, so one launch with two addresses and
        // two launches with one each compare alike.
        for (const QStringList& launch : f.launches())
            received << launch;
        QCOMPARE(received, addresses);
    }
    const QStringList left = QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    // Put back before the comparison, since a failing QCOMPARE returns at once.
    QDir::setCurrent(before);
    QCOMPARE(left, QStringList());
}

// The rule under test: an address may be a separate argument of a shell, but never text inside its
// script, where the shell would parse it.
void TestAddressOpener::addressNeverPartOfAShellScript_data()
{
    QTest::addColumn<QString>("exec");
    QTest::addColumn<bool>("starts");
    // The fake browser's path goes where the program would stand.
    QTest::newRow("address inside the script") << R"(sh -c "exec \"FAKE\" %u")" << false;
    // Quotes written around the code inside the script change nothing: it still stands inside a
    // quoted argument and must be refused.
    QTest::newRow("address in single quotes inside the script")
        << R"(sh -c "\"FAKE\" '%u'")" << false;
    // The sh after the script becomes $0 and the address $1. The shell expands "$1" as data and
    // does not parse it as commands.
    QTest::newRow("address as the script's argument")
        << R"(sh -c "exec \"FAKE\" \"\$1\"" sh %u)" << true;
}

void TestAddressOpener::addressNeverPartOfAShellScript()
{
    QFETCH(QString, exec);
    QFETCH(bool, starts);
    // The path put in has spaces; the escaped quotes around FAKE in the rows keep it one word for
    // the shell.
    exec.replace(QStringLiteral("FAKE"), m_fake);
    QTemporaryDir work;
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work.path()));
    BrowserFixture f;
    BrowserFixture::writeEntry(f.home(), "fake.desktop",
                               BrowserFixture::browserEntry("Fake", exec.toUtf8()));
    SearchRequest request;
    // If a shell ever parsed this phrase, id would write pwned.txt or pwned2.txt into the work
    // folder, and the listing at the end would show it.
    request.firstPhrase = QStringLiteral("shoes$(id>pwned.txt)'`id>pwned2.txt`'");
    request.ticked[0] = true;
    const QStringList addresses = ComposeSearchAddresses(request, QDate(2024, 3, 15)).addresses;
    QCOMPARE(addresses.size(), 1);

    // The same line is tried as the user's command and as an installed entry; both must reach the
    // same verdict.
    for (const OpenOptions& options :
         {commandOptions(exec),
          OpenOptions{
              OpenOptions::Browser::Installed, "fake.desktop", {}, false, {}, 0, 20, true}}) {
        QFile::remove(qEnvironmentVariable("TORVANE_FAKE_BROWSER_LOG"));
        AddressOpener opener(options, addresses);
        QSignalSpy failed(&opener, &AddressOpener::failed);
        QSignalSpy finished(&opener, &AddressOpener::finished);
        opener.start();
        // The end may already have been signalled within start(). wait() sees only later signals
        // and would then time out, so the spy's list is looked at first.
        QVERIFY2(!finished.isEmpty() || finished.wait(5000), "the opener's end");
        if (starts) {
            QCOMPARE(failed.size(), 0);
            QTRY_COMPARE_WITH_TIMEOUT(f.launches(), QList<QStringList>{addresses}, 5000);
        } else {
            QCOMPARE(failed.size(), 1);
            QVERIFY2(failed[0][0].toString().contains(
                         QStringLiteral("%u stands inside a quoted argument")),
                     qPrintable(failed[0][0].toString()));
        }
    }
    // Whatever a started shell did has happened by the time the browser logged,
    // or within this bound when it was never meant to start.
    QTest::qWait(starts ? 0 : 300);
    const QStringList left = QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    QDir::setCurrent(before);
    QCOMPARE(left, QStringList());
}

void TestAddressOpener::stopEndsIt()
{
    BrowserFixture f;
    // A pause of one minute keeps the second launch from coming by itself while the test runs.
    AddressOpener opener(commandOptions(u'"' + m_fake + QStringLiteral("\" %u"), 60000), kThree);
    QSignalSpy finished(&opener, &AddressOpener::finished);
    QSignalSpy progress(&opener, &AddressOpener::progress);
    opener.start();
    QCOMPARE(progress.size(), 1);
    opener.stop();
    QCOMPARE(finished.size(), 1);
    // A second stop() must not report the end again.
    opener.stop();
    QCOMPARE(finished.size(), 1);
    // The browser launched before stop() still runs and logs; what stop() ends is the launches
    // still to come.
    QTRY_COMPARE_WITH_TIMEOUT(f.launches().size(), 1, 10000);
    QCOMPARE(progress.size(), 1);

    // Stopped from its own progress, it launches nothing more.
    AddressOpener quick(commandOptions(u'"' + m_fake + QStringLiteral("\" %u")), kThree);
    QSignalSpy quickProgress(&quick, &AddressOpener::progress);
    // Without a pause start() would launch all three in one go, so stop() has to take effect in
    // the middle of that call. The spy must then hold one signal, not three.
    connect(&quick, &AddressOpener::progress, &quick, &AddressOpener::stop);
    quick.start();
    QCOMPARE(quickProgress.size(), 1);
}

// Leaves the browser choice of OpenOptions at its default. RecordingOpener collects the addresses
// in its list instead of the fake browser's log, so no fixture is needed, and each address counts
// as one opening.
void TestAddressOpener::defaultBrowserThroughTheOpener()
{
    RecordingOpener opener;
    OpenOptions options;
    options.pauseMs = 20;
    AddressOpener paced(options, kThree);
    QSignalSpy finished(&paced, &AddressOpener::finished);
    QCOMPARE(paced.total(), 3);
    paced.start();
    // The first address opens within start(); the other two follow from the event loop after their
    // pauses.
    QCOMPARE(opener.opened, kThree.mid(0, 1));
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
    QCOMPARE(opener.opened, kThree);

    // The recorder serves both openers, so the three addresses of the first must go before the
    // second is compared.
    opener.opened.clear();
    options.pauseMs = 0;
    AddressOpener atOnce(options, kThree);
    QSignalSpy progress(&atOnce, &AddressOpener::progress);
    atOnce.start();
    QCOMPARE(opener.opened, kThree);
    QCOMPARE(progress, (QList<QList<QVariant>>{{1, 3}, {2, 3}, {3, 3}}));
}

// A core application gives the pauses the event loop they need without asking for a display.
QTEST_GUILESS_MAIN(TestAddressOpener)
#include "tst_addressopener.moc"
