/*
 * Carries out one parsed torvane-search command and returns its exit code. runSearchCommand loads
 * the rule book and gives the listing, showing, checking and explaining actions a branch each; a
 * search goes on through a row of checks that can refuse it before anything is printed. Its
 * phrases then come from forEachPhrase, either gathered first or composed as they are read, and
 * reach Output as plain lines or by way of RunWriter. Results go to out and messages to err, and a
 * Refusal or FileError thrown on the way is turned into a message and exit code at the end.
 */
#include "common/fileerror.h"
#include "search/addressreader.h"
#include "search/addressrulebook.h"
#include "search/historyexport.h"
#include "search/searchcommand.h"
#include "search/searchrequest.h"

#include <QFileInfo>

#include <optional>

namespace {

// The exit code for refused commands, unusable rules, unreadable addresses and file errors alike.
constexpr int kUsageError = 2;

// Writes to a device, and remembers a failed write so that the run stops
// when nobody reads any more (a closed pipe) instead of composing on.
class Output
{
public:
    explicit Output(QIODevice& device) : m_device(device) {}

    // A short count is a failure just as an error is. After the first one m_ok stays false and
    // later calls do nothing.
    void write(const QByteArray& bytes)
    {
        if (m_ok && m_device.write(bytes) != bytes.size())
            m_ok = false;
    }
    void line(const QString& text) { write(text.toUtf8() + '\n'); }
    bool ok() const { return m_ok; }

private:
    // Held by reference, so the device must outlive this object.
    QIODevice& m_device;
    bool m_ok = true;
};

void error(QIODevice& err, const QString& message)
{
    err.write(message.toUtf8() + '\n');
}

// A rule file is named by a path; a set by its name alone.
bool looksLikeFile(const QString& value)
{
    // "./mine" and "mine.json" are files, "mine" is a set. The ending is compared with case.
    return value.contains(u'/') || value.endsWith(QStringLiteral(".json"));
}

// The rules the command composes with, or the message why there are none.
ReadRules chooseRules(const SearchCommandResult& command, const AddressRuleBook& book)
{
    // The form given with the command wins over the one in the options. Only the former may be a
    // path; a name from the options is looked up in the book even if it holds a slash.
    const QString wanted = command.rules.isEmpty() ? command.options.addressRules : command.rules;
    if (!command.rules.isEmpty() && looksLikeFile(wanted))
        return readAddressRulesFile(wanted);
    if (const AddressRules* rules = book.find(wanted))
        return {*rules, {}};
    // The book knows the name but has no rules to give for it, so the entry's own problem is
    // reported instead of a claim that the form does not exist.
    if (const RuleSetEntry* entry = book.entry(wanted))
        return {std::nullopt, entry->problem};
    return {std::nullopt,
            QStringLiteral("there is no address form \"%1\"; --list-rules lists them").arg(wanted)};
}

int listRules(const SearchCommandResult& command, const AddressRuleBook& book, Output& out)
{
    for (const RuleSetEntry& entry : book.entries()) {
        // A set that cannot be used is not marked, even when the options name it.
        const bool chosen = entry.name == command.options.addressRules && entry.usable();
        QString text = (chosen ? QStringLiteral("* ") : QStringLiteral("  ")) + entry.name + u'\t' +
                       (entry.builtIn() ? QStringLiteral("built in") : entry.path);
        if (!entry.usable())
            text += QStringLiteral("\tcannot be used: ") + entry.problem;
        out.line(text);
    }
    return 0;
}

int checkRules(const SearchCommandResult& command, Output& out, QIODevice& err)
{
    // The argument is read as a path and not looked up in the book, so a rule file can be checked
    // wherever it lies.
    const ReadRules read = readAddressRulesFile(command.actionArgument);
    if (!read.rules) {
        error(err, QStringLiteral("torvane-search: ") + read.problem);
        return kUsageError;
    }
    // Both values go in with one arg() call, so a "%2" inside the path is not filled in by the
    // name.
    out.line(QStringLiteral("%1: the address form \"%2\" can be used. The sample search \"free "
                            "shipping\", 2024-03-01 to 2024-03-31, every post type:")
                 .arg(command.actionArgument, read.rules->name));
    forEachSearchAddress(sampleSearch(), QDate(2024, 3, 31), *read.rules,
                         [&out](const SearchAddress& address) { out.line(address.text); });
    return 0;
}

int showRules(const SearchCommandResult& command, const AddressRuleBook& book, Output& out,
              QIODevice& err)
{
    // An empty result is taken as an unknown name.
    const QByteArray file = book.fileOf(command.actionArgument);
    if (file.isEmpty()) {
        error(err, QStringLiteral("torvane-search: there is no address form \"%1\"; --list-rules "
                                  "lists them")
                       .arg(command.actionArgument));
        return kUsageError;
    }
    // The bytes go out as the book holds them, with a line end added only if the last line lacks
    // one.
    out.write(file.endsWith('\n') ? file : file + '\n');
    return 0;
}

// Why a command stops before it has run: the message for standard error.
struct Refusal
{
    // Complete, with the program's name in front: the handler prints it as it is, whereas it adds
    // that prefix to a FileError.
    QString message;
};

// Hands each phrase of the command to take: its own, or those of its list,
// read as they come. Throws Refusal for a phrase the addresses cannot carry
// and for a saved group that holds none; throws FileError.
void forEachPhrase(const SearchCommandResult& command, const CommandPlace& place,
                   const std::function<void(const QString&)>& take)
{
    // Without a list there is exactly one call, even for an empty phrase.
    if (command.list.source == PhraseList::Source::None) {
        take(command.record.request.firstPhrase);
        return;
    }
    qint64 count = 0;
    const auto checked = [&](const QString& phrase) {
        ++count;
        // The limit is for the search phrase as a whole, so the length is measured on a copy of
        // the request with this phrase put in.
        SearchRequest request = command.record.request;
        request.firstPhrase = phrase;
        // A length equal to the limit passes. Phrases before a refused one have already gone to
        // take, so a list file that is streamed may have printed addresses by then.
        if (searchPhraseLength(request) > kMaxPhraseLength)
            throw Refusal{QStringLiteral("torvane-search: phrase %1 of the list makes a search "
                                         "phrase longer than %2 characters")
                              .arg(count)
                              .arg(kMaxPhraseLength)};
        take(phrase);
    };
    if (command.list.source == PhraseList::Source::File) {
        forEachListedPhrase(command.list.path, checked);
        return;
    }
    place.forEachSavedPhrase(command.list, checked);
    // Only a named group is refused for being empty; a whole saved list without phrases passes
    // here.
    if (count == 0 && command.list.source == PhraseList::Source::SavedGroup)
        throw Refusal{QStringLiteral("torvane-search: no saved phrase is in the group \"%1\"")
                          .arg(command.list.group.trimmed())};
}

} // namespace

