/*
 * Checks how a browser command line becomes program launches: an Exec string is split into words,
 * field codes such as %u and %U are replaced by addresses, and flags for a private window or a
 * profile are put in by browser family. The table-driven tests feed rows mostly to the splitting
 * and planning functions, while others write desktop entries through BrowserFixture and look them
 * up again. A refusal comes back as a result that tests false, and launchesFor adds a problem text
 * when there is something to report. Launches are mostly compared whole, which pins the order of
 * arguments as well as their content.
 */
#include "browserfixture.h"
#include "search/browserlaunch.h"

#include <QTest>

// QtTest stores table cells by metatype, and familyFlags has a column of this type.
Q_DECLARE_METATYPE(BrowserFamily)

namespace {

// Order matters here: the expected launches list the addresses in this order, and tests take
// slices of it, so mid(1, 2) means the second and third address.
const QStringList kThree{QStringLiteral("https://a.example/1"),
                         QStringLiteral("https://b.example/2"),
                         QStringLiteral("https://c.example/3")};

// Gives expected values a definite type, so that QList{launch(...)} can deduce its element type. A
// bare braced pair would leave nothing to deduce from.
Launch launch(const QString& program, const QStringList& arguments)
{
    return Launch{program, arguments};
}

} // namespace

// QtTest runs the private slots as tests, and a slot ending in _data fills the table for the slot
// of the same name without that ending. Some slots share their name with the free function they
// test, so calls inside the class need a leading :: to reach the free function.
class TestBrowserLaunch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void splitExec_data();
    void splitExec();
    void addressCodes_data();
    void addressCodes();
    void malformedLines_data();
    void malformedLines();
    void familyFlags_data();
    void familyFlags();
    void entryFieldCodes();
    void installedBrowsers();
    void findBrowserByIdOrName_data();
    void findBrowserByIdOrName();
    void launchesForOptions();
    void fieldCodeInsideQuotes_data();
    void fieldCodeInsideQuotes();
    void terminalEntryLeftOut();
};

void TestBrowserLaunch::splitExec_data()
{
    QTest::addColumn<QString>("exec");
    QTest::addColumn<QStringList>("expected");
    // Two spaces and a tab both count as one gap, so no empty words appear between the arguments.
    // The field code stays as it is, since splitting does not expand it.
    QTest::newRow("plain words") << "firefox  --new-window\t%u"
                                 << QStringList{"firefox", "--new-window", "%u"};
    // The quotes group words and then vanish, and \" inside them yields a plain quote, so "a
    // \"q\"" arrives as the single argument a "q".
    QTest::newRow("quoted path with spaces")
        << R"("/path with space/fake" --flag "a \"q\"" %U)"
        << QStringList{"/path with space/fake", "--flag", R"(a "q")", "%U"};
    QTest::newRow("every escape inside quotes")
        << R"(run "\" \` \$ \\")" << QStringList{"run", R"(" ` $ \)"};
    // An empty pair of quotes is still an argument. Dropping it would move x from second to first
    // place after the program.
    QTest::newRow("empty quoted argument kept") << R"(run "" x)" << QStringList{"run", "", "x"};
    // Quotes may open and close in the middle of a word: --dir=, the quoted /a b and /c join into
    // one argument, --dir=/a b/c.
    QTest::newRow("quotes joined to a word")
        << R"(run --dir="/a b"/c)" << QStringList{"run", "--dir=/a b/c"};
    // No shell takes part, so these characters have no special meaning and are divided at blanks
    // only.
    QTest::newRow("shell syntax is plain text")
        << R"(run ; $(id) `id` | > *)" << QStringList{"run", ";", "$(id)", "`id`", "|", ">", "*"};
    QTest::newRow("single quotes are plain text") << "run 'a b'" << QStringList{"run", "'a", "b'"};
    // A blank line splits successfully into an empty list. Refusing a line without a program is
    // left to the planning step, as malformedLines shows.
    QTest::newRow("nothing") << "   " << QStringList{};
}

