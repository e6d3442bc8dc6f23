/*
 * Tests the command line search at two levels. One group of tests calls run() or runCommand(),
 * which parse the arguments and run the command inside this process with a given date, captured
 * output and an opener that merely records. The tests whose names begin with "executable" work on
 * the built program, through QProcess where its output matters and through runCounted() where line
 * count and peak memory do. Table rows hold arguments and the expected addresses or message; a
 * refusal gives exit code 2. Desktop entries come from m_browsers, filled once in initTestCase().
 */
#include "browserfixture.h"
#include "fakes.h"
#include "search/addressrules.h"
#include "search/searchcommand.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
// One compiler announces the address sanitizer by this macro, another through __has_feature. The
// second test is nested because a compiler without __has_feature could not parse the call in the
// same condition. Tests that compare memory use skip themselves when the macro is set.
#define TORVANE_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define TORVANE_SANITIZED 1
#endif
#endif

// POSIX leaves the declaration of environ to the program; runCounted() copies it for the child.
extern char** environ;

Q_DECLARE_METATYPE(OpenOptions)
Q_DECLARE_METATYPE(ExportFormat)

namespace {

// Just the start of an address, ending a few characters into the filters value, so it is compared
// with startsWith().
const QString kTopMarch2024Prefix =
    QStringLiteral("https://www.facebook.com/search/top/?q=free+shipping&epa=FILTERS&filters=eyJ");

// A run of torvane-search whose output is only counted.
struct ChildRun
{
    // Stays -1 when the program did not exit by itself; a real exit code lies between 0 and 255.
    int exitCode = -1;
    // Counts newline characters, so a last line without one is not counted.
    qint64 lines = 0;
    long peakKb = 0; // the largest resident size the child reached
    QString problem; // why the run did not end as it should; empty when it did
};

// How long a counted run may take before it is killed.
constexpr int kChildSeconds = 120;

// env: extra variables; unset, those named with an empty value. input: a
// file for standard input; inputFd, a descriptor for it instead. A child
// running past kChildSeconds is killed; addressSpace, when set, caps its
// memory, so that a run that would grow without bound fails soon.
ChildRun runCounted(const QStringList& args, const QString& input = {},
                    const QStringList& unset = {}, rlim_t addressSpace = 0, int inputFd = -1)
{
    // Spawns the program with its output on a pipe, reads the pipe to its end and then collects
    // exit code and peak memory. Read loop and wait share one deadline, so the two together stay
    // within about kChildSeconds.
    ChildRun result;
    QList<QByteArray> bytes{QByteArray(TORVANE_SEARCH_EXE)};
    for (const QString& arg : args)
        bytes << arg.toLocal8Bit();
    // The pointers lead into bytes, which therefore has to outlive the spawn. Iterating by
    // non-const reference gives writable data, as the char* array wants it, and the null pointer
    // marks the end.
    QList<char*> argv;
    for (QByteArray& arg : bytes)
        argv << arg.data();
    argv << nullptr;
    int out[2];
    if (::pipe(out) != 0)
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray inputPath = input.toLocal8Bit();
    if (!input.isEmpty())
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, inputPath.constData(), O_RDONLY,
                                         0);
    // Needed for input that has no path, such as the read end of a pipe.
    if (inputFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, inputFd, STDIN_FILENO);
    // The child carries out the actions in the order they are added: out[1] has to become standard
    // output before it is closed. Closing both originals leaves standard output as the child's one
    // hold on the pipe.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    QList<QByteArray> variables;
    for (char** v = environ; *v; ++v) {
        const QByteArray variable(*v);
        // Compares the part before the equals sign, so a variable is dropped by its name and not
        // by its value.
        if (!unset.contains(QString::fromLocal8Bit(variable.left(variable.indexOf('=')))))
            variables << variable;
    }
    QList<char*> envp;
    for (QByteArray& variable : variables)
        envp << variable.data();
    envp << nullptr;
    pid_t pid = 0;
    // posix_spawn returns 0 or an error number, not -1, and it does not search PATH, so argv[0]
    // must be a path.
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        result.problem = QStringLiteral("torvane-search could not be started");
        return result;
    }
    if (addressSpace > 0) {
        // posix_spawn offers no attribute for resource limits, so the cap is put on the child
        // right after its start, as both soft and hard limit.
        const rlimit cap{addressSpace, addressSpace};
        ::prlimit(pid, RLIMIT_AS, &cap, nullptr);
    }
    QDeadlineTimer deadline{std::chrono::seconds{kChildSeconds}};
    char buffer[1 << 16];
    // Ends at end of file, when read() gives 0. That needs all write ends closed: the parent has
    // closed its own above, and the child's goes when it exits. A child that stays silent until
    // the deadline makes poll() return 0, which ends the loop as well.
    for (;;) {
        pollfd ready{out[0], POLLIN, 0};
        if (::poll(&ready, 1, int(deadline.remainingTime())) <= 0)
            break;
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        // The text itself is thrown away, so this process does not grow with a long run.
        result.lines += std::count(buffer, buffer + n, '\n');
    }
    ::close(out[0]);
    int status = 0;
    rusage usage{};
    // wait4 gives this child's own peak, not the largest of all children so far.
    pid_t waited = 0;
    // End of output is not yet the end of the process, so its exit is asked for every 10 ms until
    // the same deadline.
    while ((waited = ::wait4(pid, &status, WNOHANG, &usage)) == 0 && !deadline.hasExpired())
        QThread::msleep(10);
    // 0 means the child still runs. After the kill a blocking wait collects it, so no zombie is
    // left; exitCode keeps its -1 and problem says why.
    if (waited == 0) {
        ::kill(pid, SIGKILL);
        ::wait4(pid, &status, 0, &usage);
        result.problem =
            QStringLiteral("torvane-search did not end within %1 s").arg(kChildSeconds);
        return result;
    }
    if (waited == pid && WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
        // Linux gives ru_maxrss in kilobytes.
        result.peakKb = usage.ru_maxrss;
    } else if (waited == pid) {
        result.problem = QStringLiteral("torvane-search ended by signal %1").arg(WTERMSIG(status));
    }
    return result;
}

// A parsed command and what running it printed and handed to the browser.
struct CommandRun : SearchCommandResult
{
    QStringList addresses; // the lines printed
    QStringList opened;    // what --open handed on
};

// The command as the program runs it, in this process: its output captured,
// opening only recorded, the saved lists left out and no address forms but
// the built-in ones.
CommandRun runCommand(const QStringList& arguments, QDate localToday,
                      const OpenOptions& storedOptions = {}, const QString& dataFolder = {})
{
    CommandRun result;
    // Fills the base part with the parser's result; the two lists of CommandRun stay empty until
    // the command runs.
    static_cast<SearchCommandResult&>(result) =
        parseSearchCommand(arguments, localToday, storedOptions);
    // A refusal, or text that is ready after parsing such as the help, ends here, as there is
    // nothing to search.
    if (result.exitCode != 0 || !result.output.isEmpty())
        return result;
    QBuffer out;
    QBuffer err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    // The first function stands for the saved lists and hands over no phrase. The second takes the
    // place of the browser: it notes the addresses and reports success with 0.
    const CommandPlace place{dataFolder,
                             [](const PhraseList&, const std::function<void(const QString&)>&) {},
                             [&result](const OpenOptions&, const QStringList& addresses) {
                                 result.opened = addresses;
                                 return 0;
                             },
                             true};
    // The command writes to the two devices it is given, so the buffers hold what would otherwise
    // go to standard output and standard error.
    result.exitCode = runSearchCommand(result, place, out, err);
    // Splitting drops empty parts, so neither the final line end nor a blank line shows up in
    // addresses.
    result.addresses = QString::fromUtf8(out.data()).split(u'\n', Qt::SkipEmptyParts);
    // Cuts the last character, the message's line end, but only when there is a message, so that
    // tests can compare the bare text.
    result.error = QString::fromUtf8(err.data()).chopped(err.data().isEmpty() ? 0 : 1);
    return result;
}

// Today is set to Friday, 15 March 2024, so relative periods give the same addresses on any day
// the tests run.
CommandRun run(const QStringList& args)
{
    return runCommand(QStringList{QStringLiteral("torvane-search")} + args, QDate(2024, 3, 15));
}

} // namespace

