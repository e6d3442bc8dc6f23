#include "search/searchcommand.h"

#include "common/bashcompletion.h"
#include "search/searchrequest.h"

#include <QCommandLineParser>
#include <QRegularExpression>

#include <utility>

namespace {

constexpr int kUsageError = 2;

// Stands for every post type in --type.
constexpr char16_t kAllPostTypes[] = u"all";

const std::pair<const char16_t*, PeriodChoice> kPeriods[] = {
    {u"anytime", PeriodChoice::Anytime},      {u"this-month", PeriodChoice::ThisMonth},
    {u"last-month", PeriodChoice::LastMonth}, {u"this-year", PeriodChoice::ThisYear},
    {u"last-year", PeriodChoice::LastYear},   {u"custom", PeriodChoice::Custom},
};

QStringList periodNames()
{
    QStringList names;
    for (const auto& [name, choice] : kPeriods)
        names.append(QString::fromUtf16(name));
    return names;
}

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
    const QString last = words.takeLast();
    return words.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
}

SearchCommandResult failure(const QString& message)
{
    SearchCommandResult r;
    r.exitCode = kUsageError;
    r.error = message;
    return r;
}

bool parseDate(const QString& text, QDate* date)
{
    static const QRegularExpression shape(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (!shape.match(text).hasMatch())
        return false;
    *date = QDate::fromString(text, Qt::ISODate);
    return date->isValid();
}

} // namespace

SearchCommandResult RunSearchCommand(const QStringList& arguments, QDate localToday)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Prints the Facebook search addresses of one search, one per line."));
    parser.addPositionalArgument(QStringLiteral("phrase"), QStringLiteral("The search phrase."),
                                 QStringLiteral("[phrase...]"));
    const QCommandLineOption second(QStringLiteral("second"),
                                    QStringLiteral("A website or another search phrase."),
                                    QStringLiteral("text"));
    const QCommandLineOption type(
        QStringLiteral("type"),
        QStringLiteral("Post types, comma-separated: %1, or %2 (default top).")
            .arg(postTypeNames().join(QStringLiteral(", ")), QString::fromUtf16(kAllPostTypes)),
        QStringLiteral("list"), QStringLiteral("top"));
    const QCommandLineOption period(
        QStringLiteral("period"),
        QStringLiteral("%1 (default anytime).").arg(listedWithOr(periodNames())),
        QStringLiteral("period"), QStringLiteral("anytime"));
    const QCommandLineOption from(QStringLiteral("from"),
                                  QStringLiteral("First day of a custom period."),
                                  QStringLiteral("YYYY-MM-DD"));
    const QCommandLineOption to(QStringLiteral("to"),
                                QStringLiteral("Last day of a custom period."),
                                QStringLiteral("YYYY-MM-DD"));
    const QCommandLineOption today(QStringLiteral("today"),
                                   QStringLiteral("Resolve the period as if today were this date."),
                                   QStringLiteral("YYYY-MM-DD"));
    const QCommandLineOption open(QStringLiteral("open"),
                                  QStringLiteral("Also open each address in the default browser."));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help."));
    const QCommandLineOption version(QStringLiteral("version"),
                                     QStringLiteral("Show the version."));
    // For the build, which installs its output as the completion of torvane-search.
    QCommandLineOption completion(QStringLiteral("bash-completion"),
                                  QStringLiteral("Print a bash completion script."));
    completion.setFlags(QCommandLineOption::HiddenFromHelp);
    const QList<QCommandLineOption> options{second, type, period, from,    to,
                                            today,  open, help,   version, completion};
    parser.addOptions(options);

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
        result.output =
            BashCompletionScript(QStringLiteral("torvane-search"), options,
                                 {{type.names().constFirst(),
                                   postTypeNames() << QString::fromUtf16(kAllPostTypes), true},
                                  {period.names().constFirst(), periodNames(), false}});
        return result;
    }

    SearchRequest request;
    request.firstPhrase = parser.positionalArguments().join(u' ');
    request.secondPhrase = parser.value(second);

    for (const QString& item : parser.value(type).split(u',', Qt::SkipEmptyParts)) {
        const QString value = item.trimmed().toLower();
        if (value == QStringView(kAllPostTypes)) {
            request.ticked.fill(true);
            continue;
        }
        int index = 0;
        while (index < kPostTypeCount && postTypes()[index].value != value)
            ++index;
        if (index == kPostTypeCount)
            return failure(QStringLiteral("torvane-search: unknown post type '%1'").arg(item));
        request.ticked[index] = true;
    }

    const QString periodName = parser.value(period);
    bool known = false;
    for (const auto& [name, choice] : kPeriods) {
        if (periodName == QStringView(name)) {
            request.period = choice;
            known = true;
        }
    }
    if (!known)
        return failure(QStringLiteral("torvane-search: unknown period '%1'").arg(periodName));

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
    if (request.period == PeriodChoice::Custom && !(parser.isSet(from) && parser.isSet(to)))
        return failure(QStringLiteral("torvane-search: --period custom needs --from and --to"));

    QDate day = localToday;
    if (parser.isSet(today) && !parseDate(parser.value(today), &day))
        return failure(QStringLiteral("torvane-search: invalid date '%1' for --today")
                           .arg(parser.value(today)));

    const SearchAddresses composed = ComposeSearchAddresses(request, day);
    if (composed.phraseMissing)
        return failure(kEnterPhraseWarning);
    if (composed.addresses.isEmpty())
        return failure(kSelectPostTypeWarning);
    result.addresses = composed.addresses;
    result.open = parser.isSet(open);
    return result;
}
