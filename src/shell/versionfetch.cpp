// The version request's module: the only code of the program that uses Qt's
// network stack.

#include "shell/versionfetch.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>

#include <utility>

namespace {

class Request : public QObject
{
public:
    Request(const VersionFetch& fetch, QObject* parent, VersionFetchDone done)
        : QObject(parent), m_limit(fetch.bodyLimit), m_done(std::move(done)),
          m_manager(new QNetworkAccessManager(this))
    {
        // The manager's own cookie jar holds cookies in memory while it lives.
        m_manager->setProxy(QNetworkProxy::NoProxy);
        m_manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);

        QNetworkRequest request{QUrl(fetch.address)};
        request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        for (const auto& [name, value] : fetch.headers)
            request.setRawHeader(name, value);
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setProtocol(QSsl::TlsV1_2OrLater);
        tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
        if (fetch.trustedPem)
            tls.setCaCertificates(QSslCertificate::fromData(*fetch.trustedPem));
        request.setSslConfiguration(tls);

        m_reply = m_manager->get(request);
        // Qt would otherwise take in whatever the server sends before we read it.
        m_reply->setReadBufferSize(m_limit + 1);
        connect(m_reply, &QNetworkReply::readyRead, this, &Request::readBody);
        // A server that never finishes its headers is cut off early.
        m_headerDeadline.setSingleShot(true);
        connect(&m_headerDeadline, &QTimer::timeout, m_reply, &QNetworkReply::abort);
        connect(m_reply, &QNetworkReply::metaDataChanged, &m_headerDeadline, &QTimer::stop);
        m_headerDeadline.start(fetch.headerTimeout);
        connect(m_reply, &QNetworkReply::finished, this, &Request::replyFinished);
        m_deadline.setSingleShot(true);
        connect(&m_deadline, &QTimer::timeout, m_reply, &QNetworkReply::abort);
        m_deadline.start(fetch.timeout);
    }

private:
    void readBody()
    {
        m_body += m_reply->readAll();
        // Aborting finishes the reply at once, so nothing may follow it here.
        if (m_body.size() > m_limit)
            m_reply->abort();
    }

    void replyFinished()
    {
        m_deadline.stop();
        m_headerDeadline.stop();
        VersionFetchResult result;
        const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (m_reply->error() == QNetworkReply::NoError && status >= 200 && status < 300) {
            result.ok = true;
            result.body = m_body + m_reply->readAll();
            result.contentEncoding = m_reply->rawHeader("Content-Encoding");
            result.contentType = m_reply->rawHeader("Content-Type");
        }
        m_reply->disconnect(this);
        deleteLater();
        m_done(result);
    }

    qsizetype m_limit;
    VersionFetchDone m_done;
    QNetworkAccessManager* m_manager;
    QNetworkReply* m_reply = nullptr;
    QTimer m_deadline;
    QTimer m_headerDeadline;
    QByteArray m_body;
};

} // namespace

extern "C" Q_DECL_EXPORT QObject*
torvaneStartVersionFetch(const VersionFetch& fetch, QObject* parent, const VersionFetchDone& done)
{
    return new Request(fetch, parent, done);
}

// The module's entry point has the type that the program looks it up as.
[[maybe_unused]] static constexpr StartVersionFetch kEntryPoint = &torvaneStartVersionFetch;