class TestSearchCommand : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void addresses_data();
    void addresses();
    void refusals_data();
    void refusals();
    void todayDecidesThePeriod();
    void filters_data();
    void filters();
    void filterRefusals_data();
    void filterRefusals();
    void slices_data();
    void slices();
    void phrasesFromAFile();
    void listRefusals_data();
    void listRefusals();
    void executableRunsLists_data();
    void executableRunsLists();
    void executablePrintsLongRunsInLittleMemory_data();
    void executablePrintsLongRunsInLittleMemory();
    void helpAndVersion();
    void openFlags_data();
    void openFlags();
    void formats_data();
    void formats();
    void completionFromTheParsersTables_data();
    void completionFromTheParsersTables();
    void completionOffersTheVisibleOptions();
    void executable();
    void addressForms_data();
    void addressForms();
    void executableStreamsAListFileAsStandardInput();
    void executableRefusesListLines_data();
    void executableRefusesListLines();
    void executableReadsUnendingLinesInLittleMemory_data();
    void executableReadsUnendingLinesInLittleMemory();
    void executableRefusesALongOpenBeforeComposing();
    void executableOpensOnlyWithADisplay();
    void executableLinksNoWidgets();
    void executableOpensWithTheChosenBrowser();

private:
    // Browsers for --browser: only these, whatever the computer has.
    BrowserFixture m_browsers;
};

void TestSearchCommand::initTestCase()
{
    QVERIFY(m_browsers.isValid());
    BrowserFixture::writeEntry(m_browsers.home(), "firefox.desktop",
                               BrowserFixture::browserEntry("Firefox", "firefox %u"));
    // The file name and the shown name differ here, so that openFlags() can look the browser up by
    // either.
    BrowserFixture::writeEntry(m_browsers.system1(), "org.chromium.desktop",
                               BrowserFixture::browserEntry("Chromium Web Browser", "chromium %U"));
    // Stands for a browser whose private window and profile flags are not known; refusals_data()
    // counts on that.
    BrowserFixture::writeEntry(m_browsers.system1(), "viewer.desktop",
                               BrowserFixture::browserEntry("Viewer", "viewer %U"));
}

void TestSearchCommand::addresses_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("expected");
    // Several words make one phrase, joined by a space that the address writes as a plus sign.
    QTest::newRow("words joined, top by default")
        << QStringList{"free", "shipping"}
        << QStringList{"https://www.facebook.com/search/top/?q=free+shipping"};
    // The second phrase follows the first although its option comes earlier on the line.
    QTest::newRow("second phrase")
        << QStringList{"--second", "gift ideas", "free"}
        << QStringList{"https://www.facebook.com/search/top/?q=free+gift+ideas"};
    QTest::newRow("second phrase alone")
        << QStringList{"--second", "shop.example.com"}
        << QStringList{"https://www.facebook.com/search/top/?q=shop.example.com"};
    // The order typed is events, top; the addresses come in the order of the type table instead.
    QTest::newRow("types printed in table order")
        << QStringList{"--type", "events,top", "x"}
        << QStringList{"https://www.facebook.com/search/top/?q=x",
                       "https://www.facebook.com/search/events/?q=x"};
    QTest::newRow("all types") << QStringList{"--type", "all", "x"}
                               << QStringList{"https://www.facebook.com/search/top/?q=x",
                                              "https://www.facebook.com/search/posts/?q=x",
                                              "https://www.facebook.com/search/people/?q=x",
                                              "https://www.facebook.com/search/photos/?q=x",
                                              "https://www.facebook.com/search/pages/?q=x",
                                              "https://www.facebook.com/search/places/?q=x",
                                              "https://www.facebook.com/search/videos/?q=x",
                                              "https://www.facebook.com/search/events/?q=x"};
    // After the double dash nothing is read as an option, so --open is searched for.
    QTest::newRow("phrase after --")
        << QStringList{"--", "--open"}
        << QStringList{"https://www.facebook.com/search/top/?q=--open"};
}

void TestSearchCommand::addresses()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, expected);
    const auto r = run(args);
    QCOMPARE(r.error, QString());
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.addresses, expected);
    // No row asks for opening, and the phrase "--open" must not switch it on.
    QVERIFY(!r.open);
}

void TestSearchCommand::refusals_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("error");
    QTest::newRow("blank phrase") << QStringList{"   "} << "Enter a search phrase";
    QTest::newRow("no phrase") << QStringList{} << "Enter a search phrase";
    QTest::newRow("no post type") << QStringList{"--type", "", "x"}
                                  << "Select a post type to search";
    QTest::newRow("unknown type") << QStringList{"--type", "top,reels", "x"}
                                  << "torvane-search: unknown post type 'reels'";
    QTest::newRow("unknown period") << QStringList{"--period", "yesterday", "x"}
                                    << "torvane-search: unknown period 'yesterday'";
    // Month and day need two digits: 2024-3-1 is refused where 2024-03-01 would pass.
    QTest::newRow("malformed date")
        << QStringList{"--period", "custom", "--from", "2024-3-1", "--to", "2024-03-02", "x"}
        << "torvane-search: invalid date '2024-3-1' for --from";
    // 2023 is no leap year, so the well-formed 29 February does not exist.
    QTest::newRow("impossible date")
        << QStringList{"--period", "custom", "--from", "2024-03-01", "--to", "2023-02-29", "x"}
        << "torvane-search: invalid date '2023-02-29' for --to";
    QTest::newRow("custom without dates")
        << QStringList{"--period", "custom", "--from", "2024-03-01", "x"}
        << "torvane-search: --period custom needs --from and --to";
    QTest::newRow("dates without custom")
        << QStringList{"--from", "2024-03-01", "x"}
        << "torvane-search: --from is only used with --period custom";
    QTest::newRow("bad today") << QStringList{"--today", "15.03.2024", "x"}
                               << "torvane-search: invalid date '15.03.2024' for --today";
    QTest::newRow("unknown option")
        << QStringList{"--colour", "x"} << "torvane-search: Unknown option 'colour'.";
    QTest::newRow("unknown format")
        << QStringList{"--format", "xml", "x"} << "torvane-search: unknown format 'xml'";
    QTest::newRow("browser without open") << QStringList{"--browser", "firefox", "x"}
                                          << "torvane-search: --browser is only used with --open";
    QTest::newRow("private without open")
        << QStringList{"--private", "x"} << "torvane-search: --private is only used with --open";
    QTest::newRow("profile without open") << QStringList{"--profile", "work", "x"}
                                          << "torvane-search: --profile is only used with --open";
    // One message serves three causes: the default browser, a desktop entry without such flags and
    // a command whose program is not recognised.
    const QString noFlags = QStringLiteral(
        "torvane-search: --private and --profile need Firefox, Chromium, Chrome, Brave or Edge");
    QTest::newRow("private with the default browser")
        << QStringList{"--open", "--private", "x"} << noFlags;
    QTest::newRow("profile with a browser without profiles")
        << QStringList{"--open", "--browser", "viewer", "--profile", "p", "x"} << noFlags;
    QTest::newRow("private with an unknown command")
        << QStringList{"--open", "--browser", "/opt/other %U", "--private", "x"} << noFlags;
    // The opening quote has no partner, so the command cannot be split into arguments.
    QTest::newRow("unreadable browser command")
        << QStringList{"--open", "--browser", R"("/opt/my browser %U)", "x"}
        << R"(torvane-search: cannot read the browser command '"/opt/my browser %U')";
    QTest::newRow("unknown field code in the command")
        << QStringList{"--open", "--browser", "run %x", "x"}
        << "torvane-search: cannot read the browser command 'run %x'";
    const QString tooLong =
        QStringLiteral("torvane-search: The search phrase is longer than 8192 characters");
    // One character more than the limit of 8192.
    QTest::newRow("phrase over the longest")
        << QStringList{"--type", "all", QString(8193, u'x')} << tooLong;
    // 4096 + 1 + 4096 = 8193: the joining space counts, and takes two words that are short enough
    // by themselves over the limit.
    QTest::newRow("words over the longest together")
        << QStringList{QString(4096, u'x'), QString(4096, u'y')} << tooLong;
    // 8000 and 200 characters are each allowed, but both go into one search.
    QTest::newRow("second phrase over the longest")
        << QStringList{"--second", QString(8000, u'y'), QString(200, u'x')} << tooLong;
    // The second phrase alone is too long already, so it is refused without a phrase from the
    // list.
    QTest::newRow("second phrase of a list over the longest")
        << QStringList{"--saved-all", "--second", QString(8193, u'y')} << tooLong;
}

void TestSearchCommand::refusals()
{
    QFETCH(QStringList, args);
    QFETCH(QString, error);
    const auto r = run(args);
    // 2 stands for a command that cannot be carried out as given; a browser that fails to start
    // gives 1 instead.
    QCOMPARE(r.exitCode, 2);
    QCOMPARE(r.error, error);
    QVERIFY(r.addresses.isEmpty());
}

