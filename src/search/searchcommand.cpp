/*
 * Turns the command line of torvane-search into a SearchCommandResult, and reads phrase lists for
 * it. Parsing runs in stages: help, version and completion answer at once, then the actions that
 * are not a search return, and only then is a search request filled and checked. The helpers
 * report a problem as a message, empty when all is well, and the first one ends the parse with a
 * usage error. A list named on the command line is only noted there; its phrases are read later,
 * one line at a time, by a separate function. The limit on opened addresses is also tested
 * separately, once their number is known.
 */
#include "search/searchcommand.h"

#include "common/bashcompletion.h"
#include "common/clock.h"
#include "common/fileerror.h"
#include "common/filetext.h"
#include "common/text.h"
#include "search/browserlaunch.h"
#include "search/searchrequest.h"

#include <QCommandLineParser>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace {

// The exit code of each refusal made through failure().
constexpr int kUsageError = 2;

// Stands for every post type in --type.
constexpr char16_t kAllPostTypes[] = u"all";

// The option values the parser, the help and the completion share, each a
// table of names and what they stand for.
template <typename Value, std::size_t N>
QStringList namesOf(const std::pair<const char16_t*, Value> (&table)[N])
{
    QStringList names;
    for (const auto& entry : table)
        names << QString::fromUtf16(entry.first);
    return names;
}

// The comparison is case-sensitive, and an unknown name gives nullopt. Callers that accept
// capitals lower the text first, as --format, --slice and --video-source do; --period passes it as
// typed.
template <typename Value, std::size_t N>
std::optional<Value> valueNamed(const std::pair<const char16_t*, Value> (&table)[N],
                                QStringView name)
{
    for (const auto& [known, value] : table) {
        if (name == QStringView(known))
            return value;
    }
    return std::nullopt;
}

const std::pair<const char16_t*, PeriodChoice> kPeriods[] = {
    {u"anytime", PeriodChoice::Anytime},      {u"this-month", PeriodChoice::ThisMonth},
    {u"last-month", PeriodChoice::LastMonth}, {u"this-year", PeriodChoice::ThisYear},
    {u"last-year", PeriodChoice::LastYear},   {u"custom", PeriodChoice::Custom},
};

const std::pair<const char16_t*, PeriodSplit> kSplits[] = {
    {u"day", PeriodSplit::Days},
    {u"week", PeriodSplit::Weeks},
    {u"month", PeriodSplit::Months},
};

// Taken from postTypes(), so the help, the completion and the parser agree on the names and their
// order.
QStringList postTypeNames()
{
    QStringList names;
    for (const PostType& postType : postTypes())
        names.append(postType.value);
    return names;
}

// "a, b or c"
QString listedWithOr(QStringList words)
{
    // Works on its own copy of the list. It needs at least two words: an empty list has no last
    // word to take, and a single one would come out as " or day". The words day, week, month give
    // "day, week or month".
    const QString last = words.takeLast();
    return words.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
}

// Starts from a fresh result, so whatever the parse had filled in before the problem is dropped.
SearchCommandResult failure(const QString& message)
{
    SearchCommandResult r;
    r.exitCode = kUsageError;
    r.error = message;
    return r;
}

// The name "urls" is also the default value of --format. The two must stay equal, or a command
// without --format would be refused as having an unknown format.
const std::pair<const char16_t*, ExportFormat> kFormats[] = {
    {u"urls", ExportFormat::Addresses}, {u"csv", ExportFormat::Csv},
    {u"json", ExportFormat::Json},      {u"markdown", ExportFormat::Markdown},
    {u"html", ExportFormat::Html},
};

// The options that choose how addresses are opened and printed.
struct OutputFlags
{
    QCommandLineOption browser{
        QStringLiteral("browser"),
        QStringLiteral("With --open: an installed browser's desktop id or name (such as "
                       "firefox), default, or a command line; %u or %U mark where the "
                       "addresses go, else they are added at the end."),
        QStringLiteral("name|command")};
    QCommandLineOption privateWindow{
        QStringLiteral("private"),
        QStringLiteral("With --open: a private window (Firefox, Chromium, Chrome, Brave, Edge).")};
    QCommandLineOption profile{
        QStringLiteral("profile"),
        QStringLiteral(
            "With --open: the browser profile (Firefox, Chromium, Chrome, Brave, Edge)."),
        QStringLiteral("name")};
    QCommandLineOption format{QStringLiteral("format"),
                              QStringLiteral("What to print: urls (one address per line, the "
                                             "default), csv, json, markdown or html."),
                              QStringLiteral("format"), QStringLiteral("urls")};