void TestBrowserLaunch::splitExec()
{
    QFETCH(QString, exec);
    QFETCH(QStringList, expected);
    // The :: is needed because this slot hides the free function of the same name.
    const auto split = ::splitExec(exec);
    QVERIFY(split);
    QCOMPARE(*split, expected);
}

void TestBrowserLaunch::addressCodes_data()
{
    QTest::addColumn<QStringList>("exec");
    QTest::addColumn<QStringList>("addresses");
    QTest::addColumn<QList<Launch>>("expected");
    // Short names for the three addresses keep the expected argument lists readable.
    const QString a = kThree[0], b = kThree[1], c = kThree[2];
    // %U is replaced in place by one argument per address, so the arguments before and after it
    // keep their positions.
    QTest::newRow("%U: one launch, every address in order")
        << QStringList{"fake", "--new-window", "%U", "--last"} << kThree
        << QList{launch("fake", {"--new-window", a, b, c, "--last"})};
    QTest::newRow("%F as %U") << QStringList{"fake", "%F"} << kThree
                              << QList{launch("fake", {a, b, c})};
    // %u takes a single address, so three addresses make three launches, and the fixed argument
    // --end is repeated in each.
    QTest::newRow("%u: one launch per address in order")
        << QStringList{"fake", "%u", "--end"} << kThree
        << QList{launch("fake", {a, "--end"}), launch("fake", {b, "--end"}),
                 launch("fake", {c, "--end"})};
    QTest::newRow("%f: one launch per address in order")
        << QStringList{"fake", "--new-tab", "%f"} << kThree
        << QList{launch("fake", {"--new-tab", a}), launch("fake", {"--new-tab", b}),
                 launch("fake", {"--new-tab", c})};
    // A single-address code may be part of a longer argument. With the slice holding b and c,
    // --file=%f gives --file=b in the first launch and --file=c in the second.
    QTest::newRow("%f inside an argument")
        << QStringList{"fake", "--file=%f"} << kThree.mid(1, 2)
        << QList{launch("fake", {"--file=" + b}), launch("fake", {"--file=" + c})};
    QTest::newRow("%f with one address")
        << QStringList{"fake", "%f"} << kThree.mid(2, 1) << QList{launch("fake", {c})};
    QTest::newRow("%u inside an argument")
        << QStringList{"fake", "--url=%u"} << kThree.mid(0, 2)
        << QList{launch("fake", {"--url=" + a}), launch("fake", {"--url=" + b})};
    // A line without an address code still has to open the addresses, so they go after its last
    // argument, in one launch.
    QTest::newRow("no code: all appended to one launch")
        << QStringList{"fake", "--flag"} << kThree << QList{launch("fake", {"--flag", a, b, c})};
    // Codes are expanded in one pass over the command line only. The %U, %u%% and %25i inside the
    // addresses must come out unchanged, while 100%% from the line becomes 100%.
    QTest::newRow("%% is a percent sign, addresses are not read again")
        << QStringList{"fake", "100%%", "%U"}
        << QStringList{"https://x.example/%U%u%%", "https://y.example/?q=%25i"}
        << QList{launch("fake", {"100%", "https://x.example/%U%u%%", "https://y.example/?q=%25i"})};
    // An argument that consists only of such a code disappears instead of becoming an empty
    // string. In x%cy just the code is removed, leaving xy. The values for %i, %c and %k come from
    // a desktop entry, which planLaunches is not given; entryFieldCodes covers them.
    QTest::newRow("deprecated and entry codes give nothing here")
        << QStringList{"fake", "%d", "%D", "%n", "%N", "%v", "%m", "%i", "%c", "%k", "x%cy", "%U"}
        << kThree.mid(0, 1) << QList{launch("fake", {"xy", a})};
    // The first word is the program and is not expanded, so a %u in its path survives and does not
    // count as the place for the address.
    QTest::newRow("program taken as written")
        << QStringList{"/opt/%u/fake", "%U"} << kThree.mid(0, 1)
        << QList{launch("/opt/%u/fake", {a})};
    // Having nothing to open is not an error: the result holds a value, and that value is an empty
    // list.
    QTest::newRow("no addresses, no launch")
        << QStringList{"fake", "%u"} << QStringList{} << QList<Launch>{};
}