void TestSearchCommand::todayDecidesThePeriod()
{
    const auto march = run({"--period", "this-month", "free", "shipping"});
    QCOMPARE(march.addresses.size(), 1);
    QVERIFY(march.addresses[0].startsWith(kTopMarch2024Prefix));
    // --today wins over the date of the computer, here in 2031, so both runs have to give the same
    // address.
    const auto pinned = runCommand(
        {"torvane-search", "--today", "2024-03-15", "--period", "this-month", "free", "shipping"},
        QDate(2031, 7, 1));
    QCOMPARE(pinned.addresses, march.addresses);

    // Without --slice a range that starts after it ends is accepted and written as given;
    // slices_data() has the same kind of range refused.
    const auto custom = run({"--period", "custom", "--from", "2024-05-20", "--to", "2024-05-03",
                             "--type", "posts", "x"});
    QCOMPARE(custom.exitCode, 0);
    // The filters value is Base64 over JSON that holds further JSON as strings, hence the
    // backslashes in the expected pieces. Days and months are written without a leading zero:
    // 2024-05-03 becomes 2024-5-3.
    const QByteArray filter = QByteArray::fromBase64(
        custom.addresses.at(0).section(QStringLiteral("&filters="), 1).toLatin1());
    QVERIFY(filter.contains(R"(start_day\\\":\\\"2024-5-20\\\")"));
    QVERIFY(filter.contains(R"(end_day\\\":\\\"2024-5-3\\\")"));
}

void TestSearchCommand::filters_data()
{
    // The filter object of each address, decoded: the pieces the flags asked for.
    QTest::addColumn<QStringList>("args");
    // Every piece must occur in every address of the row, not just in one of them.
    QTest::addColumn<QStringList>("inEvery");
    QTest::addColumn<int>("addressCount");
    // The profile's address is reduced to the number in its id parameter.
    QTest::newRow("author of posts, as an address")
        << QStringList{"--type", "posts", "--author", "facebook.com/profile.php?id=100012345678"}
        << QStringList{R"(\"name\":\"author\",\"args\":\"100012345678\")"} << 1;
    QTest::newRow("public and newest") << QStringList{"--type", "top,posts", "--public", "--newest"}
                                       << QStringList{"merged_public_posts", "chronosort"} << 2;
    // A group may be given by its address; the number after groups/ is what goes into the filter.
    QTest::newRow("group and location")
        << QStringList{"--type",     "posts",
                       "--group",    "https://www.facebook.com/groups/123456789/",
                       "--location", "42"}
        << QStringList{R"(group_posts\",\"args\":\"123456789)",
                       R"(\"name\":\"location\",\"args\":\"42\")"}
        << 1;
    QTest::newRow("people's filters")
        << QStringList{"--type",   "people", "--city",       "1", "--employer", "2",
                       "--school", "3",      "--friends-of", "4"}
        << QStringList{R"(users_location\",\"args\":\"1)", R"(users_employer\",\"args\":\"2)",
                       R"(users_school\",\"args\":\"3)",
                       R"(users_friends_of_people\",\"args\":\"4)"}
        << 1;
    QTest::newRow("pages' filters")
        << QStringList{"--type", "pages", "--verified", "--category", "1001"}
        << QStringList{"pages_verified", R"(pages_category\",\"args\":\"1001)"} << 1;
    // The source is matched without regard to case.
    QTest::newRow("video source in capitals")
        << QStringList{"--type", "videos", "--video-source", "Episodes"}
        << QStringList{"videos_episode"} << 1;
    QTest::newRow("events location")
        << QStringList{"--type", "events", "--events-location", "77"}
        << QStringList{R"(filter_events_location\",\"args\":\"77)"} << 1;
}

void TestSearchCommand::filters()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, inEvery);
    QFETCH(int, addressCount);
    const auto r = run(args + QStringList{"x"});
    QCOMPARE(r.error, QString());
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.addresses.size(), addressCount);
    for (const QString& address : r.addresses) {
        // section() takes what follows "&filters=" to the end, which relies on filters being the
        // last parameter.
        const QByteArray filter =
            QByteArray::fromBase64(address.section(QStringLiteral("&filters="), 1).toLatin1());
        for (const QString& piece : inEvery)
            QVERIFY2(filter.contains(piece.toLatin1()), filter.constData());
    }
}

void TestSearchCommand::filterRefusals_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("error");
    QTest::newRow("author of people")
        << QStringList{"--type", "people", "--author", "5"}
        << "torvane-search: Posts by 5 applies to none of the chosen post types";
    // City applies to people, which is ticked, so the message names the verified filter and not
    // the city.
    QTest::newRow("two that apply to nothing ticked")
        << QStringList{"--type", "events,people", "--city", "1", "--verified"}
        << "torvane-search: Verified pages only applies to none of the chosen post types";
    QTest::newRow("author and public")
        << QStringList{"--type", "posts", "--author", "5", "--public"}
        << "torvane-search: Posts by one person or page and public posts only exclude each "
           "other; choose one";
    QTest::newRow("user name for an ID")
        << QStringList{"--author", "zuck"}
        << "torvane-search: --author: 'zuck' is a user name; Facebook's search needs the "
           "numeric ID";
    // 21 digits, one more than an ID may have.
    QTest::newRow("too many digits")
        << QStringList{"--type", "people", "--school", "123456789012345678901"}
        << "torvane-search: --school: '123456789012345678901' has 21 digits; a numeric ID has "
           "at most 20";
    // A blank counts as no ID at all.
    QTest::newRow("empty ID") << QStringList{"--events-location", " "}
                              << "torvane-search: --events-location: enter the numeric ID";
    QTest::newRow("unknown video source")
        << QStringList{"--type", "videos", "--video-source", "reels"}
        << "torvane-search: unknown video source 'reels'";
}

void TestSearchCommand::filterRefusals()
{
    QFETCH(QStringList, args);
    QFETCH(QString, error);
    const auto r = run(args + QStringList{"x"});
    QCOMPARE(r.error, error);
    QCOMPARE(r.exitCode, 2);
    QVERIFY(r.addresses.isEmpty());
}

void TestSearchCommand::slices_data()
{
    // Today is 2024-03-15.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("periods");
    QTest::addColumn<QString>("error");
    const QStringList custom{"--period", "custom", "--from", "2024-02-27", "--to", "2024-03-04"};
    // From 27 February to 4 March is seven days, since 2024 has a 29 February.
    QTest::newRow("days") << custom + QStringList{"--slice", "day"}
                          << QStringList{"2024-2-27", "2024-2-28", "2024-2-29", "2024-3-1",
                                         "2024-3-2",  "2024-3-3",  "2024-3-4"}
                          << QString();
    // 27 February 2024 is a Tuesday, so the first week is cut to six days, up to Sunday, 3 March;
    // the next begins on Monday, 4 March, where the period ends.
    QTest::newRow("weeks from monday")
        << custom + QStringList{"--slice", "week"} << QStringList{"2024-2-27..2024-3-3", "2024-3-4"}
        << QString();
    // Both months lose the days outside the range, and "Month" is read without regard to case.
    QTest::newRow("months cut to the period")
        << custom + QStringList{"--slice", "Month"}
        << QStringList{"2024-2-27..2024-2-29", "2024-3-1..2024-3-4"} << QString();
    // Today is the 15th. The week that holds it is kept whole, up to the 17th, while the weeks
    // from the 18th on are left out. The first is short because 1 March is a Friday.
    QTest::newRow("this month, up to today")
        << QStringList{"--period", "this-month", "--slice", "week"}
        << QStringList{"2024-3-1..2024-3-3", "2024-3-4..2024-3-10", "2024-3-11..2024-3-17"}
        << QString();
    QTest::newRow("anytime") << QStringList{"--slice", "day"} << QStringList()
                             << "torvane-search: Anytime cannot be split; choose a period to split";
    QTest::newRow("backwards range")
        << QStringList{"--period", "custom",     "--from",  "2024-03-04",
                       "--to",     "2024-02-27", "--slice", "month"}
        << QStringList()
        << "torvane-search: The custom range starts after it ends and cannot be split";
    // April lies wholly after 15 March, so no slice would be left.
    QTest::newRow("after today") << QStringList{"--period", "custom",     "--from",  "2024-04-01",
                                                "--to",     "2024-04-02", "--slice", "day"}
                                 << QStringList()
                                 << "torvane-search: The whole period lies after today";
    QTest::newRow("unknown size") << QStringList{"--period", "this-year", "--slice", "hour"}
                                  << QStringList() << "torvane-search: unknown slice 'hour'";
}

