#include "shell/versioncheck.h"

#include "common/clock.h"
#include "common/trustedfolder.h"
#include "settings/appglobals.h"
#include "shell/versionfetch.h"
#include "shell/versionreply.h"
#include "shell/versionstamp.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QLocale>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

constexpr std::chrono::seconds kTimeout{15};
// A real server sends its headers at once; one that keeps sending them is cut off.
constexpr std::chrono::seconds kHeaderTimeout{5};

constexpr char kAccept[] = "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";
constexpr char kUserAgent[] = "Mozilla/3.0 (compatible; Indy Library)";
// Naming the codings ourselves keeps Qt from inflating the body, so the
// size limit applies to the compressed and the inflated body alike.
constexpr char kAcceptEncoding[] = "deflate, gzip, identity";

} // namespace

StartVersionFetch loadedVersionFetch()
{
    static const StartVersionFetch start =
        loadVersionFetch(versionFetchFolders(QCoreApplication::applicationDirPath()));
    return start;
}

QString installedVersionFetchFolder(const QString& programDir)
{
    return QDir::cleanPath(QDir(programDir).filePath(QStringLiteral(TORVANE_FETCH_DIR_FROM_BIN)));
}

QStringList versionFetchFolders(const QString& programDir)
{
    // A program carried about as one folder has its module beside it.
    QStringList folders;
    for (const QString& folder :
         {installedVersionFetchFolder(programDir), QDir::cleanPath(programDir)}) {
        if (isTrustedFolder(folder))
            folders.append(folder);
    }
    return folders;
}

StartVersionFetch loadVersionFetch(const QStringList& folders)
{
    for (const QString& folder : folders) {
        // The whole file name, so that the file tested is the file loaded and
        // QLibrary tries no other name beside it.
        const QString file =
            QDir(folder).filePath(QLatin1String(kVersionFetchModule) + QStringLiteral(".so"));
        if (!isTrustedFile(file))
            continue;
        QLibrary module(file);
        if (const auto found =
                reinterpret_cast<StartVersionFetch>(module.resolve(kStartVersionFetchName)))
            return found;
    }
    return nullptr;
}

VersionChecker::VersionChecker(QString endpoint, std::chrono::milliseconds timeout,
                               std::optional<QByteArray> trustedPem, QObject* parent)
    : QObject(parent), m_endpoint(std::move(endpoint)), m_timeout(timeout),
      m_trustedPem(std::move(trustedPem))
{}

void VersionChecker::start()
{
    if (m_request)
        return;
    const StartVersionFetch startFetch = loadedVersionFetch();
    if (!startFetch) {
        QTimer::singleShot(0, this, &VersionChecker::finished);
        return;
    }
    VersionFetch fetch;
    // The time stamp keeps caches on the way from answering in the server's stead.
    const QString stamp = versionTimeStamp(currentClock().now().time(), QLocale());
    fetch.address = m_endpoint + QStringLiteral("?v=") + stamp;
    fetch.headers = {
        {"Accept", kAccept}, {"User-Agent", kUserAgent}, {"Accept-Encoding", kAcceptEncoding}};
    fetch.timeout = m_timeout;
    fetch.trustedPem = m_trustedPem;
    fetch.bodyLimit = kVersionReplyLimit;
    fetch.headerTimeout = std::min<std::chrono::milliseconds>(m_timeout, kHeaderTimeout);
    m_request = startFetch(fetch, this, [this](const VersionFetchResult& result) {
        m_request = nullptr;
        if (result.ok)
            announce(readVersionReply(result.body, result.contentEncoding, result.contentType));
        Q_EMIT finished();
    });
}

void VersionChecker::announce(const QString& version)
{
    if (version.isEmpty())
        return;
    SOFTCHECKEDVERSION = version;
    if (compareVersions(version, SOFTVERSION) > 0)
        Q_EMIT newerVersionFound(version);
}

VersionChecker* CheckVersion()
{
    // Loading the whole system store here would hold up the window for a
    // noticeable moment; the network thread looks certificates up as needed.
    auto* checker =
        new VersionChecker(VersionURL, kTimeout, std::nullopt, QCoreApplication::instance());
    QObject::connect(checker, &VersionChecker::finished, checker, &QObject::deleteLater);
    checker->start();
    return checker;
}
