/*
 * Turns desktop entry files and a choice of browser into programs with argument lists, without
 * starting anything itself. scanBrowsers() walks the applications folders and builds one record
 * per usable entry; installedBrowsers() and findBrowser() both work from a new scan, so nothing is
 * cached between calls. An Exec line is first split into words, then checked for field codes in
 * quoted words, and then plan() validates the remaining codes and expands them into launches. The
 * order matters: expansion relies on the validation before it, and the quoting is lost once
 * splitExec() has reduced the words to plain strings.
 */
#include "search/browserlaunch.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>

namespace {

constexpr char16_t kHttpsHandler[] = u"x-scheme-handler/https";

// The [Desktop Entry] group of one file, its escapes undone; the first of a
// repeated key counts.
QHash<QString, QString> readEntryGroup(const QString& path)
{
    // A file that cannot be opened gives an empty table. scanBrowsers() then finds no Type in it
    // and passes over it, so no separate error is needed.
    QHash<QString, QString> keys;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return keys;
    bool inEntry = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            // Only the first group may be the entry; later groups are actions.
            if (inEntry)
                break;
            inEntry = line == u"[Desktop Entry]";
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // Lines before the entry group, lines without "=" and lines with nothing before the "="
        // are passed over rather than making the whole file unreadable.
        if (!inEntry || eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        if (keys.contains(key))
            continue;
        QString value;
        const QString raw = line.mid(eq + 1).trimmed();
        // This is the first of two unescaping passes over an Exec value; splitExecWords() does the
        // second. Inside quotes in the file, \\$ becomes \$ here and a plain $ there. A backslash
        // at the very end of the value has nothing to escape and is kept.
        for (qsizetype i = 0; i < raw.size(); ++i) {
            const QChar c = raw.at(i);
            if (c != u'\\' || i + 1 == raw.size()) {
                value += c;
                continue;
            }
            const QChar next = raw.at(++i);
            if (next == u's')
                value += u' ';
            else if (next == u'n')
                value += u'\n';
            else if (next == u't')
                value += u'\t';
            else if (next == u'r')
                value += u'\r';
            else if (next == u'\\')
                value += u'\\';
            else
                // Not a string escape: the Exec quoting rules read it later.
                value += QStringView(u"\\") + next;
        }
        keys.insert(key, value);
    }
    return keys;
}

QString localized(const QHash<QString, QString>& keys, const QString& key)
{
    // For the locale de_DE and the key Name this tries Name[de_DE], then Name[de], and at last the
    // plain Name. A key that is missing altogether gives an empty string.
    const QString locale = QLocale().name(); // "de_DE"
    for (const QString& tag : {locale, locale.section(u'_', 0, 0)}) {
        const auto found = keys.constFind(key + u'[' + tag + u']');
        if (!tag.isEmpty() && found != keys.constEnd())
            return *found;
    }
    return keys.value(key);
}

bool isTrue(const QString& value)
{
    return value.trimmed() == u"true";
}

QString absoluteOr(const QByteArray& variable, const QString& fallback)
{
    // An unset variable decodes to an empty string, which is not an absolute path, so unset, empty
    // and relative values all end in the fallback.
    const QString value = QFile::decodeName(qgetenv(variable.constData()));
    return QDir::isAbsolutePath(value) ? value : fallback;
}

// The applications folders, the user's first.
QStringList applicationFolders()
{
    QStringList dataFolders{absoluteOr("XDG_DATA_HOME", QDir::homePath() + u"/.local/share")};
    QString dirs = QFile::decodeName(qgetenv("XDG_DATA_DIRS"));
    // The defaults stand in only for an unset or empty variable. Once it holds something, its
    // relative parts are dropped one by one and nothing replaces them.
    if (dirs.isEmpty())
        dirs = QStringLiteral("/usr/local/share:/usr/share");
    for (const QString& dir : dirs.split(u':', Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(dir))
            dataFolders << dir;
    }
    // The order is kept from dataFolders, because scanBrowsers() lets the first file of an id win
    // and so an entry in the user's folder replaces the system's.
    QStringList folders;
    for (const QString& dir : std::as_const(dataFolders))
        folders << QDir::cleanPath(dir + u"/applications");
    return folders;
}

// One argument of an Exec line, and whether any of it was quoted or escaped.
struct ExecWord
{
    QString text;
    // One quoted or escaped character marks the whole word: --title="a b" becomes the text
    // --title=a b with quoted set. execLineProblem() needs this, since the text alone no longer
    // shows it.
    bool quoted = false;
};

// Splits an Exec value by the Desktop Entry rules; nothing when malformed.
std::optional<QList<ExecWord>> splitExecWords(const QString& exec)
{
    QList<ExecWord> words;
    ExecWord current;
    // Kept apart from current.text so that "" still counts as an argument, though an empty one.
    // Testing the text for emptiness would lose it.
    bool inArgument = false;
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted) {
            if (c == u'"') {
                quoted = false;
            } else if (c == u'\\') {
                // Inside quotes a backslash may stand only before a double quote, a backtick, a
                // dollar sign or another backslash; before anything else, or at the end, the line
                // is malformed. The size is tested first so that exec[i] is never read past the
                // end.
                if (++i == exec.size() || !QStringView(u"\"`$\\").contains(exec[i]))
                    return std::nullopt;
                current.text += exec[i];
            } else {
                current.text += c;
            }
        } else if (c == u' ' || c == u'\t' || c == u'\n') {
            if (inArgument)
                words << current;
            // Resets the quoted flag along with the text, so that it does not carry over to the
            // next word. Several blanks in a row add no empty words, because inArgument is already
            // false.
            current = {};
            inArgument = false;
        } else if (c == u'"') {
            quoted = true;
            current.quoted = true;
            inArgument = true;
        } else if (c == u'\\') {
            // Outside quotes a backslash keeps the next character as it is.
            if (++i == exec.size())
                return std::nullopt;
            current.text += exec[i];
            current.quoted = true;
            inArgument = true;
        } else {
            current.text += c;
            inArgument = true;
        }
    }
    if (quoted)
        return std::nullopt;
    if (inArgument)
        words << current;
    // An empty or blank line gives an empty list, not nullopt, so callers have to test for both.
    // As an example, sh -c "a \"b\"" %u gives the four words sh, -c, a "b" and %u, of which only
    // the third is marked as quoted.
    return words;
}