void TestBrowserLaunch::addressCodes()
{
    QFETCH(QStringList, exec);
    QFETCH(QStringList, addresses);
    QFETCH(QList<Launch>, expected);
    // The private window and the profile are requested on purpose. With an unknown family neither
    // may leave a trace, so a stray flag would break the comparison in these rows.
    const auto launches = planLaunches(exec, BrowserFamily::Unknown, true, "ignored", addresses);
    QVERIFY(launches);
    QCOMPARE(*launches, expected);
}

// Each line here must be refused, but the step that refuses it differs: an open quote is a matter
// of splitting, while both %u and %U is a matter of planning.
void TestBrowserLaunch::malformedLines_data()
{
    QTest::addColumn<QString>("exec");
    QTest::newRow("unknown code") << "fake %x %U";
    QTest::newRow("lone percent at the end") << "fake 100%";
    // %U can stand for several arguments, so it has to be an argument of its own, unlike %u in
    // --url=%u.
    QTest::newRow("%U inside an argument") << "fake --urls=%U";
    QTest::newRow("both %u and %U") << "fake %u %U";
    QTest::newRow("empty program") << R"("" %U)";
    QTest::newRow("no program") << "";
    QTest::newRow("open quote") << R"("/opt/fake %U)";
    QTest::newRow("unknown escape inside quotes") << R"(fake "a\qb")";
    QTest::newRow("backslash at the end") << R"(fake \)";
}

void TestBrowserLaunch::malformedLines()
{
    QFETCH(QString, exec);
    const auto split = ::splitExec(exec);
    // Either step may refuse. The || stops at a failed split, so *split is read only when it holds
    // a value.
    QVERIFY(!split || !planLaunches(*split, BrowserFamily::Firefox, false, {}, kThree));
    OpenOptions options;
    options.browser = OpenOptions::Browser::Command;
    options.command = exec;
    QString problem;
    // The same line given as a user's command must also be refused, this time with a reason that
    // can be shown.
    QVERIFY(!launchesFor(options, kThree, &problem));
    QVERIFY(!problem.isEmpty());
}

void TestBrowserLaunch::familyFlags_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("privateWindow");
    QTest::addColumn<QString>("profile");
    QTest::addColumn<BrowserFamily>("family");
    QTest::addColumn<QStringList>("flags");
    using F = BrowserFamily;
    QTest::newRow("firefox private")
        << "firefox" << true << "" << F::Firefox << QStringList{"--private-window"};
    // Firefox takes the profile as two arguments, -P and the name, while the Chromium rows below
    // join it into one. The family has to be recognised from the file name despite the folder and
    // the -esr suffix.
    QTest::newRow("firefox-esr profile")
        << "/usr/bin/firefox-esr" << false << "work" << F::Firefox << QStringList{"-P", "work"};
    // When both are asked for, the profile comes before the private window flag. The blank in the
    // profile name needs no quoting, because arguments are passed on as a list.
    QTest::newRow("firefox both") << "firefox" << true << "my profile" << F::Firefox
                                  << QStringList{"-P", "my profile", "--private-window"};
    QTest::newRow("chromium private")
        << "chromium" << true << "" << F::Chromium << QStringList{"--incognito"};
    QTest::newRow("chromium-browser both")
        << "/usr/bin/chromium-browser" << true << "Profile 1" << F::Chromium
        << QStringList{"--profile-directory=Profile 1", "--incognito"};
    QTest::newRow("google-chrome-stable both")
        << "/usr/bin/google-chrome-stable" << true << "Default" << F::Chromium
        << QStringList{"--profile-directory=Default", "--incognito"};
    QTest::newRow("brave-browser private")
        << "brave-browser" << true << "" << F::Chromium << QStringList{"--incognito"};
    // Edge is a family of its own because its private flag differs from Chromium's, although the
    // profile flag is the same.
    QTest::newRow("microsoft-edge private")
        << "microsoft-edge-stable" << true << "" << F::Edge << QStringList{"--inprivate"};
    QTest::newRow("microsoft-edge profile") << "microsoft-edge" << false << "Profile 2" << F::Edge
                                            << QStringList{"--profile-directory=Profile 2"};
    // A known family adds nothing unless a private window or a profile is requested.
    QTest::newRow("family asked for, no flag set")
        << "firefox" << false << "" << F::Firefox << QStringList{};
    QTest::newRow("unknown family gets no flags")
        << "/usr/bin/epiphany" << true << "work" << F::Unknown << QStringList{};
    // Only the last part of the path decides: /opt/firefox/run is judged as run, which is unknown.
    QTest::newRow("a folder named like a browser does not count")
        << "/opt/firefox/run" << true << "" << F::Unknown << QStringList{};
}

