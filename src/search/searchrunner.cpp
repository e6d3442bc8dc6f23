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
    if (!addressesOrWarn(request, now.date()))
        return;
    open(recordOf(request, now));
}

void SearchRunner::runAgain(const SearchRecord& record, const QDateTime& now)
{
    SearchRecord again = record;
    again.time = recordOf(record.request, now).time;
    open(again);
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

void SearchRunner::open(const SearchRecord& record)
{
    const QStringList addresses = addressesOf(record);
    if (addresses.isEmpty())
        return;
    if (m_options.askAbove > 0 && addresses.size() > m_options.askAbove &&
        !ConfirmMessage(
            QStringLiteral("This search opens %1 addresses. Open them all?").arg(addresses.size())))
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
        SearchHistory(m_historyFile).append(record);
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