    // The order here is the order in the help.
    QList<QCommandLineOption> all() const { return {browser, privateWindow, profile, format}; }
};

// Tells which family of browsers the options would start. An installed browser is looked up by its
// desktop id, a command is judged by its first word, so "firefox --new-window %u" is judged by
// "firefox". The desktop's default browser, a missing entry and an unreadable or empty command all
// give Unknown.
BrowserFamily familyOf(const OpenOptions& options)
{
    if (options.browser == OpenOptions::Browser::Installed) {
        const auto entry = findBrowser(options.desktopId);
        return entry ? entry->family : BrowserFamily::Unknown;
    }
    if (options.browser == OpenOptions::Browser::Command) {
        const auto arguments = splitExec(options.command);
        if (arguments && !arguments->isEmpty())
            return familyOfProgram(arguments->constFirst());
    }
    return BrowserFamily::Unknown;
}

// Applies the flags to result; an error message when they cannot be.
QString applyOutputFlags(const QCommandLineParser& parser, const OutputFlags& flags,
                         SearchCommandResult* result)
{
    // Without --format the parser supplies "urls", so this lookup also covers the missing option.
    const std::optional<ExportFormat> format =
        valueNamed(kFormats, parser.value(flags.format).toLower());
    if (!format)
        return QStringLiteral("torvane-search: unknown format '%1'")
            .arg(parser.value(flags.format));
    result->format = *format;

    // These three only affect opening, so without --open they are refused rather than ignored. The
    // format is left out because it concerns printing. The test relies on result->open having been
    // set before this call.
    for (const QCommandLineOption* option :
         {&flags.browser, &flags.privateWindow, &flags.profile}) {
        if (parser.isSet(*option) && !result->open)
            return QStringLiteral("torvane-search: --%1 is only used with --open")
                .arg(option->names().constFirst());
    }

    // Holds the stored options already; the flags below override single values and leave the
    // others as they were.
    OpenOptions& options = result->options;
    if (parser.isSet(flags.browser)) {
        // Tried in order: the word default, then an installed browser, then a command line. A
        // value such as "firefox" therefore means the installed entry when there is one, and
        // otherwise a command of that name.
        const QString value = parser.value(flags.browser).trimmed();
        if (value.compare(u"default", Qt::CaseInsensitive) == 0) {
            options.browser = OpenOptions::Browser::Default;
        } else if (const auto entry = findBrowser(value)) {
            options.browser = OpenOptions::Browser::Installed;
            options.desktopId = entry->id;
        } else {
            options.browser = OpenOptions::Browser::Command;
            options.command = value;
            // A trial run without addresses: it shows whether the command can be read before any
            // search is composed.
            if (!launchesFor(options, {}))
                return QStringLiteral("torvane-search: cannot read the browser command '%1'")
                    .arg(value);
        }
    }
    // The flag can only switch the private window on. When the stored options already ask for one,
    // leaving the flag out does not turn it off.
    if (parser.isSet(flags.privateWindow))
        options.privateWindow = true;
    if (parser.isSet(flags.profile))
        options.profile = parser.value(flags.profile);
    // Comes after --browser has been applied, so the family is that of the browser this command
    // will use. Values that come only from the stored options are not tested here.
    if ((parser.isSet(flags.privateWindow) || parser.isSet(flags.profile)) &&
        !familyHasFlags(familyOf(options)))
        return QStringLiteral("torvane-search: --private and --profile need Firefox, Chromium, "
                              "Chrome, Brave or Edge");
    return {};
}

// The filters that take an ID, and the field of SearchFilters each fills.
struct IdFilter
{
    const char16_t* name;
    const char16_t* description;
    QString SearchFilters::*field;
};

// FilterFlags builds one option for each entry in this order, and applyFilterFlags() pairs the two
// by index: ids[0] is --author and fills authorId. A new filter needs only a new entry here.
const IdFilter kIdFilters[] = {
    {u"author", u"Posts by this person or page (top, posts, photos).", &SearchFilters::authorId},
    {u"group", u"Posts in this group (top, posts).", &SearchFilters::groupId},
    {u"location", u"Tagged at this place (top, posts, photos, videos).",
     &SearchFilters::locationId},
    {u"city", u"People living in this city (people).", &SearchFilters::cityId},
    {u"employer", u"People working at this employer (people).", &SearchFilters::employerId},
    {u"school", u"People who studied at this school (people).", &SearchFilters::schoolId},
    {u"friends-of", u"Friends of this person (people).", &SearchFilters::friendsOfId},
    {u"category", u"Pages of this category (pages).", &SearchFilters::categoryId},
    {u"events-location", u"Events at this place (events).", &SearchFilters::eventsLocationId},
};