int runSearchCommand(const SearchCommandResult& command, const CommandPlace& place, QIODevice& out,
                     QIODevice& err)
{
    Output output(out);
    // Without a data folder the path stays empty; joining the parts anyway would give a folder at
    // the root of the file system.
    const AddressRuleBook book = AddressRuleBook::load(
        place.dataFolder.isEmpty()
            ? QString()
            : place.dataFolder + u'/' + QString::fromUtf16(kAddressRulesFolder));
    try {
        switch (command.action) {
        case CommandAction::ListRules:
            return listRules(command, book, output);
        case CommandAction::ShowRules:
            return showRules(command, book, output, err);
        case CommandAction::CheckRules:
            return checkRules(command, output, err);
        case CommandAction::Explain: {
            const ReadAddress read = readSearchAddress(command.actionArgument, book);
            // Written even when the address could not be read, so a program reading standard
            // output gets its JSON in both cases; the exit code tells them apart.
            output.write(explainToJson(read) + '\n');
            if (!read.ok())
                error(err, QStringLiteral("torvane-search: ") + read.problem);
            return read.ok() ? 0 : kUsageError;
        }
        case CommandAction::Search:
            break;
        }

        const ReadRules chosen = chooseRules(command, book);
        if (!chosen.rules) {
            error(err, QStringLiteral("torvane-search: ") + chosen.problem);
            return kUsageError;
        }
        // Refers into chosen, which has to live as long as the lambdas below that capture rules.
        const AddressRules& rules = *chosen.rules;
        const SearchRequest& request = command.record.request;
        if (const QString refused = checkFiltersWith(request.filters, rules); !refused.isEmpty()) {
            error(err, QStringLiteral("torvane-search: ") + refused);
            return kUsageError;
        }
        // Facebook would run such a search as if the filter were not there.
        if (const QStringList unused = filtersApplyingToNothingTicked(request, rules);
            !unused.isEmpty()) {
            error(err, QStringLiteral("torvane-search: %1 applies to none of the chosen post types")
                           .arg(unused.join(QStringLiteral(", "))));
            return kUsageError;
        }
        // Asked before any phrase is read, so a long list is not gone through in vain.
        if (command.open && !place.graphicalSession) {
            error(err, QStringLiteral("torvane-search: --open needs a graphical session (neither "
                                      "DISPLAY nor WAYLAND_DISPLAY is set); without --open the "
                                      "addresses are printed"));
            return kUsageError;
        }

        const bool listRun = command.list.source != PhraseList::Source::None;
        const auto recordFor = [&](const QString& phrase) {
            SearchRecord record = command.record;
            // The command may have named the rules by a path; the record gets the name the set
            // itself carries.
            record.rules = rules.name;
            record.format = formatFor(record.request, rules.name);
            if (listRun)
                record.request.firstPhrase = phrase;
            return record;
        };

        // Opening needs the count first: it is refused above the limit before
        // a single address is composed. A saved list is in memory anyway, and
        // is taken whole so that an empty group is refused before any output.
        const bool saved = command.list.source == PhraseList::Source::SavedAll ||
                           command.list.source == PhraseList::Source::SavedGroup;
        // What remains is streamed: the command's own phrase, or a list file whose addresses are
        // only printed.
        const bool collect = command.open || saved;
        QStringList phrases;
        if (collect)
            forEachPhrase(command, place, [&phrases](const QString& phrase) { phrases << phrase; });
        if (command.open) {
            // The count is taken once for the request and multiplied, as each phrase gives the
            // same number: 3 phrases with 4 addresses each make 12.
            const qint64 count =
                qint64(phrases.size()) * countSearchAddresses(request, command.record.today);
            if (const QString refusal = openRefusal(command, count); !refusal.isEmpty()) {
                error(err, refusal);
                return kUsageError;
            }
        }

        QStringList toOpen;
        RunWriter writer(command.format,
                         [&output](const QByteArray& bytes) { output.write(bytes); });
        // Plain addresses bypass the writer, which would end them with CR LF; Output::line() ends
        // them with LF alone. Its head and tail are left out for the same format.
        if (command.format != ExportFormat::Addresses)
            writer.begin();
        // The addresses to open are kept as they are written: composed once.
        std::function<void(const SearchAddress&)> keep;
        // Otherwise keep stays empty, which both RunWriter::add() and the plain loop below test
        // before calling it.
        if (command.open)
            keep = [&toOpen](const SearchAddress& address) { toOpen << address.text; };
        const auto runOne = [&](const QString& phrase) {
            // This does not end the loop over the phrases, but after a failed write nothing more
            // is composed for those that follow.
            if (!output.ok())
                return;
            const SearchRecord record = recordFor(phrase);
            if (command.format != ExportFormat::Addresses) {
                writer.add(record, rules, keep);
                return;
            }
            forEachSearchAddress(record.request, record.today, rules,
                                 [&](const SearchAddress& address) {
                                     if (output.ok())
                                         output.line(address.text);
                                     if (keep)
                                         keep(address);
                                 });
        };
        if (collect) {
            for (const QString& phrase : std::as_const(phrases))
                runOne(phrase);
        } else {
            forEachPhrase(command, place, runOne);
        }
        if (command.format != ExportFormat::Addresses)
            writer.end();
        // Opening comes last, when every address has been handed to the output, and its result
        // becomes the exit code.
        if (command.open)
            return place.open(command.options, toOpen);
        return 0;
    } catch (const FileError& e) {
        error(err, QStringLiteral("torvane-search: ") + e.message());
        return kUsageError;
    } catch (const Refusal& refusal) {
        error(err, refusal.message);
        return kUsageError;
    }
}