struct FoundBrowser
{
    DesktopBrowser browser;
    QString plainName; // Name without translation, also matched by findBrowser
};

// A program with a slash is tested as a path; a bare name is looked up in the PATH.
bool executableExists(const QString& program)
{
    if (program.contains(u'/'))
        return QFileInfo(program).isExecutable();
    return !QStandardPaths::findExecutable(program).isEmpty();
}

QList<FoundBrowser> scanBrowsers()
{
    QList<FoundBrowser> found;
    QSet<QString> seen;
    for (const QString& folder : applicationFolders()) {
        QStringList files;
        QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        // The directory iterator promises no order. Sorting makes the scan repeatable and settles
        // which file wins when two in one folder share an id: a-b.desktop and a/b.desktop both
        // give a-b.desktop, and the first is taken because "-" sorts before "/".
        std::sort(files.begin(), files.end());
        for (const QString& file : std::as_const(files)) {
            // The desktop file id: the path below applications/, '/' as '-'.
            const QString id = QDir(folder).relativeFilePath(file).replace(u'/', u'-');
            if (seen.contains(id))
                continue;
            // Even a hidden entry hides those of its id further down the path.
            seen.insert(id);
            const auto keys = readEntryGroup(file);
            if (keys.value(QStringLiteral("Type")) != u"Application" ||
                isTrue(keys.value(QStringLiteral("Hidden"))) ||
                isTrue(keys.value(QStringLiteral("NoDisplay"))))
                continue;
            const QStringList types =
                keys.value(QStringLiteral("MimeType")).split(u';', Qt::SkipEmptyParts);
            if (!types.contains(QStringView(kHttpsHandler).toString()))
                continue;
            const QString tryExec = keys.value(QStringLiteral("TryExec"));
            // TryExec names a program that must be present for the entry to count, so an entry
            // left behind by a removed browser is dropped. Without the key there is no such test.
            if (!tryExec.isEmpty() && !executableExists(tryExec))
                continue;
            const auto arguments = splitExec(keys.value(QStringLiteral("Exec")));
            if (!arguments || arguments->isEmpty())
                continue;
            FoundBrowser entry;
            entry.browser.id = id;
            entry.browser.name = localized(keys, QStringLiteral("Name"));
            entry.browser.icon = localized(keys, QStringLiteral("Icon"));
            // The line is kept unsplit, because planEntryLaunches() must still see its quotes when
            // it checks it.
            entry.browser.exec = keys.value(QStringLiteral("Exec"));
            // The family comes from the first word alone, so a line such as env A=1 firefox %u is
            // Unknown and gets no profile or private flags.
            entry.browser.family = familyOfProgram(arguments->constFirst());
            entry.browser.path = file;
            entry.browser.terminal = isTrue(keys.value(QStringLiteral("Terminal")));
            // An entry whose line can be split but not used stays in the list with the reason, so
            // that a caller can show why instead of the browser merely being absent.
            entry.browser.problem = execLineProblem(entry.browser.exec);
            entry.plainName = keys.value(QStringLiteral("Name"));
            found << entry;
        }
    }
    return found;
}