void TestSearchCommand::slices()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, periods);
    QFETCH(QString, error);
    // Two post types give two addresses to a period, at 2 * i and 2 * i + 1.
    const auto r = run(args + QStringList{"--type", "top,posts", "x"});
    QCOMPARE(r.error, error);
    QCOMPARE(r.exitCode, error.isEmpty() ? 0 : 2);
    QCOMPARE(r.addresses.size(), periods.size() * 2);
    // Finds "_day", passes over the quotes and backslashes up to the first digit and captures the
    // date: start_day gives the first match, end_day the second.
    static const QRegularExpression day(QStringLiteral(R"(_day[^0-9]+([0-9-]+))"));
    for (qsizetype i = 0; i < periods.size(); ++i) {
        // Each slice searches the post types in their order.
        QVERIFY(r.addresses[2 * i].contains(QStringLiteral("/search/top/")));
        QVERIFY(r.addresses[2 * i + 1].contains(QStringLiteral("/search/posts/")));
        const QString filter = QString::fromLatin1(QByteArray::fromBase64(
            r.addresses[2 * i].section(QStringLiteral("&filters="), 1).toLatin1()));
        auto days = day.globalMatch(filter);
        const QString start = days.next().captured(1);
        const QString end = days.next().captured(1);
        // One-day slices are written as a single date in the table, longer ones as start..end.
        QCOMPARE(start == end ? start : start + QStringLiteral("..") + end, periods[i]);
    }
}

void TestSearchCommand::phrasesFromAFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("phrases.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // UTF-16 with its mark, CR LF, a blank and an empty line, a lone CR.
    const QString text = QStringLiteral("free shipping\r\n   \r\n\r\ncafé\rgift ideas");
    // FF FE marks little-endian UTF-16. A char16_t takes two bytes, hence size() * 2 for the byte
    // count.
    file.write("\xFF\xFE");
    file.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    file.close();

    const auto r = run(
        {"--phrases-from", file.fileName(), "--type", "top,posts", "--second", "shop.example.com"});
    QCOMPARE(r.error, QString());
    const QString top = QStringLiteral("https://www.facebook.com/search/top/?q=");
    const QString posts = QStringLiteral("https://www.facebook.com/search/posts/?q=");
    const QString site = QStringLiteral("+shop.example.com");
    // Three phrases remain, since blank lines are passed over and the lone CR ends a line too. The
    // post types alternate within a phrase, and the second phrase joins each one.
    QCOMPARE(r.addresses, (QStringList{top + "free+shipping" + site, posts + "free+shipping" + site,
                                       top + "café" + site, posts + "café" + site,
                                       top + "gift+ideas" + site, posts + "gift+ideas" + site}));

    // A list that cannot be opened is refused like a wrong argument, with 2.
    const auto missing = run({"--phrases-from", dir.filePath(QStringLiteral("none.txt"))});
    QCOMPARE(missing.exitCode, 2);
    QVERIFY2(missing.error.startsWith(QStringLiteral("torvane-search: Cannot open file")),
             qPrintable(missing.error));
}

void TestSearchCommand::listRefusals_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("askAbove");
    QTest::addColumn<QString>("error");
    QTest::newRow("two lists") << QStringList{"--saved-all", "--saved-group", "shops"} << 20
                               << "torvane-search: --phrases-from, --saved-all and --saved-group "
                                  "exclude each other";
    QTest::newRow("a list and words")
        << QStringList{"--saved-all", "x"} << 20
        << "torvane-search: the phrases come from the list; give no phrase as well";
    QTest::newRow("data without a saved list")
        << QStringList{"--data", "list.tvnd", "x"} << 20
        << "torvane-search: --data is only used with --saved-all or --saved-group";
    QTest::newRow("yes without open")
        << QStringList{"--yes", "x"} << 20 << "torvane-search: --yes is only used with --open";
    // --type all makes eight addresses, one above the limit of 7 set in this row.
    QTest::newRow("more than the options allow")
        << QStringList{"--open", "--type", "all", "x"} << 7
        << "torvane-search: --open would open 8 addresses, more than the 7 Options allow "
           "without asking; add --yes to open them";
    // 1 to 15 March are 15 days; with two post types that makes 30 addresses.
    QTest::newRow("split above the default")
        << QStringList{"--open", "--period", "this-month", "--slice",
                       "day",    "--type",   "top,posts",  "x"}
        << 20
        << "torvane-search: --open would open 30 addresses, more than the 20 Options allow "
           "without asking; add --yes to open them";
    // The limit itself is still allowed; the refusal starts above it.
    QTest::newRow("as many as allowed")
        << QStringList{"--open", "--type", "all", "x"} << 8 << QString();
    // 0 switches the limit off.
    QTest::newRow("never asking") << QStringList{"--open", "--type", "all", "x"} << 0 << QString();
    QTest::newRow("yes") << QStringList{"--open", "--yes", "--type", "all", "x"} << 1 << QString();
}

void TestSearchCommand::listRefusals()
{
    QFETCH(QStringList, args);
    QFETCH(int, askAbove);
    QFETCH(QString, error);
    OpenOptions stored;
    stored.askAbove = askAbove;
    const auto r = runCommand(QStringList{"torvane-search"} + args, QDate(2024, 3, 15), stored);
    QCOMPARE(r.error, error);
    QCOMPARE(r.exitCode, error.isEmpty() ? 0 : 2);
    // A refused run prints no address, so the count is checked before the output begins.
    QCOMPARE(r.addresses.isEmpty(), !error.isEmpty());
}

void TestSearchCommand::executableRunsLists_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("phrases");
    QTest::addColumn<QByteArray>("error");
    QTest::newRow("standard input")
        << QStringList{"--phrases-from", "-"} << QByteArray("one\n\n  \ntwo\r\nthree")
        << QStringList{"one", "two", "three"} << QByteArray();
    QTest::newRow("every saved phrase")
        << QStringList{"--saved-all"} << QByteArray()
        << QStringList{"red+mugs", "etsy.com", "blue+mugs", "loose"} << QByteArray();
    // Group names are compared without case and outer spaces: " SHOPS" finds both "Shops" and
    // "shops ".
    QTest::newRow("one group, named loosely")
        << QStringList{"--saved-group", " SHOPS"} << QByteArray()
        << QStringList{"red+mugs", "blue+mugs"} << QByteArray();
    QTest::newRow("a group that is not there")
        << QStringList{"--saved-group", "nothing"} << QByteArray() << QStringList()
        << QByteArray("torvane-search: no saved phrase is in the group \"nothing\"\n");
    // The group occurs in the data file but its row has no phrase, which gives the same message as
    // an unknown group.
    QTest::newRow("a group without a phrase")
        << QStringList{"--saved-group", "empty"} << QByteArray() << QStringList()
        << QByteArray("torvane-search: no saved phrase is in the group \"empty\"\n");
    // The message is the same as without --open: an empty list is reported before anything is
    // opened.
    QTest::newRow("a group that is not there, with --open")
        << QStringList{"--saved-group", "nothing", "--open"} << QByteArray() << QStringList()
        << QByteArray("torvane-search: no saved phrase is in the group \"nothing\"\n");
}

void TestSearchCommand::executableRunsLists()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(QStringList, phrases);
    QFETCH(QByteArray, error);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The program's data file: group in the first column, phrase in the second.
    QFile data(dir.filePath(QStringLiteral("searches.tvnd")));
    QVERIFY(data.open(QIODevice::WriteOnly));
    // The first line gives columns and rows; the others are column, row, text, both counted from
    // 0. Row 1 is thus the group Shops with "red mugs" and row 5 the phrase "loose" with no group.
    // Rows with a phrase come out in this order.
    const QString grid = QStringLiteral("2,6\r\n0,1,Shops\r\n1,1,red mugs\r\n0,2,sites\r\n"
                                        "1,2,etsy.com\r\n0,3,shops \r\n1,3,blue mugs\r\n"
                                        "0,4,empty\r\n1,5,loose\r\n");
    data.write("\xFF\xFE");
    data.write(reinterpret_cast<const char*>(grid.utf16()), grid.size() * 2);
    data.close();
    // --data is refused without a saved list, so it is added just for those rows.
    if (args.constFirst().startsWith(QStringLiteral("--saved")))
        args << QStringList{"--data", data.fileName()};

    QProcess p;
    // With a display, so that --open gets as far as the list.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":99"));
    p.setProcessEnvironment(environment);
    p.start(QStringLiteral(TORVANE_SEARCH_EXE), args + QStringList{"--type", "top,events"});
    p.write(input);
    // Marks the end of standard input; the run that reads the list from there would otherwise wait
    // for more.
    p.closeWriteChannel();
    QVERIFY2(p.waitForFinished(10000), "torvane-search did not end within 10 s");
    QCOMPARE(p.readAllStandardError(), error);
    QCOMPARE(p.exitCode(), error.isEmpty() ? 0 : 2);
    QStringList expected;
    // Phrases in the table are already in the form the address gives them, with + for a space.
    for (const QString& phrase : phrases) {
        expected << QStringLiteral("https://www.facebook.com/search/top/?q=") + phrase
                 << QStringLiteral("https://www.facebook.com/search/events/?q=") + phrase;
    }
    QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts),
             expected);
}