void TestBrowserLaunch::familyFlags()
{
    QFETCH(QString, program);
    QFETCH(bool, privateWindow);
    QFETCH(QString, profile);
    QFETCH(BrowserFamily, family);
    QFETCH(QStringList, flags);
    QCOMPARE(familyOfProgram(program), family);
    QCOMPARE(familyHasFlags(family), family != BrowserFamily::Unknown);
    // Two addresses with %u give two launches, which lets the comparison below check that the
    // flags are repeated in the second one.
    const auto launches = planLaunches({program, "--new-tab", "%u"}, family, privateWindow, profile,
                                       kThree.mid(0, 2));
    QVERIFY(launches);
    // The flags come right after the program, in every launch.
    QCOMPARE(*launches, (QList{launch(program, flags + QStringList{"--new-tab", kThree[0]}),
                               launch(program, flags + QStringList{"--new-tab", kThree[1]})}));
}

void TestBrowserLaunch::entryFieldCodes()
{
    DesktopBrowser entry;
    entry.name = QStringLiteral("My Browser");
    entry.icon = QStringLiteral("my-browser");
    entry.path = QStringLiteral("/usr/share/applications/my.desktop");
    // %i becomes two arguments, --icon and the icon name. %c is replaced inside its argument by
    // the entry's name, and the blank in My Browser does not split it. %k gives the path of the
    // entry file.
    entry.exec = QStringLiteral(R"(my-browser %i --class=%c "--from" %k %U)");
    const auto launches = planEntryLaunches(entry, false, {}, kThree.mid(0, 1));
    QVERIFY(launches);
    QCOMPARE(*launches,
             QList{launch("my-browser", {"--icon", "my-browser", "--class=My Browser", "--from",
                                         "/usr/share/applications/my.desktop", kThree[0]})});

    // Without an icon, %i must vanish completely. A leftover --icon would take the next argument
    // as its value, so --class has to come first now.
    entry.icon.clear();
    QCOMPARE(
        planEntryLaunches(entry, false, {}, kThree.mid(0, 1))->constFirst().arguments.mid(0, 1),
        QStringList{"--class=My Browser"});
}