// Like IdFilter, but for options without a value: being present is what sets the field.
struct FlagFilter
{
    const char16_t* name;
    const char16_t* description;
    bool SearchFilters::*field;
};

// Paired by index with FilterFlags::flags, in the same way as the ID filters.
const FlagFilter kFlagFilters[] = {
    {u"public", u"Public posts only (top, posts).", &SearchFilters::publicOnly},
    {u"newest", u"Newest first (top, posts).", &SearchFilters::newestFirst},
    {u"verified", u"Verified pages only (pages).", &SearchFilters::verifiedOnly},
};

const std::pair<const char16_t*, VideoSource> kVideoSources[] = {
    {u"live", VideoSource::Live},
    {u"episodes", VideoSource::Episodes},
    {u"feed", VideoSource::Feed},
};

// The options that narrow the search; their order is the help's.
struct FilterFlags
{
    QList<QCommandLineOption> ids;
    QList<QCommandLineOption> flags;
    QCommandLineOption videoSource{QStringLiteral("video-source"),
                                   QStringLiteral("Videos from one source (videos): %1.")
                                       .arg(listedWithOr(namesOf(kVideoSources))),
                                   QStringLiteral("source")};

    // Makes the options from the tables in table order. Adding, sorting or skipping one here would
    // break the pairing by index that applyFilterFlags() depends on.
    FilterFlags()
    {
        for (const IdFilter& filter : kIdFilters) {
            ids.append(QCommandLineOption(QString::fromUtf16(filter.name),
                                          QString::fromUtf16(filter.description),
                                          QStringLiteral("ID")));
        }
        for (const FlagFilter& filter : kFlagFilters) {
            flags.append(QCommandLineOption(QString::fromUtf16(filter.name),
                                            QString::fromUtf16(filter.description)));
        }
    }

    QList<QCommandLineOption> all() const { return ids + flags + QList{videoSource}; }
};

// Fills request's filters from the flags; an error message when they cannot be used.
QString applyFilterFlags(const QCommandLineParser& parser, const FilterFlags& flags,
                         SearchRequest* request)
{
    SearchFilters& filters = request->filters;
    // An option that was not given leaves its field as the request had it. The option's name goes
    // along with the value so that the message can say which ID was wrong.
    for (qsizetype i = 0; i < flags.ids.size(); ++i) {
        if (!parser.isSet(flags.ids[i]))
            continue;
        const ParsedId id =
            parseFacebookId(parser.value(flags.ids[i]),
                            QStringLiteral("--") + QString::fromUtf16(kIdFilters[i].name));
        if (!id.ok())
            return QStringLiteral("torvane-search: ") + id.message;
        filters.*kIdFilters[i].field = id.digits;
    }
    // Assigned for each flag, so a missing flag sets its field to false.
    for (qsizetype i = 0; i < flags.flags.size(); ++i)
        filters.*kFlagFilters[i].field = parser.isSet(flags.flags[i]);
    if (parser.isSet(flags.videoSource)) {
        const std::optional<VideoSource> source =
            valueNamed(kVideoSources, parser.value(flags.videoSource).toLower());
        if (!source)
            return QStringLiteral("torvane-search: unknown video source '%1'")
                .arg(parser.value(flags.videoSource));
        filters.videoSource = *source;
    }
    // Tested once all filters are filled in, because a clash lies in their combination. Only the
    // filters are passed, so the ticked post types play no part in this check.
    if (const QString clash = checkFilters(filters); !clash.isEmpty())
        return QStringLiteral("torvane-search: ") + clash;
    return {};
}

// The options about address forms, and the one that reads an address back.
struct RulesFlags
{
    QCommandLineOption rules{
        QStringLiteral("rules"),
        QStringLiteral("The address form: a set's name (see --list-rules) or a rule file; "
                       "default: the one chosen in Options."),
        QStringLiteral("name|file")};
    // Has no value name, unlike the other three actions; parseSearchCommand() goes by that when it
    // decides whether there is a value to read.
    QCommandLineOption list{QStringLiteral("list-rules"),
                            QStringLiteral("List the address forms there are to choose from.")};
    QCommandLineOption show{QStringLiteral("show-rules"),
                            QStringLiteral("Print the file of an address form, to start one of "
                                           "your own from it."),
                            QStringLiteral("name")};
    QCommandLineOption check{QStringLiteral("check-rules"),
                             QStringLiteral("Check a rule file and print the addresses of a "
                                            "sample search written with it."),
                             QStringLiteral("file")};
    QCommandLineOption explain{
        QStringLiteral("explain"),
        QStringLiteral("Read a Facebook search address back and print, as JSON, the search it "
                       "holds."),
        QStringLiteral("address")};

