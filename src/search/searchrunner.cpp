/*
 * Turns search requests and recorded searches into addresses, which are then opened through an
 * AddressOpener or put on the clipboard. Runs and copies pass the same gates in the same order:
 * the address rules are looked up, the request is checked and counted, the count is held against a
 * limit, and the addresses are composed last. A rule, request or limit that fails has shown its
 * warning by then, so the caller simply returns. Runs end in open(), which replaces the opener
 * held in m_opener, starts the new one and then writes the history.
 */
#include "search/searchrunner.h"

#include "common/clipboard.h"
#include "common/fileerror.h"
#include "common/messages.h"
#include "search/addressopener.h"
#include "search/historyexport.h"
#include "search/searchhistory.h"

namespace {

// How many addresses a request composes with rules, counted without composing
// them, or nothing after the warning the window shows.
std::optional<qint64> countOrWarn(const SearchRequest& request, QDate today,
                                  const AddressRules& rules)
{
    // An empty text means there is no problem. The check stands before the count, so a refused
    // request is not counted at all.
    const QString problem = searchProblem(request, today, rules);
    if (!problem.isEmpty()) {
        ShowWarningMessage(problem);
        return std::nullopt;
    }
    return countSearchAddresses(request, today);
}

std::optional<AddressRules> rulesOrWarn(const AddressRuleBook& book, const QString& name,
                                        const QString& whose)
{
    // The rules are copied out of the book, so the result outlives it: chosenRules() passes a
    // temporary book that is gone once its statement ends.
    if (const AddressRules* rules = book.find(name))
        return *rules;
    ShowWarningMessage(ruleSetProblem(book, name, whose));
    return std::nullopt;
}

// The copy refused above what the clipboard is given at once.
bool mayCopy(const QString& what, qint64 count)
{
    // A count equal to the limit still passes.
    if (count <= kMostAddressesCopied)
        return true;
    ShowWarningMessage(QStringLiteral("%1 %2 addresses, more than the %3 that can be copied at "
                                      "once")
                           .arg(what)
                           .arg(count)
                           .arg(kMostAddressesCopied));
    return false;
}

} // namespace

SearchRunner::SearchRunner(QObject* parent) : QObject(parent) {}

std::optional<AddressRules> SearchRunner::chosenRules() const
{
    return rulesOrWarn(ruleBook(), m_options.addressRules, QStringLiteral("The chosen"));
}

void SearchRunner::run(const SearchRequest& request, const QDateTime& now)
{
    const std::optional<AddressRules> rules = chosenRules();
    if (!rules)
        return;
    // Counting and composing both take the date from now, so the number in the question belongs to
    // the same day as the addresses opened, even if midnight passes while the question is on
    // screen.
    const std::optional<qint64> count = countOrWarn(request, now.date(), *rules);
    if (!count || !mayOpen(QStringLiteral("This search opens"), *count))
        return;
    open({recordOf(request, now, rules->name)}, composeSearch(request, now.date(), *rules).texts());
}

void SearchRunner::runAgain(const SearchRecord& record, const QDateTime& now)
{
    // Naming the list type makes sure the list overload is called and not this one again.
    runAgain(QList<SearchRecord>{record}, now);
}

void SearchRunner::runAgain(const QList<SearchRecord>& records, const QDateTime& now)
{
    // Loaded once for the whole run, so every record is looked up in the same state of the rules
    // folder.
    const AddressRuleBook book = ruleBook();
    QList<AddressRules> rules;
    qint64 count = 0;
    // The first pass only checks and counts. One record with missing rules or a problem ends the
    // whole run before anything is opened, and rules[i] ends up belonging to records[i], which the
    // second pass relies on.
    for (const SearchRecord& record : records) {
        const std::optional<AddressRules> found =
            rulesOrWarn(book, record.rules, QStringLiteral("This search's"));
        if (!found)
            return;
        // The record's own day is used, not the day of now; otherwise a period counted back from
        // today would give other addresses than the recorded run.
        const std::optional<qint64> addresses = countOrWarn(record.request, record.today, *found);
        if (!addresses)
            return;
        rules.append(*found);
        count += *addresses;
    }
    // Three records of 10, 20 and 5 addresses lead to one question about 35. An empty list ends
    // here without a message.
    if (records.isEmpty() ||
        !mayOpen(records.size() == 1 ? QStringLiteral("This search opens")
                                     : QStringLiteral("These %1 searches open").arg(records.size()),
                 count))
        return;
    QList<SearchRecord> again;
    QStringList addresses;
    addresses.reserve(count);
    for (qsizetype i = 0; i < records.size(); ++i) {
        addresses += composeSearch(records[i].request, records[i].today, rules[i]).texts();
        SearchRecord run = records[i];
        // Only the time is taken from a record made for now. The day and the rules stay as
        // recorded, so the new entry can itself be run again with the same result.
        run.time = recordOf(run.request, now).time;
        again.append(run);
    }
    open(again, addresses);
}