void TestBrowserLaunch::installedBrowsers()
{
    BrowserFixture f;
    QVERIFY(f.isValid());
    using BF = BrowserFixture;
    BF::writeEntry(f.home(), "firefox.desktop", BF::browserEntry("Firefox", "firefox %u"));
    // The same id exists in the user's folder, and that entry wins, so Old Firefox must not appear
    // in the list.
    BF::writeEntry(f.system1(), "firefox.desktop", BF::browserEntry("Old Firefox", "old %u"));
    // A file in a subfolder gets an id with the folder joined by a dash: vendor/chromium.desktop
    // becomes vendor-chromium.desktop.
    BF::writeEntry(f.system1(), "vendor/chromium.desktop",
                   BF::browserEntry("Chromium", "/usr/bin/chromium %U", "Icon=chromium\n"));
    // The \s in the name stands for a blank in desktop entry files, so the name is read as Quoted
    // Browser.
    BF::writeEntry(
        f.system2(), "quoted.desktop",
        BF::browserEntry(R"(Quoted\sBrowser)", R"("/path with space/fake" --flag "a \"q\"" %U)"));
    // Skipped: hidden, not for display, no https, https only in an action, a
    // program that is not there, not an application.
    BF::writeEntry(f.home(), "hidden.desktop", BF::browserEntry("Hidden", "h %u", "Hidden=true\n"));
    BF::writeEntry(f.system1(), "nodisplay.desktop",
                   BF::browserEntry("No Display", "n %u", "NoDisplay=true\n"));
    BF::writeEntry(f.system1(), "editor.desktop",
                   "[Desktop Entry]\nType=Application\nName=Editor\nExec=ed %F\n"
                   "MimeType=text/plain;\n");
    BF::writeEntry(f.system1(), "action.desktop",
                   "[Desktop Entry]\nType=Application\nName=Action\nExec=act %u\n"
                   "[Desktop Action web]\nMimeType=x-scheme-handler/https;\n");
    BF::writeEntry(f.system1(), "tryexec.desktop",
                   BF::browserEntry("Gone", "gone %u", "TryExec=/nonexistent/gone\n"));
    BF::writeEntry(f.system1(), "link.desktop",
                   "[Desktop Entry]\nType=Link\nName=Link\nURL=https://x.example\n"
                   "MimeType=x-scheme-handler/https;\n");
    // A hidden entry of the user's hides the system's entry of that id.
    BF::writeEntry(f.home(), "masked.desktop", BF::browserEntry("Masked", "m %u", "Hidden=true\n"));
    BF::writeEntry(f.system2(), "masked.desktop", BF::browserEntry("Masked", "m %u"));

    const QList<DesktopBrowser> found = ::installedBrowsers();
    QStringList ids, names;
    for (const DesktopBrowser& b : found) {
        ids << b.id;
        names << b.name;
    }
    // The list is ordered by name, not by id or folder. By id, firefox.desktop would come before
    // vendor-chromium.desktop.
    QCOMPARE(names, (QStringList{"Chromium", "Firefox", "Quoted Browser"}));
    QCOMPARE(ids, (QStringList{"vendor-chromium.desktop", "firefox.desktop", "quoted.desktop"}));
    QCOMPARE(found[0].icon, QStringLiteral("chromium"));
    QCOMPARE(found[0].family, BrowserFamily::Chromium);
    QCOMPARE(found[1].family, BrowserFamily::Firefox);
    QCOMPARE(found[1].path, f.home() + "/applications/firefox.desktop");

    // A private window and a profile are requested, but the program is called fake and belongs to
    // no known family, so the expected launch has no added flags.
    const auto launches = planEntryLaunches(found[2], true, "p", kThree);
    QVERIFY(launches);
    QCOMPARE(*launches, QList{launch("/path with space/fake",
                                     {"--flag", R"(a "q")", kThree[0], kThree[1], kThree[2]})});
}

// An empty expected id means that nothing may be found.
void TestBrowserLaunch::findBrowserByIdOrName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("id");
    QTest::newRow("id without .desktop") << "firefox"
                                         << "firefox.desktop";
    QTest::newRow("id with .desktop") << "firefox.desktop"
                                      << "firefox.desktop";
    QTest::newRow("id in other case") << "FireFox"
                                      << "firefox.desktop";
    // Names match regardless of case, as ids do: the entry is written as Chromium Web Browser.
    QTest::newRow("name") << "chromium web browser"
                          << "org.chromium.desktop";
    QTest::newRow("translated name") << "Zeta Navigateur"
                                     << "zeta.desktop";
    QTest::newRow("untranslated name") << "Zeta"
                                       << "zeta.desktop";
    // The user's firefox.desktop replaces the system entry entirely, so the replaced entry's name
    // leads nowhere.
    QTest::newRow("shadowed entry's name") << "Old Firefox"
                                           << "";
    QTest::newRow("unknown") << "lynx"
                             << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestBrowserLaunch::findBrowserByIdOrName()
{
    QFETCH(QString, name);
    QFETCH(QString, id);
    BrowserFixture f;
    using BF = BrowserFixture;
    BF::writeEntry(f.home(), "firefox.desktop", BF::browserEntry("Firefox", "firefox %u"));
    BF::writeEntry(f.system1(), "firefox.desktop", BF::browserEntry("Old Firefox", "old %u"));
    BF::writeEntry(f.system2(), "org.chromium.desktop",
                   BF::browserEntry("Chromium Web Browser", "chromium %U"));
    // The French locale makes Name[fr] the translated name of the zeta entry. It has to be set
    // before the lookup, and the plain Name must still match under it.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    BF::writeEntry(f.system2(), "zeta.desktop",
                   BF::browserEntry("Zeta", "zeta %U", "Name[fr]=Zeta Navigateur\n"));
    const auto found = findBrowser(name);
    // The default locale is shared by the whole process. It is reset before the comparison because
    // a failing QCOMPARE returns at once and would leave French set for the tests that follow.
    QLocale::setDefault(QLocale::c());
    QCOMPARE(found ? found->id : QString(), id);
}

