#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <optional>

// One request for the address rules the maker publishes, made only when the
// user asks for it, through the version check's network module and with its
// TLS rules: no proxy, no redirect, and a server that proves its name with a
// certificate the trusted authorities vouch for.
class RulesFetcher : public QObject
{
    Q_OBJECT

public:
    // timeout: the longest the whole request may take. bodyLimit: a longer
    // body ends the request as a failure. trustedPem: the certificate
    // authorities, in PEM, that may vouch for the server; without them the
    // system's trust store.
    RulesFetcher(QString address, std::chrono::milliseconds timeout, qsizetype bodyLimit,
                 std::optional<QByteArray> trustedPem = std::nullopt, QObject* parent = nullptr);

    // Sends the request and returns at once; does nothing while one is under way.
    void start();

Q_SIGNALS:
    // The request is over. reached: a 2xx reply without a content coding,
    // read whole within the limits, whose bytes body holds; on any failure
    // (no module, no answer in time, an unverified server) false.
    void finished(bool reached, const QByteArray& body);

private:
    QString m_address;
    std::chrono::milliseconds m_timeout;
    qsizetype m_bodyLimit;
    std::optional<QByteArray> m_trustedPem;
    QPointer<QObject> m_request;
};

inline constexpr std::chrono::seconds kRulesFetchTimeout{15};