struct EntryFields
{
    QString name;
    QString icon;
    QString path;
};

enum class AddressCode
{
    // plan() appends the addresses after the line's own arguments in this case.
    None,
    One, // %u, %f: one launch per address
    Many // %U, %F: all addresses in one launch
};

// These codes do not make a line malformed. addressCodeOf() lets them pass, and expandArgument()
// has no case for them, so they vanish from the argument.
bool isDeprecatedCode(QChar c)
{
    return QStringView(u"dDnNvm").contains(c);
}

// Which address code the arguments after the program use; nothing when one
// holds an unknown code, a lone %, or a list code inside a longer argument.
std::optional<AddressCode> addressCodeOf(const QStringList& arguments)
{
    bool one = false;
    bool many = false;
    // Starts after the program, which is taken as written and whose percent signs are not codes.
    for (qsizetype a = 1; a < arguments.size(); ++a) {
        const QString& arg = arguments[a];
        for (qsizetype i = 0; i < arg.size(); ++i) {
            if (arg[i] != u'%')
                continue;
            // Stepping onto the code character also consumes it, so %%u is read as a literal
            // percent sign followed by the letter u, not as %u.
            if (++i == arg.size())
                return std::nullopt;
            const QChar code = arg[i];
            if (code == u'u' || code == u'f') {
                one = true;
            } else if (code == u'U' || code == u'F') {
                // A list code expands to several arguments, which only works when it is the whole
                // argument: %U passes, --url=%U does not. The single code may stand inside a
                // longer one, as in --url=%u.
                if (arg.size() != 2)
                    return std::nullopt;
                many = true;
            } else if (!QStringView(u"%ick").contains(code) && !isDeprecatedCode(code)) {
                return std::nullopt;
            }
        }
    }
    // One launch per address and one launch for all of them exclude each other, so a line with
    // both kinds is malformed. Repeating codes of the same kind is accepted.
    if (one && many)
        return std::nullopt;
    return many ? AddressCode::Many : one ? AddressCode::One : AddressCode::None;
}