void TestSearchCommand::executablePrintsLongRunsInLittleMemory_data()
{
    // The lines of one phrase's 10,000 addresses and of the file around them.
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("linesPerPhrase");
    QTest::addColumn<int>("linesAround");
    QTest::newRow("urls") << "urls" << 10'000 << 0;
    QTest::newRow("csv") << "csv" << 10'000 << 1;
    // JSON puts all addresses of a phrase on one line, so the count follows the phrases and not
    // the addresses.
    QTest::newRow("json") << "json" << 1 << 0;
    QTest::newRow("markdown") << "markdown" << 10'006 << 1;
    QTest::newRow("html") << "html" << 1 << 32;
}

void TestSearchCommand::executablePrintsLongRunsInLittleMemory()
{
    QFETCH(QString, format);
    QFETCH(int, linesPerPhrase);
    QFETCH(int, linesAround);
#ifdef TORVANE_SANITIZED
    QSKIP("The sanitizers' own bookkeeping outweighs the program's memory");
#endif
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // 1250 days of every post type: 10,000 addresses a phrase.
    const QStringList period{"--period", "custom", "--from", "2021-01-01", "--to",    "2024-06-03",
                             "--slice",  "day",    "--type", "all",        "--today", "2024-12-31"};
    // Names the file after the count, so the two lists stay apart. A file that could not be opened
    // for writing shows up as a failed run below.
    const auto phrasesFile = [&dir](int count) {
        const QString path = dir.filePath(QString::number(count));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            for (int i = 0; i < count; ++i)
                file.write("phrase " + QByteArray::number(i) + "\n");
        }
        return path;
    };
    const QStringList formatted = period + QStringList{"--format", format};
    // Both runs search the same days and types and differ in the number of phrases, 10 against
    // 100.
    const ChildRun small = runCounted(formatted + QStringList{"--phrases-from", phrasesFile(10)});
    const ChildRun large = runCounted(formatted + QStringList{"--phrases-from", phrasesFile(100)});
    QCOMPARE(small.exitCode, 0);
    QCOMPARE(large.exitCode, 0);
    // For csv this is 10 * 10,000 + 1 = 100,001 lines here and 1,000,001 in the larger run.
    QCOMPARE(small.lines, 10 * linesPerPhrase + linesAround);
    QCOMPARE(large.lines, 100 * linesPerPhrase + linesAround);
    const QString peaks = QStringLiteral("%1 kB and %2 kB").arg(small.peakKb).arg(large.peakKb);
    // A peak of 0 would mean that nothing was measured, so it is ruled out first.
    QVERIFY2(small.peakKb > 0 && large.peakKb < 50 * 1024, qPrintable(peaks));
    // Ten times the phrases may cost less than 4 MB more; a program that gathered its addresses
    // before printing would exceed that.
    QVERIFY2(std::abs(large.peakKb - small.peakKb) < 4 * 1024, qPrintable(peaks));
}

void TestSearchCommand::helpAndVersion()
{
    const auto help = run({"--help"});
    QCOMPARE(help.exitCode, 0);
    QVERIFY(help.output.contains(QStringLiteral("--period")));
    const auto version = run({"--version"});
    QCOMPARE(version.output, QStringLiteral("torvane-search 2.0.0.7\n"));
}

void TestSearchCommand::openFlags_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<OpenOptions>("stored");
    QTest::addColumn<OpenOptions>("expected");
    using B = OpenOptions::Browser;
    // Many of its fields differ from the defaults, so a flag that reset more than its own field
    // would show in the comparison.
    OpenOptions firefox{B::Installed, "firefox.desktop", {}, true, "home", 300, 5, false};
    OpenOptions command{B::Command, {},  R"("/opt/my browser/run" --new %u)", false, {}, 0,
                        20,         true};

    // No flag but --open: what Options stored goes through unchanged.
    QTest::newRow("stored options as they are") << QStringList{} << firefox << firefox;
    // The id may be given without its .desktop ending and is stored with it.
    QTest::newRow("--browser by id")
        << QStringList{"--browser", "org.chromium"} << OpenOptions()
        << OpenOptions{B::Installed, "org.chromium.desktop", {}, false, {}, 0, 20, true};
    QTest::newRow("--browser by name, the rest stored")
        << QStringList{"--browser", "chromium web browser"} << firefox
        << OpenOptions{B::Installed, "org.chromium.desktop", {}, true, "home", 300, 5, false};
    // Changes the kind of browser and leaves the stored desktop id in place.
    QTest::newRow("--browser default")
        << QStringList{"--browser", "default"} << firefox
        << OpenOptions{B::Default, "firefox.desktop", {}, true, "home", 300, 5, false};
    QTest::newRow("--browser command")
        << QStringList{"--browser", command.command} << OpenOptions() << command;
    // The stored options with private off, so that --private has something to change.
    OpenOptions notPrivate = firefox;
    notPrivate.privateWindow = false;
    QTest::newRow("--private and --profile")
        << QStringList{"--private", "--profile", "Work Profile"} << notPrivate
        << OpenOptions{B::Installed, "firefox.desktop", {}, true, "Work Profile", 300, 5, false};
    // The program is recognised from the command's path, which is why --private passes here;
    // refusals_data() has one that is not recognised.
    QTest::newRow("--private for a chromium command")
        << QStringList{"--browser", "/usr/bin/chromium --x", "--private"} << OpenOptions()
        << OpenOptions{B::Command, {}, "/usr/bin/chromium --x", true, {}, 0, 20, true};
}

void TestSearchCommand::openFlags()
{
    QFETCH(QStringList, args);
    QFETCH(OpenOptions, stored);
    QFETCH(OpenOptions, expected);
    const auto r = runCommand(QStringList{"torvane-search", "--open"} + args + QStringList{"x"},
                              QDate(2024, 3, 15), stored);
    QCOMPARE(r.error, QString());
    QVERIFY(r.open);
    QCOMPARE(r.options, expected);
    QCOMPARE(r.addresses, QStringList{"https://www.facebook.com/search/top/?q=x"});
}

void TestSearchCommand::formats_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<ExportFormat>("format");
    QTest::newRow("urls by default") << QStringList{} << ExportFormat::Addresses;
    QTest::newRow("urls") << QStringList{"--format", "urls"} << ExportFormat::Addresses;
    QTest::newRow("csv") << QStringList{"--format", "csv"} << ExportFormat::Csv;
    QTest::newRow("json") << QStringList{"--format", "json"} << ExportFormat::Json;
    QTest::newRow("markdown") << QStringList{"--format", "markdown"} << ExportFormat::Markdown;
    QTest::newRow("html in capitals") << QStringList{"--format", "HTML"} << ExportFormat::Html;
    QTest::newRow("with --open") << QStringList{"--open", "--format", "json"} << ExportFormat::Json;
}

void TestSearchCommand::formats()
{
    QFETCH(QStringList, args);
    QFETCH(ExportFormat, format);
    // Has to exist before the run, which takes the time of its record from this clock.
    FixedClock clock(QDateTime(QDate(2024, 3, 15), QTime(9, 30)));
    const auto r = run(args + QStringList{"--today", "2024-03-01", "--type", "posts", "--second",
                                          "gifts", "free"});
    QCOMPARE(r.error, QString());
    QCOMPARE(r.format, format);
    // The record composes the same search again for the other formats.
    QCOMPARE(r.record.time, clock.at);
    // The day comes from --today and not from the clock, which stands at 15 March.
    QCOMPARE(r.record.today, QDate(2024, 3, 1));
    QCOMPARE(r.record.request.firstPhrase, QStringLiteral("free"));
    QCOMPARE(r.record.request.secondPhrase, QStringLiteral("gifts"));
    // Index 1 is posts, the second type of the table.
    QVERIFY(r.record.request.ticked[1]);
    const QString address = QStringLiteral("https://www.facebook.com/search/posts/?q=free+gifts");
    // The plain format is the address itself; the others wrap it, so it is searched for in the
    // joined output.
    if (format == ExportFormat::Addresses)
        QCOMPARE(r.addresses, QStringList{address});
    else
        QVERIFY(r.addresses.join(u'\n').contains(address));
    // Whatever format is printed, the opener gets the bare address.
    QCOMPARE(r.opened, r.open ? QStringList{address} : QStringList());
}

