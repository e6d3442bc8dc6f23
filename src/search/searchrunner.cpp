#include "search/searchrunner.h"

#include "common/clipboard.h"
#include "common/fileerror.h"
#include "common/messages.h"
#include "search/addressopener.h"
#include "search/searchhistory.h"

namespace {

// The addresses of a request composed with rules, or nothing after the
// warning the window shows.
std::optional<QStringList> addressesOrWarn(const SearchRequest& request, QDate today,
                                           const AddressRules& rules)
{
    const ComposedSearch composed = composeSearch(request, today, rules);
    if (!composed.check.ok()) {
        ShowWarningMessage(composed.check.message());
        return std::nullopt;
    }
    // Filters that narrow nothing ticked would quietly search without them.
    if (filtersApplyToNone(request, rules) && !composed.addresses.isEmpty()) {
        ShowWarningMessage(
            QStringLiteral("The filters apply to none of the ticked post types: ") +
            filtersApplyingToNothingTicked(request, rules).join(QStringLiteral(", ")));
        return std::nullopt;
    }
    if (composed.addresses.isEmpty()) {
        ShowWarningMessage(kSelectPostTypeWarning);
        return std::nullopt;
    }
    return composed.texts();
}

std::optional<AddressRules> rulesOrWarn(const AddressRuleBook& book, const QString& name,
                                        const QString& whose)
{
    if (const AddressRules* rules = book.find(name))
        return *rules;
    const RuleSetEntry* entry = book.entry(name);
    QString message =
        QStringLiteral("%1 address form \"%2\" is not there any more").arg(whose, name);
    if (entry && !entry->problem.isEmpty())
        message = QStringLiteral("%1 address form \"%2\" cannot be used: %3")
                      .arg(whose, name, entry->problem);
    ShowWarningMessage(message);
    return std::nullopt;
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
    const std::optional<QStringList> addresses = addressesOrWarn(request, now.date(), *rules);
    if (!addresses)
        return;
    open({recordOf(request, now, rules->name)}, *addresses);
}

void SearchRunner::runAgain(const SearchRecord& record, const QDateTime& now)
{
    const std::optional<AddressRules> rules =
        rulesOrWarn(ruleBook(), record.rules, QStringLiteral("This search's"));
    if (!rules)
        return;
    const std::optional<QStringList> addresses =
        addressesOrWarn(record.request, record.today, *rules);
    if (!addresses)
        return;
    SearchRecord again = record;
    again.time = recordOf(record.request, now).time;
    open({again}, *addresses);
}

std::optional<std::pair<QList<SearchRecord>, QStringList>>
SearchRunner::listRun(const SearchRequest& request, const QStringList& phrases,
                      const QDateTime& now)
{
    const std::optional<AddressRules> rules = chosenRules();
    if (!rules)
        return std::nullopt;
    QList<SearchRecord> records;
    QStringList addresses;
    for (const QString& phrase : phrases) {
        if (phrase.trimmed().isEmpty())
            continue;
        SearchRequest one = request;
        one.firstPhrase = phrase;
        // Every phrase shares the rest of the search: the first one's check
        // warns for all.
        if (records.isEmpty()) {
            const std::optional<QStringList> first = addressesOrWarn(one, now.date(), *rules);
            if (!first)
                return std::nullopt;
            addresses += *first;
        } else {
            addresses += composeSearch(one, now.date(), *rules).texts();
        }
        records.append(recordOf(one, now, rules->name));
    }
    if (records.isEmpty()) {
        ShowWarningMessage(kEnterPhraseWarning);
        return std::nullopt;
    }
    return std::pair{records, addresses};
}

void SearchRunner::runList(const SearchRequest& request, const QStringList& phrases,
                           const QDateTime& now)
{
    if (const auto run = listRun(request, phrases, now))
        open(run->first, run->second);
}

bool SearchRunner::copyListAddresses(const SearchRequest& request, const QStringList& phrases,
                                     QDate today)
{
    const auto run = listRun(request, phrases, QDateTime(today, QTime(12, 0)));
    if (!run)
        return false;
    CopyToClip(run->second.join(QStringLiteral("\r\n")));
    return true;
}

bool SearchRunner::copyAddresses(const SearchRequest& request, QDate today)
{
    const std::optional<AddressRules> rules = chosenRules();
    if (!rules)
        return false;
    const std::optional<QStringList> addresses = addressesOrWarn(request, today, *rules);
    if (!addresses)
        return false;
    CopyToClip(addresses->join(QStringLiteral("\r\n")));
    return true;
}

void SearchRunner::stop()
{
    if (m_opener)
        m_opener->stop();
}

void SearchRunner::open(const QList<SearchRecord>& records, const QStringList& addresses)
{
    if (addresses.isEmpty())
        return;
    const QString what = records.size() == 1
                             ? QStringLiteral("This search")
                             : QStringLiteral("This list of %1 phrases").arg(records.size());
    if (m_options.askAbove > 0 && addresses.size() > m_options.askAbove &&
        !ConfirmMessage(QStringLiteral("%1 opens %2 addresses. Open them all?")
                            .arg(what)
                            .arg(addresses.size())))
        return;
    // One run at a time: a new search ends the pauses of the one before.
    stop();
    auto* opener = new AddressOpener(m_options, addresses, this);
    m_opener = opener;
    connect(opener, &AddressOpener::progress, this, &SearchRunner::openingProgress);
    connect(opener, &AddressOpener::failed, this, [this](const QString& message) {
        ShowErrorMessage(message);
        Q_EMIT browserFailed();
    });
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
    try {
        SearchHistory(m_historyFile).appendAll(records);
        Q_EMIT recorded();
    } catch (const FileError& error) {
        ShowErrorMessage(error.message() + u'.');
    }
}

void RunSearch(const SearchRequest& request, QDate today)
{
    SearchRunner runner;
    runner.run(request, QDateTime(today, QTime(12, 0)));
}
