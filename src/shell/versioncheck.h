#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <optional>

// One check of the newest version with the maker's server, asynchronous so
// the windows stay usable meanwhile. A version that the server names is kept
// in SOFTCHECKEDVERSION; one newer than this build's opens VersionForm. Every
// failure (no answer, a refused or unverified server, a status outside 2xx,
// a body that is too large or does not begin with a version, a network module
// that cannot be loaded) ends the check silently.
class VersionChecker : public QObject
{
    Q_OBJECT

public:
    // endpoint: the version page, to which "?v=" and a time stamp are added.
    // timeout: the longest the whole request may take.
    // trustedPem: the certificate authorities, in PEM, that may vouch for the
    // server; without them the system's trust store, read as the check needs it.
    VersionChecker(QString endpoint, std::chrono::milliseconds timeout,
                   std::optional<QByteArray> trustedPem = std::nullopt, QObject* parent = nullptr);

    // Sends the request and returns at once; does nothing while one is under way.
    void start();

Q_SIGNALS:
    // The check is over, whatever its outcome. A notice it opened may still be showing.
    void finished();

private:
    void announce(const QString& version);

    QString m_endpoint;
    std::chrono::milliseconds m_timeout;
    std::optional<QByteArray> m_trustedPem;
    QPointer<QObject> m_request;
};

// Asks the maker's server for the newest version and announces a newer one.
// Returns at once; the answer arrives later. Every failure is silent.
void CheckVersion();