std::optional<SearchRunner::ListRun> SearchRunner::listRun(const SearchRequest& request,
                                                           const QStringList& phrases,
                                                           const QDateTime& now) const
{
    const std::optional<AddressRules> rules = chosenRules();
    if (!rules)
        return std::nullopt;
    ListRun run{*rules, {}, 0};
    for (const QString& phrase : phrases) {
        // Blank phrases are skipped without a warning and make no record. Trimming serves this
        // test alone; the phrase goes into the request as it was given.
        if (phrase.trimmed().isEmpty())
            continue;
        SearchRequest one = request;
        one.firstPhrase = phrase;
        // Every phrase shares the rest of the search: the first one's check
        // warns for all, and each phrase makes as many addresses.
        if (run.records.isEmpty()) {
            const std::optional<qint64> count = countOrWarn(one, now.date(), run.rules);
            if (!count)
                return std::nullopt;
            run.count = *count;
        } else if (const QString problem = phraseLengthRefusal(one); !problem.isEmpty()) {
            // One phrase refused for its length stops the whole list, not just that phrase.
            ShowWarningMessage(problem);
            return std::nullopt;
        }
        run.records.append(recordOf(one, now, run.rules.name));
    }
    if (run.records.isEmpty()) {
        ShowWarningMessage(kEnterPhraseWarning);
        return std::nullopt;
    }
    // Until here count holds the addresses of one phrase. Five phrases with one blank leave four
    // records; at 12 addresses each the total is 48.
    run.count *= run.records.size();
    return run;
}

QStringList SearchRunner::addressesOf(const ListRun& run)
{
    QStringList addresses;
    addresses.reserve(run.count);
    for (const SearchRecord& record : run.records)
        addresses += composeSearch(record.request, record.today, run.rules).texts();
    return addresses;
}

void SearchRunner::runList(const SearchRequest& request, const QStringList& phrases,
                           const QDateTime& now)
{
    const auto run = listRun(request, phrases, now);
    if (run && mayOpen(QStringLiteral("This list of %1 phrases opens").arg(run->records.size()),
                       run->count))
        open(run->records, addressesOf(*run));
}

qint64 SearchRunner::copyListAddresses(const SearchRequest& request, const QStringList& phrases,
                                       QDate today)
{
    // The records made here serve the composing and are then dropped, so only the date matters and
    // the hour has no effect.
    const auto run = listRun(request, phrases, QDateTime(today, QTime(12, 0)));
    if (!run || !mayCopy(QStringLiteral("This list of %1 phrases makes").arg(run->records.size()),
                         run->count))
        return 0;
    const QStringList addresses = addressesOf(*run);
    CopyToClip(addresses.join(QStringLiteral("\r\n")));
    return addresses.size();
}

qint64 SearchRunner::copyAddresses(const SearchRequest& request, QDate today)
{
    const std::optional<AddressRules> rules = chosenRules();
    if (!rules)
        return 0;
    const std::optional<qint64> count = countOrWarn(request, today, *rules);
    if (!count || !mayCopy(QStringLiteral("This search makes"), *count))
        return 0;
    const QStringList addresses = composeSearch(request, today, *rules).texts();
    CopyToClip(addresses.join(QStringLiteral("\r\n")));
    return addresses.size();
}

void SearchRunner::stop()
{
    // m_opener is a QPointer, so it is null after the opener has been deleted as well as before
    // the first run.
    if (m_opener)
        m_opener->stop();
}

bool SearchRunner::mayOpen(const QString& what, qint64 count) const
{
    // The fixed limit comes first and cannot be answered away: 10001 addresses are refused even
    // with askAbove at 0, which turns the question off. With askAbove at 20, 20 addresses open
    // without a question and 21 ask.
    if (count > kMostAddressesOpened) {
        ShowWarningMessage(QStringLiteral("%1 %2 addresses, more than the %3 that can be opened "
                                          "at once. Choose a shorter period or a longer split.")
                               .arg(what)
                               .arg(count)
                               .arg(kMostAddressesOpened));
        return false;
    }
    return m_options.askAbove <= 0 || count <= m_options.askAbove ||
           ConfirmMessage(QStringLiteral("%1 %2 addresses. Open them all?").arg(what).arg(count));
}

void SearchRunner::open(const QList<SearchRecord>& records, const QStringList& addresses)
{
    if (addresses.isEmpty())
        return;
    // One run at a time: a new search ends the pauses of the one before.
    stop();
    auto* opener = new AddressOpener(m_options, addresses, this);
    m_opener = opener;
    // The signals are connected before start(), so nothing emitted while it runs is missed.
    connect(opener, &AddressOpener::progress, this, &SearchRunner::openingProgress);
    connect(opener, &AddressOpener::failed, this, [this](const QString& message) {
        ShowErrorMessage(message);
        Q_EMIT browserFailed();
    });
    // deleteLater() is needed because this runs inside the opener's own signal. m_opener is
    // cleared only while it still names this opener, so an older one that finishes late does not
    // make stop() and isOpening() lose the newer.
    connect(opener, &AddressOpener::finished, this, [this, opener] {
        opener->deleteLater();
        if (m_opener == opener)
            m_opener = nullptr;
        Q_EMIT openingFinished();
    });
    opener->start();

    // The record follows the opening, so a history that cannot be written
    // never stands between the user and the search.
    if (!m_options.keepHistory || m_historyFile.isEmpty())
        return;
    // All records go in one call, and recorded() is emitted only if it did not throw. A failure
    // shows its message and leaves the opening as it is.
    try {
        SearchHistory(m_historyFile).appendAll(records);
        Q_EMIT recorded();
    } catch (const FileError& error) {
        ShowErrorMessage(error.message() + u'.');
    }
}

void runSearch(const SearchRequest& request, QDate today)
{
    SearchRunner runner;
    runner.run(request, QDateTime(today, QTime(12, 0)));
}
