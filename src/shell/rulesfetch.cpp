#include "shell/rulesfetch.h"

#include "shell/versioncheck.h"
#include "shell/versionfetch.h"

#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

// A real server sends its headers at once; one that keeps sending them is cut off.
constexpr std::chrono::seconds kHeaderTimeout{5};

} // namespace

RulesFetcher::RulesFetcher(QString address, std::chrono::milliseconds timeout, qsizetype bodyLimit,
                           std::optional<QByteArray> trustedPem, QObject* parent)
    : QObject(parent), m_address(std::move(address)), m_timeout(timeout), m_bodyLimit(bodyLimit),
      m_trustedPem(std::move(trustedPem))
{}

void RulesFetcher::start()
{
    if (m_request)
        return;
    const StartVersionFetch startFetch = loadedVersionFetch();
    if (!startFetch) {
        QTimer::singleShot(0, this, [this] { Q_EMIT finished(false, {}); });
        return;
    }
    VersionFetch fetch;
    fetch.address = m_address;
    // The bytes are checked as they are; a compressed body would need reading first.
    fetch.headers = {{"Accept", "application/json"}, {"Accept-Encoding", "identity"}};
    fetch.timeout = m_timeout;
    fetch.trustedPem = m_trustedPem;
    fetch.bodyLimit = m_bodyLimit;
    fetch.headerTimeout = std::min<std::chrono::milliseconds>(m_timeout, kHeaderTimeout);
    m_request = startFetch(fetch, this, [this](const VersionFetchResult& result) {
        m_request = nullptr;
        const QByteArray coding = result.contentEncoding.trimmed().toLower();
        const bool reached = result.ok && (coding.isEmpty() || coding == "identity");
        Q_EMIT finished(reached, reached ? result.body : QByteArray());
    });
}