void TestSearchCommand::executableOpensWithTheChosenBrowser()
{
    // The settings are only read: the folder they would live in is not made.
    const QString data = m_browsers.home() + QStringLiteral("/torvane");
    QProcess p;
    // A shell that ran the phrase would create the file "owned" in this folder, where the test
    // looks for it further down.
    p.setWorkingDirectory(m_browsers.path(QString()));
    // The browser is a fake that needs no display; the program only asks
    // that there be a session to open it in.
    QProcessEnvironment session = QProcessEnvironment::systemEnvironment();
    session.insert(QStringLiteral("DISPLAY"), QStringLiteral(":99"));
    p.setProcessEnvironment(session);
    // The phrase closes a quote, starts commands and holds a substitution, so it would act if it
    // ever reached a shell unquoted. The double dash keeps it from being read as options.
    p.start(QStringLiteral(TORVANE_SEARCH_EXE),
            {"--open", "--browser", QStringLiteral("\"%1\" --flag %u").arg(TORVANE_FAKE_BROWSER),
             "--type", "top,posts", "--", R"("; touch owned; " $(id))"});
    QVERIFY2(p.waitForFinished(10000), "torvane-search to end");
    QCOMPARE(p.exitCode(), 0);
    const QStringList printed =
        QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(printed.size(), 2);
    // The program may end before its browsers have written their log, so the count is waited for.
    QTRY_COMPARE_WITH_TIMEOUT(m_browsers.launches().size(), 2, 10000);
    QStringList received;
    for (const QStringList& launch : m_browsers.launches())
        received << launch;
    // The two launches may be logged in either order: each is whole.
    received.sort();
    // Sorting mixes the arguments of the two launches, so the expected list is sorted the same
    // way: both flags, then both addresses.
    QStringList expected{"--flag", printed[0], "--flag", printed[1]};
    expected.sort();
    QCOMPARE(received, expected);
    QVERIFY(!QFileInfo::exists(data));
    QVERIFY(!QFileInfo::exists(m_browsers.path(QStringLiteral("owned"))));

    p.start(QStringLiteral(TORVANE_SEARCH_EXE),
            {"--open", "--browser", "/nonexistent/browser", "x"});
    QVERIFY2(p.waitForFinished(10000), "torvane-search to end");
    // 1 and not 2: the command was understood, but opening failed.
    QCOMPARE(p.exitCode(), 1);
    // The platform may warn before it.
    const QByteArray error = p.readAllStandardError();
    const QByteArray message = "torvane-search: Cannot start /nonexistent/browser: the program "
                               "\"/nonexistent/browser\" does not exist\n";
    // The message must be the whole output or its last line, so text before it has to end with a
    // line end.
    QVERIFY2(error == message || error.endsWith(QByteArray('\n' + message)), error.constData());
}

void TestSearchCommand::completionFromTheParsersTables_data()
{
    // Every value the parser takes, as the help, the completion and the
    // parser itself see it.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("value");
    const QStringList periods{"anytime",   "this-month", "last-month",
                              "this-year", "last-year",  "custom"};
    for (const QString& period : periods) {
        QStringList args{"--period", period, "x"};
        // This period alone is refused without its two dates.
        if (period == u"custom")
            args =
                QStringList{"--period", period, "--from", "2024-03-01", "--to", "2024-03-02", "x"};
        QTest::newRow(qPrintable(QStringLiteral("period ") + period)) << args << period;
    }
    for (const QString& size : QStringList{"day", "week", "month"}) {
        QTest::newRow(qPrintable(QStringLiteral("slice ") + size))
            << QStringList{"--period", "this-year", "--slice", size, "x"} << size;
    }
    for (const QString& source : QStringList{"live", "episodes", "feed"}) {
        QTest::newRow(qPrintable(QStringLiteral("video source ") + source))
            << QStringList{"--type", "videos", "--video-source", source, "x"} << source;
    }
    const QStringList types{"top",    "posts",  "people", "photos", "pages",
                            "places", "videos", "events", "all"};
    for (const QString& type : types) {
        QTest::newRow(qPrintable(QStringLiteral("type ") + type))
            << QStringList{"--type", type, "x"} << type;
    }
    for (const QString& format : QStringList{"urls", "csv", "json", "markdown", "html"}) {
        QTest::newRow(qPrintable(QStringLiteral("format ") + format))
            << QStringList{"--format", format, "x"} << format;
    }
}

void TestSearchCommand::completionFromTheParsersTables()
{
    QFETCH(QStringList, args);
    QFETCH(QString, value);
    // The parser itself has to take the value before the two texts are searched for it.
    QCOMPARE(run(args).exitCode, 0);
    // The value must stand between blanks, quotes or commas, so "day" is not found inside
    // "--today". The full stop is allowed after it for the end of a sentence.
    const QRegularExpression word(QStringLiteral("[\\s',]%1[\\s',.]").arg(value));
    QVERIFY(run({"--help"}).output.contains(word));
    const auto completion = run({"--bash-completion"});
    QCOMPARE(completion.exitCode, 0);
    QVERIFY2(completion.output.contains(word), qPrintable(completion.output));
}

void TestSearchCommand::completionOffersTheVisibleOptions()
{
    const QString help = run({"--help"}).output;
    const QString script = run({"--bash-completion"}).output;
    const QStringList options{
        "--second",          "--type",       "--period",   "--from",     "--to",
        "--today",           "--open",       "--help",     "--version",  "--browser",
        "--private",         "--profile",    "--format",   "--author",   "--public",
        "--group",           "--location",   "--newest",   "--city",     "--employer",
        "--school",          "--friends-of", "--verified", "--category", "--video-source",
        "--events-location", "--slice"};
    for (const QString& option : options) {
        QVERIFY2(help.contains(option), qPrintable(option));
        // Without the closing class --to would be found inside --today.
        const QRegularExpression offered(QStringLiteral("['\\s]%1['\\s]").arg(option));
        QVERIFY2(script.contains(offered), qPrintable(option));
    }
    // The option works, as the call above shows, yet neither the help nor the completion lists it.
    QVERIFY(!help.contains(QStringLiteral("--bash-completion")));
    QVERIFY(!script.contains(QStringLiteral("--bash-completion")));
    QVERIFY(script.endsWith(QStringLiteral("complete -F _torvane_search torvane-search\n")));
}

void TestSearchCommand::executable()
{
    QProcess p;
    p.start(QStringLiteral(TORVANE_SEARCH_EXE),
            {"--today", "2024-03-15", "--period", "this-month", "free", "shipping"});
    QVERIFY2(p.waitForFinished(10000), "torvane-search to end");
    QCOMPARE(p.exitCode(), 0);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    QVERIFY2(out.startsWith(kTopMarch2024Prefix), qPrintable(out));
    QVERIFY(out.endsWith(u'\n'));
    // One line end at the very end means that exactly one address was printed.
    QCOMPARE(out.count(u'\n'), 1);

    // The same QProcess can be started again once its run has finished.
    p.start(QStringLiteral(TORVANE_SEARCH_EXE), {"   "});
    QVERIFY2(p.waitForFinished(10000), "torvane-search to end");
    QCOMPARE(p.exitCode(), 2);
    QCOMPARE(p.readAllStandardOutput(), QByteArray());
    QCOMPARE(p.readAllStandardError(), QByteArray("Enter a search phrase\n"));
}