    QList<QCommandLineOption> all() const { return {rules, list, show, check, explain}; }
};

// The options that run the search once for each phrase of a list.
struct ListFlags
{
    QCommandLineOption phrasesFrom{
        QStringLiteral("phrases-from"),
        QStringLiteral("Search each phrase of the file, one a line (- for standard input)."),
        QStringLiteral("file")};
    QCommandLineOption savedAll{QStringLiteral("saved-all"),
                                QStringLiteral("Search each saved phrase.")};
    QCommandLineOption savedGroup{QStringLiteral("saved-group"),
                                  QStringLiteral("Search each saved phrase of the group."),
                                  QStringLiteral("name")};
    QCommandLineOption data{
        QStringLiteral("data"),
        QStringLiteral("With --saved-all or --saved-group: the data file to read instead of "
                       "the program's own."),
        QStringLiteral("file")};
    QCommandLineOption yes{
        QStringLiteral("yes"),
        QStringLiteral("With --open: open however many addresses there are, even above the "
                       "number Options allow without asking.")};

    QList<QCommandLineOption> all() const { return {phrasesFrom, savedAll, savedGroup, data, yes}; }
};

// Fills result's list from the flags; an error message when they cannot be used.
QString applyListFlags(const QCommandLineParser& parser, const ListFlags& flags,
                       SearchCommandResult* result)
{
    // Each source overwrites list.source, so that field alone could not show that two were given;
    // the counter can. With --saved-all and --saved-group together it reaches 2 and the command is
    // refused.
    PhraseList& list = result->list;
    int sources = 0;
    if (parser.isSet(flags.phrasesFrom)) {
        ++sources;
        list.source = PhraseList::Source::File;
        list.path = parser.value(flags.phrasesFrom);
    }
    if (parser.isSet(flags.savedAll)) {
        ++sources;
        list.source = PhraseList::Source::SavedAll;
    }
    if (parser.isSet(flags.savedGroup)) {
        ++sources;
        list.source = PhraseList::Source::SavedGroup;
        list.group = parser.value(flags.savedGroup);
    }
    if (sources > 1)
        return QStringLiteral(
            "torvane-search: --phrases-from, --saved-all and --saved-group exclude each other");
    // Refused with --phrases-from too, since that option names its own file.
    if (parser.isSet(flags.data)) {
        if (list.source != PhraseList::Source::SavedAll &&
            list.source != PhraseList::Source::SavedGroup)
            return QStringLiteral("torvane-search: --data is only used with --saved-all or "
                                  "--saved-group");
        list.dataFile = parser.value(flags.data);
    }
    // Only the positional phrase is excluded. --second may still be given along with a list.
    if (list.source != PhraseList::Source::None && !parser.positionalArguments().isEmpty())
        return QStringLiteral("torvane-search: the phrases come from the list; give no phrase "
                              "as well");
    // Needs result->open to be set already, as applyOutputFlags() does.
    result->yes = parser.isSet(flags.yes);
    if (result->yes && !result->open)
        return QStringLiteral("torvane-search: --yes is only used with --open");
    return {};
}

