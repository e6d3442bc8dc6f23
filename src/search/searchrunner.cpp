/*
 * Carries a search from request to browser: it checks the request, composes the addresses, opens
 * them and records the run. New searches and phrase lists first pass addressesOrWarn, which shows
 * at most one warning; then every run, a repeated one included, goes through open() as a list of
 * records. The addresses opened are composed from those records, so the history describes what was
 * opened. The copy methods share the checks but end at the clipboard. m_opener points to the run
 * in progress, if there is one.
 */
#include "search/searchrunner.h"

#include "common/clipboard.h"
#include "common/fileerror.h"
#include "common/messages.h"
#include "search/addressopener.h"
#include "search/searchhistory.h"

namespace {

// The addresses of a request, or nothing after the warning the window shows.
std::optional<QStringList> addressesOrWarn(const SearchRequest& request, QDate today)
{
    const SearchAddresses result = ComposeSearchAddresses(request, today);
    if (result.phraseMissing) {
        ShowWarningMessage(kEnterPhraseWarning);
        return std::nullopt;
    }
    if (!result.splitRefused.isEmpty()) {
        ShowWarningMessage(result.splitRefused);
        return std::nullopt;
    }
    // Filters that narrow nothing ticked would quietly search without them.
    if (filtersApplyToNone(request) && !result.addresses.isEmpty()) {
        ShowWarningMessage(QStringLiteral("The filters apply to none of the ticked post types: ") +
                           filtersApplyingToNothingTicked(request).join(QStringLiteral(", ")));
        return std::nullopt;
    }
    // The phrase and the split have passed, so an empty list means no post type is ticked. The
    // filter test above requires addresses because filtersApplyToNone is true in this case as
    // well.
    if (result.addresses.isEmpty()) {
        ShowWarningMessage(kSelectPostTypeWarning);
        return std::nullopt;
    }
    return result.addresses;
}

} // namespace

SearchRunner::SearchRunner(QObject* parent) : QObject(parent) {}

void SearchRunner::run(const SearchRequest& request, const QDateTime& now)
{
    // Only the verdict is used here; open() composes the addresses again from the record.
    if (!addressesOrWarn(request, now.date()))
        return;
    open({recordOf(request, now)});
}

void SearchRunner::runAgain(const SearchRecord& record, const QDateTime& now)
{
    SearchRecord again = record;
    // Only the time is renewed. The record keeps its own today, so "This month" recorded in
    // December still opens December's dates when run again in January.
    again.time = recordOf(record.request, now).time;
    open({again});
}

std::optional<QList<SearchRecord>> SearchRunner::listRecords(const SearchRequest& request,
                                                             const QStringList& phrases,
                                                             const QDateTime& now)
{
    QList<SearchRecord> records;
    for (const QString& phrase : phrases) {
        // Blank entries are dropped even if the request has a second phrase, which would otherwise
        // be searched on its own.
        if (phrase.trimmed().isEmpty())
            continue;
        SearchRequest one = request;
        one.firstPhrase = phrase;
        records.append(recordOf(one, now));
    }
    if (records.isEmpty()) {
        ShowWarningMessage(kEnterPhraseWarning);
        return std::nullopt;
    }
    // Every phrase shares the rest of the search: one check warns for all.
    if (!addressesOrWarn(records.first().request, now.date()))
        return std::nullopt;
    return records;
}

void SearchRunner::runList(const SearchRequest& request, const QStringList& phrases,
                           const QDateTime& now)
{
    if (const auto records = listRecords(request, phrases, now))
        open(*records);
}

bool SearchRunner::copyListAddresses(const SearchRequest& request, const QStringList& phrases,
                                     QDate today)
{
    // The records serve only to compose the addresses and are then discarded, so the hour chosen
    // here is never stored.
    const auto records = listRecords(request, phrases, QDateTime(today, QTime(12, 0)));
    if (!records)
        return false;
    QStringList addresses;
    for (const SearchRecord& record : *records)
        addresses += addressesOf(record);
    CopyToClip(addresses.join(QStringLiteral("\r\n")));
    return true;
}

bool SearchRunner::copyAddresses(const SearchRequest& request, QDate today)
{
    const std::optional<QStringList> addresses = addressesOrWarn(request, today);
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

void SearchRunner::open(const QList<SearchRecord>& records)
{
    QStringList addresses;
    for (const SearchRecord& record : records)
        addresses += addressesOf(record);
    if (addresses.isEmpty())
        return;
    const QString what = records.size() == 1
                             ? QStringLiteral("This search")
                             : QStringLiteral("This list of %1 phrases").arg(records.size());
    // A limit of 0 or less turns the question off. With a limit of 20, two post types over 31
    // daily slices make 62 addresses and ask, while exactly 20 do not. Declining returns before
    // stop(), so a run already in progress continues.
    if (m_options.askAbove > 0 && addresses.size() > m_options.askAbove &&
        !ConfirmMessage(QStringLiteral("%1 opens %2 addresses. Open them all?")
                            .arg(what)
                            .arg(addresses.size())))
        return;
    // One run at a time: a new search ends the pauses of the one before.
    stop();
    auto* opener = new AddressOpener(m_options, addresses, this);
    m_opener = opener;
    // The signals are connected before start(), so that nothing emitted during the start is
    // missed.
    connect(opener, &AddressOpener::progress, this, &SearchRunner::openingProgress);
    connect(opener, &AddressOpener::failed, this, [this](const QString& message) {
        ShowErrorMessage(message);
        Q_EMIT browserFailed();
    });
    connect(opener, &AddressOpener::finished, this, [this, opener] {
        // The opener is still emitting its signal here, so it is deleted later, from the event
        // loop. m_opener is cleared only if it still points to this opener; a late finish must not
        // detach a newer run from stop().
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
    // This runs as soon as start() returns, without waiting for finished: a paced run that is
    // stopped later is still recorded. The signal follows only a successful write.
    try {
        SearchHistory(m_historyFile).appendAll(records);
        Q_EMIT recorded();
    } catch (const FileError& error) {
        ShowErrorMessage(error.message() + u'.');
    }
}

// The runner lives for this call only. It has default options and no history file, so nothing is
// recorded and noon is just a filler for the time.
void RunSearch(const SearchRequest& request, QDate today)
{
    SearchRunner runner;
    runner.run(request, QDateTime(today, QTime(12, 0)));
}