// One argument with its codes replaced, in a single pass so that nothing
// substituted (an address holding "%u") is read again.
QStringList expandArgument(const QString& arg, const EntryFields& entry,
                           const QStringList& addresses)
{
    // Each address becomes an argument of its own, so blanks in one cannot split it.
    if (arg == u"%U" || arg == u"%F")
        return addresses;
    if (arg == u"%i")
        return entry.icon.isEmpty() ? QStringList()
                                    : QStringList{QStringLiteral("--icon"), entry.icon};
    QString out;
    for (qsizetype i = 0; i < arg.size(); ++i) {
        if (arg[i] != u'%') {
            out += arg[i];
            continue;
        }
        // Reads the next character without a bounds check. This relies on plan() having called
        // addressCodeOf() first, which refuses an argument that ends in a lone percent sign.
        const QChar code = arg[++i];
        if (code == u'%')
            out += u'%';
        else if (code == u'u' || code == u'f')
            out += addresses.value(0);
        else if (code == u'c')
            out += entry.name;
        else if (code == u'k')
            out += entry.path;
    }
    // An argument made only of codes that gave nothing is no argument.
    if (out.isEmpty() && !arg.isEmpty())
        return {};
    // An argument that was empty from the start, written as "", comes through here and is kept as
    // an empty argument.
    return {out};
}

// Firefox takes the profile as two arguments, -P and the name, while the Chromium kind takes a
// single joined one. With the profile work and a private window, firefox %u becomes firefox -P
// work --private-window ADDRESS. For an Unknown family both wishes are dropped without an error;
// familyHasFlags() lets a caller find that out beforehand.
QStringList familyFlags(BrowserFamily family, bool privateWindow, const QString& profile)
{
    QStringList flags;
    switch (family) {
    case BrowserFamily::Firefox:
        if (!profile.isEmpty())
            flags << QStringLiteral("-P") << profile;
        if (privateWindow)
            flags << QStringLiteral("--private-window");
        break;
    case BrowserFamily::Chromium:
    case BrowserFamily::Edge:
        if (!profile.isEmpty())
            flags << QStringLiteral("--profile-directory=") + profile;
        if (privateWindow)
            flags << (family == BrowserFamily::Edge ? QStringLiteral("--inprivate")
                                                    : QStringLiteral("--incognito"));
        break;
    case BrowserFamily::Unknown:
        break;
    }
    return flags;
}

std::optional<QList<Launch>> plan(const QStringList& arguments, const EntryFields& entry,
                                  BrowserFamily family, bool privateWindow, const QString& profile,
                                  const QStringList& addresses)
{
    // An empty first argument, as from a line that begins with "", names no program to start.
    if (arguments.isEmpty() || arguments.constFirst().isEmpty())
        return std::nullopt;
    const auto code = addressCodeOf(arguments);
    if (!code)
        return std::nullopt;

    // Builds one launch: the family's flags, then the line's own arguments expanded, then the
    // addresses if no code placed them. So firefox --new-window with the addresses A and B gives
    // firefox --new-window A B.
    const auto launchOf = [&](const QStringList& launchAddresses) {
        Launch launch{arguments.constFirst(), familyFlags(family, privateWindow, profile)};
        for (qsizetype a = 1; a < arguments.size(); ++a)
            launch.arguments << expandArgument(arguments[a], entry, launchAddresses);
        if (*code == AddressCode::None)
            launch.arguments << launchAddresses;
        return launch;
    };

    QList<Launch> launches;
    // Comes after the checks above, so a malformed line gives nullopt even without addresses,
    // while a good line gives an empty list. Callers can tell the two apart.
    if (addresses.isEmpty())
        return launches;
    // With the addresses A and B, app %u gives two launches, app A and app B, in that order; app
    // %U gives the single launch app A B.
    if (*code == AddressCode::One) {
        for (const QString& address : addresses)
            launches << launchOf({address});
    } else {
        launches << launchOf(addresses);
    }
    return launches;
}

} // namespace

QList<DesktopBrowser> installedBrowsers()
{
    QList<DesktopBrowser> browsers;
    for (const FoundBrowser& found : scanBrowsers()) {
        // Started without the terminal it asks for, it would get no window.
        if (!found.browser.terminal)
            browsers << found.browser;
    }
    std::stable_sort(
        browsers.begin(), browsers.end(), [](const DesktopBrowser& a, const DesktopBrowser& b) {
            // Names are compared in the user's locale without regard to case. Equal names fall
            // back to the id, which the scan keeps unique, so the order does not change between
            // calls.
            const int byName = QString::localeAwareCompare(a.name.toLower(), b.name.toLower());
            return byName != 0 ? byName < 0 : a.id < b.id;
        });
    return browsers;
}