// The pattern fixes the form, with four, two and two digits, and isValid() then tests the
// calendar: 2024-02-30 has the right shape and is still refused. A wrong shape leaves *date
// untouched, while an impossible day overwrites it with an invalid date, so callers must not use
// it after false.
bool parseDate(const QString& text, QDate* date)
{
    static const QRegularExpression shape(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (!shape.match(text).hasMatch())
        return false;
    *date = QDate::fromString(text, Qt::ISODate);
    return date->isValid();
}

// Cuts text that comes in blocks into lines, as forEachLine() does: lines
// end at CR LF, at a lone CR and at a lone LF, and a last line without a line
// end counts. Holds at most limit units of a line, however long the line.
template <typename Buffer> class LineCutter
{
public:
    using View = std::conditional_t<std::is_same_v<Buffer, QString>, QStringView, QByteArrayView>;

    // The limit counts units of Buffer: UTF-16 units for a QString, bytes for a QByteArray.
    explicit LineCutter(qsizetype limit) : m_limit(limit) {}

    // Hands each line block ends to line(const Buffer&). False when the
    // line being read grew longer than the limit; pending() holds its start.
    template <typename Line> bool add(View block, Line&& line)
    {
        // The start of the part of the block not yet used. It moves past each line end found.
        qsizetype at = 0;
        // The LF of a CR LF split between two blocks.
        if (m_afterCr && !block.isEmpty() && block[0] == u'\n')
            at = 1;
        m_afterCr = false;
        while (at < block.size()) {
            const auto begin = block.begin() + at;
            const auto found = std::find_if(
                begin, block.end(), [](auto unit) { return unit == u'\n' || unit == u'\r'; });
            const qsizetype end = at + (found - begin);
            // Keeps one unit more than the limit, so that pending() itself is seen to be too long.
            // With a limit of 5, "abc" pending and "defgh" to come, 5 + 1 - 3 = 3 units are added
            // and "abcdef" is left. The caller has to stop after false.
            if (m_pending.size() + (end - at) > m_limit) {
                m_pending.append(block.sliced(at, m_limit + 1 - m_pending.size()));
                return false;
            }
            m_pending.append(block.sliced(at, end - at));
            // No line end in the rest of the block: the text waits in m_pending for the next block
            // or for finish().
            if (end == block.size())
                break;
            line(std::as_const(m_pending));
            m_pending.resize(0);
            at = end + 1;
            // The line was handed over at the CR, so an LF right after it belongs to the same line
            // end and is skipped. In "a\r\nb" the next line starts at "b". When the CR is the
            // block's last unit, the LF may open the next block, which m_afterCr remembers.
            if (block[end] == u'\r') {
                if (at == block.size())
                    m_afterCr = true;
                else if (block[at] == u'\n')
                    ++at;
            }
        }
        return true;
    }

    // Hands the last line, if the text did not end with a line end.
    template <typename Line> void finish(Line&& line)
    {
        // Text that ends with a line end leaves nothing pending, so "a\n" gives one line and not
        // an empty second one.
        if (!m_pending.isEmpty())
            line(std::as_const(m_pending));
        m_pending.clear();
    }

    const Buffer& pending() const { return m_pending; }

private:
    const qsizetype m_limit;
    Buffer m_pending;
    // True when the last block ended in a CR whose line has already been handed over.
    bool m_afterCr = false;
};

} // namespace