void TestSearchCommand::addressForms_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("stored"); // the form Options chose
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output"); // the start of the first line printed
    QTest::addColumn<QString>("error");  // the start of the message
    // The two built-in forms differ in the slash before the question mark, by which the rows tell
    // them apart.
    const QString classicTop = QStringLiteral("https://www.facebook.com/search/top/?q=x");
    const QString currentTop = QStringLiteral("https://www.facebook.com/search/top?q=x");
    QTest::newRow("classic by default") << QStringList{"x"} << "classic" << 0 << classicTop << "";
    QTest::newRow("the form Options chose")
        << QStringList{"x"} << "current" << 0 << currentTop << "";
    QTest::newRow("--rules over Options")
        << QStringList{"--rules", "classic", "x"} << "current" << 0 << classicTop << "";
    QTest::newRow("the user's own form") << QStringList{"--rules", "mine", "x"} << "classic" << 0
                                         << "https://m.facebook.com/search/top/?q=x"
                                         << "";
    // The @ stands for the data folder, whose path is not known until the test runs.
    QTest::newRow("a rule file by its path")
        << QStringList{"--rules", "@/address-rules/mine.json", "x"} << "classic" << 0
        << "https://m.facebook.com/search/top/?q=x"
        << "";
    QTest::newRow("a bad file of the user's")
        << QStringList{"--rules", "bad", "x"} << "classic" << 2 << ""
        << "torvane-search: bad.json: host: \"evil.com\" is not facebook.com";
    // A bad form in the settings stops the run instead of falling back to a built-in one.
    QTest::newRow("a bad file chosen in Options") << QStringList{"x"} << "bad" << 2 << ""
                                                  << "torvane-search: bad.json: host:";
    QTest::newRow("no such form") << QStringList{"--rules", "nope", "x"} << "classic" << 2 << ""
                                  << "torvane-search: there is no address form \"nope\"";
    // The filter is refused by name and not dropped from the address.
    QTest::newRow("a filter the form cannot write")
        << QStringList{"--rules", "current", "--author", "4", "x"} << "classic" << 2 << ""
        << "torvane-search: The address form \"current\" has no way to write Posts by 4";
    QTest::newRow("--list-rules") << QStringList{"--list-rules"} << "current" << 0
                                  << "  classic\tbuilt in"
                                  << "";
    QTest::newRow("--show-rules") << QStringList{"--show-rules", "current"} << "classic" << 0 << "{"
                                  << "";
    QTest::newRow("--show-rules of nothing")
        << QStringList{"--show-rules", "nope"} << "classic" << 2 << ""
        << "torvane-search: there is no address form \"nope\"";
    QTest::newRow("--check-rules")
        << QStringList{"--check-rules", "@/address-rules/mine.json"} << "classic" << 0
        << "@/address-rules/mine.json: the address form \"mine\" can be used"
        << "";
    QTest::newRow("--check-rules of a bad file")
        << QStringList{"--check-rules", "@/address-rules/bad.json"} << "classic" << 2 << ""
        << "torvane-search: bad.json: host:";
    // The address has no slash before the question mark, as the form "current" writes it, and %20
    // is read back as a space.
    QTest::newRow("--explain")
        << QStringList{"--explain", "https://www.facebook.com/search/posts?q=a%20b"} << "classic"
        << 0
        << R"({"filters":{},"period":"anytime","phrase":"a b","postType":"posts","rules":"current")"
        << "";
    // The problem goes to both places: as JSON to the output and as a message to the errors.
    QTest::newRow("--explain of another site")
        << QStringList{"--explain", "https://example.com/search/posts?q=a"} << "classic" << 2
        << R"({"problem":)"
        << "torvane-search: Not a Facebook address";
    QTest::newRow("--explain with a phrase")
        << QStringList{"--explain", "https://www.facebook.com/search/posts?q=a", "b"} << "classic"
        << 2 << ""
        << "torvane-search: --explain takes no search phrase";
    QTest::newRow("two actions") << QStringList{"--list-rules", "--show-rules", "classic"}
                                 << "classic" << 2 << ""
                                 << "torvane-search: --list-rules,";
}

void TestSearchCommand::addressForms()
{
    QFETCH(QStringList, args);
    QFETCH(QString, stored);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    QFETCH(QString, error);
    QTemporaryDir data;
    QVERIFY(data.isValid());
    QVERIFY(QDir(data.path()).mkdir(QStringLiteral("address-rules")));
    const auto write = [&data](const char* name, QByteArray bytes) {
        QFile file(data.filePath(QStringLiteral("address-rules/%1.json").arg(QLatin1String(name))));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    QByteArray mine = builtInRuleFile(QStringLiteral("classic"));
    // The raw strings match the spacing of the built-in file; a replace() that finds nothing
    // changes nothing and says nothing.
    mine.replace(R"("name": "classic")", R"("name": "mine")");
    mine.replace(R"("host": "www.facebook.com")", R"("host": "m.facebook.com")");
    write("mine", mine);
    QByteArray bad = builtInRuleFile(QStringLiteral("classic"));
    bad.replace(R"("name": "classic")", R"("name": "bad")");
    bad.replace(R"("host": "www.facebook.com")", R"("host": "evil.com")");
    write("bad", bad);
    // The folder exists by now, so the placeholder can be filled in.
    for (QString& arg : args)
        arg.replace(u'@', data.path());
    output.replace(u'@', data.path());

    OpenOptions options;
    options.addressRules = stored;
    const auto r =
        runCommand(QStringList{"torvane-search"} + args, QDate(2024, 3, 15), options, data.path());
    // startsWith() holds for an empty expectation whatever the message, so the second half demands
    // that there is none.
    QVERIFY2(r.error.startsWith(error) && r.error.isEmpty() == error.isEmpty(),
             qPrintable(r.error));
    QCOMPARE(r.exitCode, exitCode);
    if (output.isEmpty())
        QVERIFY(r.addresses.isEmpty() || exitCode != 0);
    else
        QVERIFY2(!r.addresses.isEmpty() && r.addresses[0].startsWith(output),
                 qPrintable(r.addresses.value(0)));
}

void TestSearchCommand::executableStreamsAListFileAsStandardInput()
{
#ifdef TORVANE_SANITIZED
    QSKIP("The sanitizers' own bookkeeping outweighs the program's memory");
#endif
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("phrases.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QByteArray block;
    // Written in blocks of about 1 MB, so the test neither holds the whole file nor writes line by
    // line.
    for (int i = 0; i < 1'000'000; ++i) {
        block += "a saved phrase of some length " + QByteArray::number(i) + '\n';
        if (block.size() > (1 << 20)) {
            file.write(block);
            block.clear();
        }
    }
    file.write(block);
    file.close();
    const ChildRun named = runCounted({"--phrases-from", path});
    // The path given as input becomes the child's standard input, while the program is told to
    // read "-".
    const ChildRun piped = runCounted({"--phrases-from", "-"}, path);
    QCOMPARE(named.exitCode, 0);
    QCOMPARE(piped.exitCode, 0);
    QCOMPARE(named.lines, 1'000'000);
    QCOMPARE(piped.lines, 1'000'000);
    const QString peaks = QStringLiteral("%1 kB named, %2 kB piped, of a %3 kB file")
                              .arg(named.peakKb)
                              .arg(piped.peakKb)
                              .arg(QFileInfo(path).size() / 1024);
    // The two ways of reading may differ by less than 4 MB; keeping standard input whole would
    // cost the size of the file, more than 30 MB.
    QVERIFY2(std::abs(named.peakKb - piped.peakKb) < 4 * 1024, qPrintable(peaks));
}

void TestSearchCommand::executableRefusesListLines_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("phrases"); // printed before the refusal
    QTest::addColumn<QString>("error");       // after the file's name; empty: none
    // The mark in front tells the program the encoding; the cast passes the two-byte units as raw
    // bytes.
    const auto utf16 = [](const QString& text) {
        return QByteArray(QByteArray("\xFF\xFE") +
                          QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2));
    };
    // Exactly at the limit, so that one more character tips a line over it.
    const QByteArray longest(8192, 'x');
    // Three bytes of UTF-8 each: the longest line holds three times as many bytes.
    const QByteArray longestEuros = QString(8192, QChar(0x20AC)).toUtf8();
    // The length is passed because the text holds a NUL, at which a plain C string would end: 4 +
    // 5 + 6 = 15 bytes.
    QTest::newRow("NUL inside a phrase") << QByteArray("one\ntw\0o\nthree\n", 15) << QStringList()
                                         << QStringList{"one"} << ". Line 2 holds a NUL character";
    QTest::newRow("line starting with NUL")
        << QByteArray("one\r\n\0two\nthree\n", 16) << QStringList() << QStringList{"one"}
        << ". Line 2 holds a NUL character";
    QTest::newRow("blank lines count") << QByteArray("one\n\n\r\rtwo\0\n", 12) << QStringList()
                                       << QStringList{"one"} << ". Line 5 holds a NUL character";
    QTest::newRow("NUL in UTF-16")
        << utf16(QStringLiteral("one\ntwo") + QChar() + u'\n') << QStringList()
        << QStringList{"one"} << ". Line 2 holds a NUL character";
    QTest::newRow("the longest line")
        << QByteArray(QByteArray("one\n") + longest) << QStringList()
        << QStringList{"one", QString::fromLatin1(longest)} << QString();
    // 24,576 bytes, and still allowed: the limit counts characters.
    QTest::newRow("the longest line beyond ASCII")
        << longestEuros + '\n'
        << QStringList() << QStringList{QString(8192, QChar(0x20AC))} << QString();
    QTest::newRow("the longest line in UTF-16")
        << utf16(QString::fromLatin1(longest)) << QStringList()
        << QStringList{QString::fromLatin1(longest)} << QString();
    // 8193 characters with the x; the phrase before that line is already printed, and "two" after
    // it is not.
    QTest::newRow("a line over the longest")
        << QByteArray("one\n") + longest + "x\ntwo\n"
        << QStringList() << QStringList{"one"} << ". Line 2 is longer than 8192 characters";
    QTest::newRow("a line over the longest beyond ASCII")
        << longestEuros + "x\n"
        << QStringList() << QStringList() << ". Line 1 is longer than 8192 characters";
    QTest::newRow("a line over the longest in UTF-16")
        << utf16(QStringLiteral("one\r\n") + QString::fromLatin1(longest) + u'x') << QStringList()
        << QStringList{"one"} << ". Line 2 is longer than 8192 characters";
}