std::optional<DesktopBrowser> findBrowser(const QString& name)
{
    const QString wanted = name.trimmed();
    // Without this, an empty wish would match the first entry that has no Name.
    if (wanted.isEmpty())
        return std::nullopt;
    const auto same = [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) == 0;
    };
    const QList<FoundBrowser> found = scanBrowsers();
    // An id outranks a name, which another entry might share.
    for (const FoundBrowser& entry : found) {
        // Both firefox and firefox.desktop find the entry with the id firefox.desktop.
        if (same(entry.browser.id, wanted) ||
            same(entry.browser.id, wanted + QStringLiteral(".desktop")))
            return entry.browser;
    }
    for (const FoundBrowser& entry : found) {
        // Matching the untranslated name as well keeps a stored or typed name working under
        // another language. Where entries share a name, the first in scan order wins, so the
        // user's folder comes before the system's.
        if (same(entry.browser.name, wanted) || same(entry.plainName, wanted))
            return entry.browser;
    }
    return std::nullopt;
}

std::optional<QStringList> splitExec(const QString& exec)
{
    // The quoted flags are dropped here. A caller that goes on to plan launches from the result
    // has to run execLineProblem() on the original string as well.
    const auto words = splitExecWords(exec);
    if (!words)
        return std::nullopt;
    QStringList arguments;
    for (const ExecWord& word : *words)
        arguments << word.text;
    return arguments;
}

QString execLineProblem(const QString& exec)
{
    const auto words = splitExecWords(exec);
    if (!words || words->isEmpty() || words->constFirst().text.isEmpty())
        return QStringLiteral("the command line is empty or cannot be read");
    // The program is left out because its codes are never expanded. Unquoted words are passed over
    // too: addressCodeOf() judges their codes later.
    for (qsizetype a = 1; a < words->size(); ++a) {
        const ExecWord& word = words->at(a);
        if (!word.quoted)
            continue;
        // Stops one short of the end, since a code needs two characters; a lone percent sign at
        // the end is left for addressCodeOf() to refuse.
        for (qsizetype i = 0; i + 1 < word.text.size(); ++i) {
            if (word.text[i] != u'%')
                continue;
            // A doubled percent sign is plain text, so "100%%" passes. Any other pair is refused,
            // %c and %k included, even when the code is all that the quotes hold.
            if (word.text[++i] == u'%')
                continue;
            // In %%1 the first percent sign stays and %1 is replaced by the code letter, so for u
            // the message begins with %u.
            return QStringLiteral(
                       R"(%%1 stands inside a quoted argument, where an address would become )"
                       R"(part of that argument's text and a shell would run what a phrase )"
                       R"(holds. Give the address an argument of its own, as in )"
                       R"(sh -c "exec firefox \"\$1\"" sh %u)")
                .arg(word.text[i]);
        }
    }
    return {};
}

bool familyHasFlags(BrowserFamily family)
{
    return family != BrowserFamily::Unknown;
}

BrowserFamily familyOfProgram(const QString& program)
{
    // Only the file name counts, in lower case and by its beginning: /usr/bin/firefox-esr is
    // Firefox and google-chrome-stable is Chromium.
    const QString name = QFileInfo(program).fileName().toLower();
    if (name.startsWith(u"firefox"))
        return BrowserFamily::Firefox;
    if (name.startsWith(u"chromium") || name.startsWith(u"google-chrome") ||
        name.startsWith(u"brave"))
        return BrowserFamily::Chromium;
    if (name.startsWith(u"microsoft-edge"))
        return BrowserFamily::Edge;
    return BrowserFamily::Unknown;
}