// The first element of arguments must be the program's name, since QCommandLineParser::parse()
// skips it. Errors of the parser itself, such as an unknown option, come before everything else.
// After them --help wins over values that would be refused later: "--help --type nonsense" still
// prints the help.
SearchCommandResult parseSearchCommand(const QStringList& arguments, QDate localToday,
                                       const OpenOptions& storedOptions)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Prints the Facebook search addresses of one search, one per line."));
    parser.addPositionalArgument(QStringLiteral("phrase"), QStringLiteral("The search phrase."),
                                 QStringLiteral("[phrase...]"));
    const QCommandLineOption second(QStringLiteral("second"),
                                    QStringLiteral("A website or another search phrase."),
                                    QStringLiteral("text"));
    // The default value makes a missing --type the same as "--type top", so the loop further down
    // needs no special case for it.
    const QCommandLineOption type(
        QStringLiteral("type"),
        QStringLiteral("Post types, comma-separated: %1, or %2 (default top).")
            .arg(postTypeNames().join(QStringLiteral(", ")), QString::fromUtf16(kAllPostTypes)),
        QStringLiteral("list"), QStringLiteral("top"));
    const QCommandLineOption period(
        QStringLiteral("period"),
        QStringLiteral("%1 (default anytime).").arg(listedWithOr(namesOf(kPeriods))),
        QStringLiteral("period"), QStringLiteral("anytime"));
    const QCommandLineOption from(QStringLiteral("from"),
                                  QStringLiteral("First day of a custom period."),
                                  QStringLiteral("YYYY-MM-DD"));
    const QCommandLineOption to(QStringLiteral("to"),
                                QStringLiteral("Last day of a custom period."),
                                QStringLiteral("YYYY-MM-DD"));
    const QCommandLineOption slice(
        QStringLiteral("slice"),
        QStringLiteral("Cut the period into days, weeks (Monday to Sunday) or calendar months, "
                       "each searched on its own: %1.")
            .arg(listedWithOr(namesOf(kSplits))),
        QStringLiteral("size"));
    const QCommandLineOption today(QStringLiteral("today"),
                                   QStringLiteral("Resolve the period as if today were this date."),
                                   QStringLiteral("YYYY-MM-DD"));
    const QCommandLineOption open(
        QStringLiteral("open"),
        QStringLiteral("Also open the addresses, with the browser chosen in Options."));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help."));
    const QCommandLineOption version(QStringLiteral("version"),
                                     QStringLiteral("Show the version."));
    // For the build, which installs its output as the completion of torvane-search.
    QCommandLineOption completion(QStringLiteral("bash-completion"),
                                  QStringLiteral("Print a bash completion script."));
    completion.setFlags(QCommandLineOption::HiddenFromHelp);
    const OutputFlags outputFlags;
    const FilterFlags filterFlags;
    const ListFlags listFlags;
    const RulesFlags rulesFlags;
    // One list serves the parser and the completion script, so an option added here reaches both.
    // Its order is that of the help text.
    const QList<QCommandLineOption> options =
        QList<QCommandLineOption>{second, type, period, from, to, slice, today} +
        filterFlags.all() + QList<QCommandLineOption>{open} + listFlags.all() +
        QList<QCommandLineOption>{help, version, completion} + outputFlags.all() + rulesFlags.all();
    parser.addOptions(options);

    // parse() only reports a problem, whereas process() would print it and end the program. The
    // caller stays in charge of output and exit code.
    if (!parser.parse(arguments))
        return failure(QStringLiteral("torvane-search: ") + parser.errorText());

    SearchCommandResult result;
    if (parser.isSet(help)) {
        result.output = parser.helpText();
        return result;
    }
    if (parser.isSet(version)) {
        result.output = QStringLiteral("torvane-search " TORVANE_VERSION "\n");
        return result;
    }
    if (parser.isSet(completion)) {
        // The values come from the tables the parser itself looks names up in, so what is offered
        // is also what is accepted.
        result.output = bashCompletionScript(
            QStringLiteral("torvane-search"), options,
            {{type.names().constFirst(), postTypeNames() << QString::fromUtf16(kAllPostTypes),
              true},
             {period.names().constFirst(), namesOf(kPeriods), false},
             {slice.names().constFirst(), namesOf(kSplits), false},
             {filterFlags.videoSource.names().constFirst(), namesOf(kVideoSources), false},
             {outputFlags.format.names().constFirst(), namesOf(kFormats), false}});
        return result;
    }

    // The actions that are not a search: each alone.
    const std::pair<const QCommandLineOption*, CommandAction> actions[] = {
        {&rulesFlags.list, CommandAction::ListRules},
        {&rulesFlags.show, CommandAction::ShowRules},
        {&rulesFlags.check, CommandAction::CheckRules},
        {&rulesFlags.explain, CommandAction::Explain},
    };
    // The action stays Search until one of these options is found, so a second one meets a
    // different value and is refused.
    for (const auto& [option, action] : actions) {
        if (!parser.isSet(*option))
            continue;
        if (result.action != CommandAction::Search)
            return failure(QStringLiteral("torvane-search: --list-rules, --show-rules, "
                                          "--check-rules and --explain exclude each other"));
        result.action = action;
        // An option without a value name takes no value, and --list-rules is the only such one
        // here. Asking the parser for its value would have no meaning.
        result.actionArgument = option->valueName().isEmpty() ? QString() : parser.value(*option);
    }
    // Read before the actions return, so they receive the chosen rules too. A missing option
    // leaves the text empty; an empty value that was actually typed is refused, so the two cannot
    // be confused.
    result.rules = parser.value(rulesFlags.rules).trimmed();
    if (parser.isSet(rulesFlags.rules) && result.rules.isEmpty())
        return failure(QStringLiteral("torvane-search: --rules needs a name or a file"));
    if (result.action == CommandAction::ShowRules || result.action == CommandAction::CheckRules ||
        result.action == CommandAction::Explain) {
        if (!parser.positionalArguments().isEmpty())
            return failure(QStringLiteral("torvane-search: --%1 takes no search phrase")
                               .arg(result.action == CommandAction::Explain
                                        ? QStringLiteral("explain")
                                    : result.action == CommandAction::ShowRules
                                        ? QStringLiteral("show-rules")
                                        : QStringLiteral("check-rules")));
    }
    // Returns before the checks of a search, so these actions need no phrase. The stored options
    // are passed on unchanged.
    if (result.action != CommandAction::Search) {
        result.options = storedOptions;
        return result;
    }

    SearchRequest request;
    // Words typed without quotes form one phrase: the arguments free and shipping become "free
    // shipping".
    request.firstPhrase = parser.positionalArguments().join(u' ');
    request.secondPhrase = parser.value(second);

    // Empty parts are skipped, and spaces and capitals do not matter, so "posts,, Photos" ticks
    // posts and photos. Only flags are set, which means that repeats do no harm and the order
    // typed has no effect.
    for (const QString& item : parser.value(type).split(u',', Qt::SkipEmptyParts)) {
        const QString value = item.trimmed().toLower();
        if (value == QStringView(kAllPostTypes)) {
            request.ticked.fill(true);
            continue;
        }
        int index = 0;
        // Reaching kPostTypeCount means that no value matched; that index lies past the end of
        // ticked and must not be used.
        while (index < kPostTypeCount && postTypes()[index].value != value)
            ++index;
        if (index == kPostTypeCount)
            return failure(QStringLiteral("torvane-search: unknown post type '%1'").arg(item));
        request.ticked[index] = true;
    }

    const QString periodName = parser.value(period);
    const std::optional<PeriodChoice> choice = valueNamed(kPeriods, periodName);
    if (!choice)
        return failure(QStringLiteral("torvane-search: unknown period '%1'").arg(periodName));
    request.period = *choice;

    // Both options go through the same checks, each writing straight into its field of the
    // request. With any period other than custom the dates would have no use, so they are refused
    // instead of being dropped silently.
    for (const auto& [option, date] :
         {std::pair{&from, &request.dtStart}, std::pair{&to, &request.dtEnd}}) {
        if (!parser.isSet(*option))
            continue;
        if (request.period != PeriodChoice::Custom)
            return failure(QStringLiteral("torvane-search: --%1 is only used with --period custom")
                               .arg(option->names().constFirst()));
        if (!parseDate(parser.value(*option), date))
            return failure(QStringLiteral("torvane-search: invalid date '%1' for --%2")
                               .arg(parser.value(*option), option->names().constFirst()));
    }
    // A date that was given has been parsed successfully by now, so only its absence is left to
    // test.
    if (request.period == PeriodChoice::Custom && !(parser.isSet(from) && parser.isSet(to)))
        return failure(QStringLiteral("torvane-search: --period custom needs --from and --to"));

    // --today is checked whenever it is given, whatever the period. Without it the caller's date
    // stands.
    QDate day = localToday;
    if (parser.isSet(today) && !parseDate(parser.value(today), &day))
        return failure(QStringLiteral("torvane-search: invalid date '%1' for --today")
                           .arg(parser.value(today)));

    // The default covers a missing --type, so this catches a value with nothing in it, such as
    // "--type ,".
    if (std::find(request.ticked.begin(), request.ticked.end(), true) == request.ticked.end())
        return failure(kSelectPostTypeWarning);
    if (const QString error = applyFilterFlags(parser, filterFlags, &request); !error.isEmpty())
        return failure(error);

    // Must follow the period, its dates and the day, because whether a period can be cut is judged
    // from all of them.
    if (parser.isSet(slice)) {
        const std::optional<PeriodSplit> split = valueNamed(kSplits, parser.value(slice).toLower());
        if (!split)
            return failure(
                QStringLiteral("torvane-search: unknown slice '%1'").arg(parser.value(slice)));
        request.split = *split;
        if (const QString refused = periodSplitRefusal(request, day); !refused.isEmpty())
            return failure(QStringLiteral("torvane-search: ") + refused);
    }

    // Both fields have to be filled before the next two calls: applyOutputFlags() tests open and
    // overrides the options, and applyListFlags() tests open for --yes.
    result.open = parser.isSet(open);
    result.options = storedOptions;
    if (const QString error = applyOutputFlags(parser, outputFlags, &result); !error.isEmpty())
        return failure(error);

    if (const QString error = applyListFlags(parser, listFlags, &result); !error.isEmpty())
        return failure(error);
    // Placed after the list flags, since a list brings its own phrases. Otherwise one phrase of
    // the two is enough, so --second alone makes a valid search.
    if (result.list.source == PhraseList::Source::None && Trim(request.firstPhrase).isEmpty() &&
        Trim(request.secondPhrase).isEmpty())
        return failure(kEnterPhraseWarning);
    // Covers the phrases typed on the command line; those of a file are measured in
    // forEachListedPhrase() as they are read.
    if (const QString refused = phraseLengthRefusal(request); !refused.isEmpty())
        return failure(QStringLiteral("torvane-search: ") + refused);

    // The record takes its time from the clock even when --today is given; only its date for
    // resolving the period is replaced.
    result.record = recordOf(request, currentClock().now());
    // --today stands in for the clock's date in the addresses.
    result.record.today = day;
    return result;
}