void TestSearchCommand::executableRefusesListLines()
{
    QFETCH(QByteArray, list);
    QFETCH(QStringList, args);
    QFETCH(QStringList, phrases);
    QFETCH(QString, error);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("phrases.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(list);
    file.close();
    QStringList expected;
    for (const QString& phrase : phrases)
        expected << QStringLiteral("https://www.facebook.com/search/top/?q=") + phrase;

    // The same bytes through a pipe and from the named file.
    for (const QString& source : {QStringLiteral("-"), path}) {
        QProcess p;
        p.start(QStringLiteral(TORVANE_SEARCH_EXE), args + QStringList{"--phrases-from", source});
        // For a named file the bytes are on disk already and standard input is closed empty.
        if (source == u"-")
            p.write(list);
        p.closeWriteChannel();
        QVERIFY2(p.waitForFinished(10000), "torvane-search did not end within 10 s");
        const QString name = source == u"-" ? QStringLiteral("standard input") : path;
        // Both sources must give the same message apart from the name of the source.
        QCOMPARE(QString::fromUtf8(p.readAllStandardError()),
                 error.isEmpty() ? QString()
                                 : QStringLiteral("torvane-search: Cannot open file \"") + name +
                                       u'"' + error + u'\n');
        QCOMPARE(p.exitCode(), error.isEmpty() ? 0 : 2);
        // Addresses of the lines before the refused one stay printed, which shows that the list is
        // worked through line by line.
        QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts),
                 expected);
    }
}

void TestSearchCommand::executableReadsUnendingLinesInLittleMemory_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("input"); // zero, line (a 100 MB line), or unending
    QTest::addColumn<bool>("named");    // the line as a named file, not standard input
    QTest::newRow("zero bytes on standard input") << QStringList() << "zero" << false;
    QTest::newRow("a long line on standard input") << QStringList() << "line" << false;
    QTest::newRow("a long line in a file, every post type as CSV")
        << QStringList{"--type", "all", "--format", "csv"} << "line" << true;
    QTest::newRow("a long line on standard input, every post type")
        << QStringList{"--type", "all"} << "line" << false;
    // Like /dev/zero this input has no end, so the program has to stop reading by itself.
    QTest::newRow("standard input without a line end") << QStringList() << "unending" << false;
}

void TestSearchCommand::executableReadsUnendingLinesInLittleMemory()
{
    QFETCH(QStringList, args);
    QFETCH(QString, input);
    QFETCH(bool, named);
#ifdef TORVANE_SANITIZED
    QSKIP("The sanitizers' own bookkeeping outweighs the program's memory");
#endif
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Stays for the "zero" row; "line" replaces it, and "unending" does not use it.
    QString path = QStringLiteral("/dev/zero");
    if (input == u"line") {
        path = dir.filePath(QStringLiteral("line.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // No line end is written, so the 100 blocks of 1 MB are one line.
        const QByteArray block(1 << 20, 'y');
        for (int i = 0; i < 100; ++i)
            QCOMPARE(file.write(block), block.size());
    }
    // A run that held the line whole would reach the cap and fail.
    const rlim_t cap = rlim_t(1) << 30;
    ChildRun r;
    if (input == u"unending") {
        // yes | tr -d '\n' into a pipe that only the child reads.
        int pipe[2];
        QVERIFY(::pipe(pipe) == 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipe[0]);
        posix_spawn_file_actions_addclose(&actions, pipe[1]);
        // The pipeline ends by a broken pipe, so what it says about that is thrown away.
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        // argv takes char*, so the words are writable arrays and not string literals.
        char sh[] = "/bin/sh";
        char c[] = "-c";
        char command[] = "yes | tr -d '\\n'";
        char* argv[] = {sh, c, command, nullptr};
        pid_t writer = 0;
        const int spawned = posix_spawn(&writer, sh, &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipe[1]);
        // The write end is closed here by now, and the read end follows after the run. With no
        // reader left, the next write of tr fails and yes ends after it.
        if (spawned == 0)
            r = runCounted(args + QStringList{"--phrases-from", "-"}, {}, {}, cap, pipe[0]);
        ::close(pipe[0]);
        // Checked after both ends are closed, so that a failure leaves no descriptor open.
        QCOMPARE(spawned, 0);
        // With its reader gone the pipeline ends; it is killed if it does not.
        QDeadlineTimer deadline{std::chrono::seconds{10}};
        int status = 0;
        pid_t waited = 0;
        while ((waited = ::waitpid(writer, &status, WNOHANG)) == 0 && !deadline.hasExpired())
            QThread::msleep(10);
        // The kill ends the shell and the blocking wait collects it; waited stays 0, so the check
        // below still fails.
        if (waited == 0) {
            ::kill(writer, SIGKILL);
            ::waitpid(writer, &status, 0);
        }
        QVERIFY2(waited == writer, "yes | tr did not end within 10 s of its reader");
    } else {
        const QStringList list{"--phrases-from", named ? path : QStringLiteral("-")};
        // A named file goes in through the arguments, anything else as the child's standard input.
        r = runCounted(args + list, named ? QString() : path, {}, cap);
    }
    // Comes first, because a run that was killed has exit code -1 and its problem says more.
    QVERIFY2(r.problem.isEmpty(), qPrintable(r.problem));
    QCOMPARE(r.exitCode, 2);
    // CSV has its head line.
    QVERIFY2(r.lines <= 1, qPrintable(QString::number(r.lines)));
    // Half of the long line's 100 MB, so a run that kept the line whole would show here even below
    // the cap.
    QVERIFY2(r.peakKb > 0 && r.peakKb < 50 * 1024, qPrintable(QString::number(r.peakKb)));
}

void TestSearchCommand::executableRefusesALongOpenBeforeComposing()
{
#ifdef TORVANE_SANITIZED
    QSKIP("The sanitizers' own bookkeeping outweighs the program's memory");
#endif
    // Two thousand years by day, every post type: almost six million
    // addresses. With a display, so that it is the count that refuses them.
    const QByteArray display = qgetenv("DISPLAY");
    qputenv("DISPLAY", ":99");
    // 2000 years are five cycles of 146,097 days, 730,485 days in all; with eight types that makes
    // 5,843,880 addresses.
    const ChildRun r = runCounted({"--open", "--period", "custom", "--from", "0025-01-01", "--to",
                                   "2024-12-31", "--slice", "day", "--type", "all", "x"});
    qputenv("DISPLAY", display);
    QCOMPARE(r.exitCode, 2);
    // Nothing printed and little memory used show that the refusal came before the addresses were
    // made.
    QCOMPARE(r.lines, 0);
    QVERIFY2(r.peakKb < 50 * 1024, qPrintable(QString::number(r.peakKb)));
}

void TestSearchCommand::executableOpensOnlyWithADisplay()
{
    QProcess p;
    QProcessEnvironment bare = QProcessEnvironment::systemEnvironment();
    bare.remove(QStringLiteral("DISPLAY"));
    bare.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // A platform named in this variable could do without a display, so it goes too.
    bare.remove(QStringLiteral("QT_QPA_PLATFORM"));
    p.setProcessEnvironment(bare);
    // Opening would be refused above the limit anyway; without a display it
    // says so first and never aborts.
    for (const QStringList& args : {QStringList{"--open", "x"},
                                    QStringList{"--open", "--type", "all", "--period", "this-year",
                                                "--slice", "day", "--today", "2024-12-31", "x"}}) {
        p.start(QStringLiteral(TORVANE_SEARCH_EXE), args);
        QVERIFY2(p.waitForFinished(10000), "torvane-search to end");
        // An abort would give CrashExit, which the exit code alone does not tell apart.
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 2);
        QCOMPARE(p.readAllStandardOutput(), QByteArray());
        QVERIFY(p.readAllStandardError().startsWith(
            "torvane-search: --open needs a graphical session"));
    }
}

void TestSearchCommand::executableLinksNoWidgets()
{
    QProcess ldd;
    // ldd also lists what the libraries themselves need, so an indirect link would be found too.
    ldd.start(QStringLiteral("ldd"), {QStringLiteral(TORVANE_SEARCH_EXE)});
    QVERIFY2(ldd.waitForFinished(10000), "ldd to end");
    const QByteArray libraries = ldd.readAllStandardOutput();
    // Shows that ldd gave a real list; an empty one would pass the check for absent libraries.
    QVERIFY2(libraries.contains("libQt6Core"), libraries.constData());
    QVERIFY2(!libraries.contains("libQt6Widgets") && !libraries.contains("libQt6Gui"),
             libraries.constData());
}

// Makes a QCoreApplication, so these tests run without a display themselves.
QTEST_GUILESS_MAIN(TestSearchCommand)
#include "tst_searchcommand.moc"