// Walks one options object through the three browser choices. Settings carry over from step to
// step, so privateWindow, set once at the start, also affects the command further down.
void TestBrowserLaunch::launchesForOptions()
{
    BrowserFixture f;
    BrowserFixture::writeEntry(f.home(), "firefox.desktop",
                               BrowserFixture::browserEntry("Firefox", "firefox %u"));
    OpenOptions options;
    options.browser = OpenOptions::Browser::Installed;
    options.desktopId = QStringLiteral("firefox.desktop");
    options.privateWindow = true;
    QCOMPARE(launchesFor(options, kThree.mid(0, 1)),
             (QList{launch("firefox", {"--private-window", kThree[0]})}));
    QCOMPARE(browserDisplayName(options), QStringLiteral("Firefox"));

    options.desktopId = QStringLiteral("gone.desktop");
    QString problem;
    QVERIFY(!launchesFor(options, kThree, &problem));
    QCOMPARE(problem, QStringLiteral("it is no longer installed"));
    // With no entry to take a name from, the display name falls back to the stored id.
    QCOMPARE(browserDisplayName(options), QStringLiteral("gone.desktop"));

    options.browser = OpenOptions::Browser::Command;
    options.command = QStringLiteral(R"("/opt/my browser/brave-browser" --x)");
    // The family is found from the file name brave-browser inside a quoted path, so --incognito
    // comes first, then the command's own --x. The command has no field code, so both addresses
    // are appended to one launch.
    QCOMPARE(launchesFor(options, kThree.mid(0, 2)),
             (QList{launch("/opt/my browser/brave-browser",
                           {"--incognito", "--x", kThree[0], kThree[1]})}));
    QCOMPARE(browserDisplayName(options), QStringLiteral("/opt/my browser/brave-browser"));

    options.browser = OpenOptions::Browser::Default;
    problem.clear();
    // The default browser gives no launches and no problem text either. The empty text is what
    // sets this case apart from a refusal, so the message from the earlier step is cleared first.
    QVERIFY(!launchesFor(options, kThree, &problem));
    QVERIFY(problem.isEmpty());
}