std::optional<QList<Launch>> planLaunches(const QStringList& execArguments, BrowserFamily family,
                                          bool privateWindow, const QString& profile,
                                          const QStringList& addresses)
{
    // The arguments arrive already split, so quoting can no longer be checked here; launchesFor()
    // calls execLineProblem() on the command before it gets this far.
    return plan(execArguments, {}, family, privateWindow, profile, addresses);
}

std::optional<QList<Launch>> planEntryLaunches(const DesktopBrowser& entry, bool privateWindow,
                                               const QString& profile, const QStringList& addresses)
{
    // Checked again here, because callers may pass an entry whose problem field they have not
    // looked at.
    if (!execLineProblem(entry.exec).isEmpty())
        return std::nullopt;
    const auto arguments = splitExec(entry.exec);
    if (!arguments)
        return std::nullopt;
    return plan(*arguments, {entry.name, entry.icon, entry.path}, entry.family, privateWindow,
                profile, addresses);
}

std::optional<QList<Launch>> launchesFor(const OpenOptions& options, const QStringList& addresses,
                                         QString* problem)
{
    // Lets each failing branch store its reason and return in one statement, and copes with a
    // caller that passed no problem pointer.
    const auto fail = [problem](const QString& why) -> std::optional<QList<Launch>> {
        if (problem)
            *problem = why;
        return std::nullopt;
    };
    switch (options.browser) {
    // Ends in nullopt with problem left untouched, so a caller has to tell the default browser
    // from a failure by options.browser or by the missing reason.
    case OpenOptions::Browser::Default:
        break;
    case OpenOptions::Browser::Installed: {
        // The entry is looked up again on each call, so one that was removed after it was chosen
        // is reported instead of started.
        const auto entry = findBrowser(options.desktopId);
        if (!entry)
            return fail(QStringLiteral("it is no longer installed"));
        if (entry->terminal)
            return fail(QStringLiteral("its desktop entry asks for a terminal (Terminal=true), "
                                       "and a browser is started without one"));
        if (const QString why = execLineProblem(entry->exec); !why.isEmpty())
            return fail(QStringLiteral("its desktop entry's command line cannot be used: ") + why);
        const auto launches =
            planEntryLaunches(*entry, options.privateWindow, options.profile, addresses);
        // The quoting has passed by now, so what fails here is the set of codes: an unknown one
        // such as %x, a lone percent sign, a list code inside a longer argument, or both address
        // kinds in one line.
        if (!launches)
            return fail(QStringLiteral("its desktop entry's command line cannot be read"));
        return launches;
    }
    case OpenOptions::Browser::Command: {
        const auto arguments = splitExec(options.command);
        if (!arguments || arguments->isEmpty())
            return fail(QStringLiteral("the command line is empty or cannot be read"));
        if (const QString why = execLineProblem(options.command); !why.isEmpty())
            return fail(QStringLiteral("the command line cannot be used: ") + why);
        const auto launches = planLaunches(*arguments, familyOfProgram(arguments->constFirst()),
                                           options.privateWindow, options.profile, addresses);
        if (!launches)
            return fail(QStringLiteral("the command line cannot be read"));
        return launches;
    }
    }
    return std::nullopt;
}

QString browserDisplayName(const OpenOptions& options)
{
    switch (options.browser) {
    case OpenOptions::Browser::Default:
        break;
    case OpenOptions::Browser::Installed: {
        const auto entry = findBrowser(options.desktopId);
        // Falls back to the stored id when the entry is gone or has no name, so that a message
        // still names something.
        return entry && !entry->name.isEmpty() ? entry->name : options.desktopId;
    }
    case OpenOptions::Browser::Command: {
        const auto arguments = splitExec(options.command);
        // The program is shown as it was typed, path included: /usr/bin/firefox %u gives
        // /usr/bin/firefox. A command that cannot be split is shown whole.
        return arguments && !arguments->isEmpty() ? arguments->constFirst()
                                                  : options.command.trimmed();
    }
    }
    return QStringLiteral("the default browser");
}
