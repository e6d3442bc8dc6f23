#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QString>
#include <QTimer>

#include <chrono>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

// One check of the newest version with the maker's server, asynchronous so
// the windows stay usable meanwhile. A version that the server names is kept
// in SOFTCHECKEDVERSION; one newer than this build's opens VersionForm. Every
// failure (no answer, a refused or unverified server, a status outside 2xx,
// a body that is too large or does not begin with a version) ends the check
// silently.
class VersionChecker : public QObject
{
    Q_OBJECT

public:
    // endpoint: the version page, to which "?v=" and a time stamp are added.
    // timeout: the longest the whole request may take.
    // trusted: the certificate authorities that may vouch for the server;
    // without them the system's trust store, read as the check needs it.
    VersionChecker(QString endpoint, std::chrono::milliseconds timeout,
                   std::optional<QList<QSslCertificate>> trusted = std::nullopt,
                   QObject* parent = nullptr);

    // Sends the request and returns at once; does nothing while one is under way.
    void start();

Q_SIGNALS:
    // The check is over, whatever its outcome. A notice it opened may still be showing.
    void finished();

private:
    void readBody();
    void replyFinished();
    void announce(const QString& version);

    QString m_endpoint;
    std::chrono::milliseconds m_timeout;
    std::optional<QList<QSslCertificate>> m_trusted;
    QNetworkAccessManager* m_manager;
    QNetworkReply* m_reply = nullptr;
    QTimer m_deadline;
    QByteArray m_body;
};

// Asks the maker's server for the newest version and announces a newer one.
// Returns at once; the answer arrives later. Every failure is silent.
void CheckVersion();