void forEachListedPhrase(const QString& path, const std::function<void(const QString&)>& take)
{
    const bool standardInput = path == u"-";
    const QString name = standardInput ? QStringLiteral("standard input") : path;
    std::unique_ptr<QFile> in;
    if (standardInput) {
        in = std::make_unique<QFile>();
        // A QFile opened on an existing stream does not close it when destroyed, so stdin stays
        // open for the rest of the program.
        if (!in->open(stdin, QIODevice::ReadOnly))
            throw FileError(describeFileProblem("Cannot open file", name, in->errorString()));
    } else {
        in = openFileToRead(path);
    }
    // Builds the error without throwing it, so the throw stays visible wherever reading stops.
    const auto refused = [&name](const QString& reason) {
        return FileError(describeFileProblem("Cannot open file", name, reason));
    };
    // Counts from 1 and includes blank lines, so the number matches what an editor shows.
    qint64 lineNumber = 1;
    const auto refusedLine = [&](const QString& line) {
        // A NUL would end the phrase early wherever it goes next.
        return refused(line.contains(QChar())
                           ? QStringLiteral("Line %1 holds a NUL character").arg(lineNumber)
                           : QStringLiteral("Line %1 is longer than %2 characters")
                                 .arg(lineNumber)
                                 .arg(kMaxPhraseLength));
    };
    // Measures the decoded text, which the byte limit further down cannot do exactly. Blank lines
    // are not passed on but still counted, and the number goes up only at the end, so that a
    // refusal names the line at hand.
    const auto hand = [&](const QString& line) {
        if (line.size() > kMaxPhraseLength || line.contains(QChar()))
            throw refusedLine(line);
        if (!trimView(line).isEmpty())
            take(line);
        ++lineNumber;
    };

    // A UTF-16 file is decoded as it comes; any other is decoded a line at a
    // time as decodeFileText() decodes a file.
    const QByteArray head = in->peek(2);
    const bool utf16 = head == "\xFF\xFE" || head == "\xFE\xFF";
    // Keeps its state from one block to the next, so a character split between two reads is still
    // decoded whole. It is used only when utf16 is true; for other files the choice of byte order
    // has no effect.
    QStringDecoder decoder(head == "\xFF\xFE" ? QStringConverter::Utf16LE
                                              : QStringConverter::Utf16BE);
    // The byte-order mark has done its work and must not become part of the first phrase.
    if (utf16)
        in->skip(2);
    // UTF-16 text is cut after decoding, so its limit is the phrase limit itself.
    LineCutter<QString> textLines(kMaxPhraseLength);
    // A UTF-8 unit of three bytes is one UTF-16 unit, and the first line may
    // carry a byte-order mark: anything longer decodes above the limit.
    LineCutter<QByteArray> byteLines(3 * kMaxPhraseLength + 3);
    // Cutting before decoding works for UTF-8 because the bytes of CR and LF never occur inside a
    // longer character.
    const auto handBytes = [&](const QByteArray& line) { hand(decodeFileText(line)); };

    // Counted while reading, because the length of standard input is not known beforehand.
    qint64 total = 0;
    char buffer[1 << 16];
    // read() gives 0 at the end and -1 on an error, and both end the loop; the error is told apart
    // after it.
    for (qint64 n; (n = in->read(buffer, sizeof buffer)) > 0;) {
        total += n;
        if (total > kMaxFileSize)
            throw refused(QStringLiteral("More than %1 bytes were read").arg(kMaxFileSize));
        const QByteArrayView block(buffer, n);
        bool whole = true;
        if (utf16) {
            const QString text = decoder.decode(block);
            whole = textLines.add(text, hand);
        } else {
            whole = byteLines.add(block, handBytes);
        }
        // The pending start of the line is enough for the message: it is already over the limit,
        // or holds a NUL, which is then named as the reason.
        if (!whole)
            throw refusedLine(utf16 ? QString(textLines.pending())
                                    : decodeFileText(byteLines.pending()));
    }
    // Comes before finish(), so that a last line cut short by a read error is not handed over as a
    // phrase.
    if (in->error() != QFileDevice::NoError)
        throw refused(in->errorString());
    if (utf16 && decoder.hasError())
        throw refused(QStringLiteral("The text cannot be decoded"));
    // Only the cutter that was fed can hold a last line without a line end.
    if (utf16)
        textLines.finish(hand);
    else
        byteLines.finish(handBytes);
}

// Gives an empty text when opening may go ahead. The count is passed in because it is known only
// after the addresses have been composed.
QString openRefusal(const SearchCommandResult& command, qsizetype count)
{
    const int limit = command.options.askAbove;
    // The limit itself is still allowed: with 20, a count of 20 passes and 21 is refused. A limit
    // of 0 switches the test off, and --yes overrides it.
    if (!command.open || command.yes || limit <= 0 || count <= limit)
        return {};
    return QStringLiteral("torvane-search: --open would open %1 addresses, more than the %2 "
                          "Options allow without asking; add --yes to open them")
        .arg(count)
        .arg(limit);
}
