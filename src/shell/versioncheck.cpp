#include "shell/versioncheck.h"

#include "app/appglobals.h"
#include "common/clock.h"
#include "shell/versionform.h"
#include "shell/versionreply.h"
#include "shell/versionstamp.h"

#include <QCoreApplication>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QUrl>

#include <utility>

namespace {

constexpr std::chrono::seconds kTimeout{15};

constexpr char kAccept[] = "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";
constexpr char kUserAgent[] = "Mozilla/3.0 (compatible; Indy Library)";
// Naming the codings ourselves keeps Qt from inflating the body, so the
// size limit applies to the compressed and the inflated body alike.
constexpr char kAcceptEncoding[] = "deflate, gzip, identity";

} // namespace

VersionChecker::VersionChecker(QString endpoint, std::chrono::milliseconds timeout,
                               std::optional<QList<QSslCertificate>> trusted, QObject* parent)
    : QObject(parent), m_endpoint(std::move(endpoint)), m_timeout(timeout),
      m_trusted(std::move(trusted)), m_manager(new QNetworkAccessManager(this))
{
    // The manager's own cookie jar holds cookies in memory while it lives.
    m_manager->setProxy(QNetworkProxy::NoProxy);
    m_manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        if (m_reply)
            m_reply->abort();
    });
}

void VersionChecker::start()
{
    if (m_reply)
        return;
    // The time stamp keeps caches on the way from answering in the server's stead.
    const QString stamp = versionTimeStamp(currentClock().now().time(), QLocale());
    QNetworkRequest request(QUrl(m_endpoint + QStringLiteral("?v=") + stamp));
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setRawHeader("Accept", kAccept);
    request.setRawHeader("User-Agent", kUserAgent);
    request.setRawHeader("Accept-Encoding", kAcceptEncoding);

    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (m_trusted)
        tls.setCaCertificates(*m_trusted);
    request.setSslConfiguration(tls);

    m_body.clear();
    m_reply = m_manager->get(request);
    connect(m_reply, &QNetworkReply::readyRead, this, &VersionChecker::readBody);
    connect(m_reply, &QNetworkReply::finished, this, &VersionChecker::replyFinished);
    m_deadline.start(m_timeout);
}

void VersionChecker::readBody()
{
    if (!m_reply)
        return;
    m_body += m_reply->readAll();
    // Aborting finishes the reply at once, so nothing may follow it here.
    if (m_body.size() > kVersionReplyLimit)
        m_reply->abort();
}

void VersionChecker::replyFinished()
{
    if (!m_reply)
        return;
    m_deadline.stop();
    QNetworkReply* reply = std::exchange(m_reply, nullptr);
    reply->deleteLater();

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300) {
        m_body += reply->readAll();
        announce(readVersionReply(m_body, reply->rawHeader("Content-Encoding"),
                                  reply->rawHeader("Content-Type")));
    }
    m_body.clear();
    Q_EMIT finished();
}

void VersionChecker::announce(const QString& version)
{
    if (version.isEmpty())
        return;
    SOFTCHECKEDVERSION = version;
    if (compareVersions(version, SOFTVERSION) > 0 && VersionForm)
        VersionForm->open();
}

void CheckVersion()
{
    // Loading the whole system store here would hold up the window for a
    // noticeable moment; the network thread looks certificates up as needed.
    auto* checker =
        new VersionChecker(VersionURL, kTimeout, std::nullopt, QCoreApplication::instance());
    QObject::connect(checker, &VersionChecker::finished, checker, &QObject::deleteLater);
    checker->start();
}