void TestBrowserLaunch::fieldCodeInsideQuotes_data()
{
    QTest::addColumn<QString>("exec");
    QTest::addColumn<QString>("code"); // the code named by the refusal; empty: accepted
    // The quoted part reaches sh as one script, so an address put there would be parsed as shell
    // code instead of being handed over as data.
    QTest::newRow("address inside a shell script") << R"(sh -c "exec BROWSER %u")"
                                                   << "%u";
    QTest::newRow("address in single quotes inside a script") << R"(sh -c "firefox '%u'")"
                                                              << "%u";
    // Quotes around a code are refused even when nothing else stands inside them.
    QTest::newRow("address list quoted") << R"(fake "%U")"
                                         << "%U";
    QTest::newRow("quoted around a longer argument") << R"(fake "--url=%u")"
                                                     << "%u";
    QTest::newRow("entry code quoted") << R"(fake "--class=%c" %u)"
                                       << "%c";
    // Escaped blanks also build one argument out of several words, so this is treated like the
    // quoted form, and the message is the same.
    QTest::newRow("blanks escaped instead of quoted") << R"(sh -c exec\ firefox\ %u)"
                                                      << "%u";
    // The accepted way to use a script: the word sh after it becomes $0 and the address becomes
    // $1, so the shell does not parse the address as code.
    QTest::newRow("address as an argument of its own") << R"(sh -c "exec firefox \"\$1\"" sh %u)"
                                                       << "";
    // %% stands for a plain percent sign and brings in no outside value, so it may be quoted.
    QTest::newRow("quoted percent sign") << R"(fake "100%%" %U)"
                                         << "";
    // The program is not expanded, so a %u in its quoted path is ordinary text.
    QTest::newRow("quoted program") << R"("/opt/%u/fake" %u)"
                                    << "";
    QTest::newRow("code inside an unquoted argument") << "fake --url=%u"
                                                      << "";
}

// The direct check, a user's command and a desktop entry must agree on every row, so that a line
// accepted in one place is not refused in another.
void TestBrowserLaunch::fieldCodeInsideQuotes()
{
    QFETCH(QString, exec);
    QFETCH(QString, code);
    const QString problem = execLineProblem(exec);
    OpenOptions options;
    options.browser = OpenOptions::Browser::Command;
    options.command = exec;
    QString why;
    const auto launches = launchesFor(options, kThree, &why);
    DesktopBrowser entry;
    entry.exec = exec;
    if (code.isEmpty()) {
        QCOMPARE(problem, QString());
        QVERIFY(launches);
        QVERIFY(planEntryLaunches(entry, false, {}, kThree));
        return;
    }
    // The message must begin with the offending code itself, which shows that the right one was
    // blamed in lines with two, such as "--class=%c" %u.
    QVERIFY(problem.startsWith(code + QStringLiteral(" stands inside a quoted argument")));
    // The refusal shows how to hand the address over instead.
    QVERIFY(problem.endsWith(QStringLiteral(R"(sh -c "exec firefox \"\$1\"" sh %u)")));
    QVERIFY(!launches);
    // launchesFor passes the same text on behind a fixed introduction, without rewording it.
    QCOMPARE(why, QStringLiteral("the command line cannot be used: ") + problem);
    QVERIFY(!planEntryLaunches(entry, false, {}, kThree));
}

void TestBrowserLaunch::terminalEntryLeftOut()
{
    BrowserFixture f;
    using BF = BrowserFixture;
    BF::writeEntry(f.home(), "firefox.desktop", BF::browserEntry("Firefox", "firefox %u"));
    BF::writeEntry(f.home(), "lynx.desktop",
                   BF::browserEntry("Lynx", "lynx %u", "Terminal=true\n"));
    QStringList ids;
    for (const DesktopBrowser& b : ::installedBrowsers())
        ids << b.id;
    QCOMPARE(ids, QStringList{"firefox.desktop"});

    // Chosen before, it is still found, and the launch says why it does not start.
    OpenOptions options;
    options.browser = OpenOptions::Browser::Installed;
    options.desktopId = QStringLiteral("lynx.desktop");
    QString problem;
    // The reason differs from the "no longer installed" text in launchesForOptions, which shows
    // that the entry was found and then refused.
    QVERIFY(!launchesFor(options, kThree, &problem));
    QCOMPARE(problem, QStringLiteral("its desktop entry asks for a terminal (Terminal=true), and a "
                                     "browser is started without one"));
}

// The guiless main creates a QCoreApplication, so the tests run without a display. The moc file
// has to be included below because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestBrowserLaunch)
#include "tst_browserlaunch.moc"
