#pragma once

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>

#include <chrono>
#include <optional>

class QSslSocket;

// A certificate authority and server certificates made for one test run with
// the openssl command, in a folder the caller keeps until the run ends.
struct TestCertificates
{
    QSslCertificate authority; // the one the test trusts
    QSslCertificate server;    // for 127.0.0.1, issued by authority
    QSslKey serverKey;
    QSslCertificate selfSigned; // for 127.0.0.1, vouched for by nobody
    QSslKey selfSignedKey;
};

// Empty, with the reason in error, when openssl is missing or fails.
std::optional<TestCertificates> makeTestCertificates(const QString& folder, QString* error);

// An HTTPS server on 127.0.0.1 for one test: it records each request head and
// answers with the bytes it was given, as they are.
class LocalHttpsServer : public QTcpServer
{
    Q_OBJECT

public:
    enum class Mode
    {
        Answer,      // TLS, then the response once the request head is in
        Silent,      // takes the connection and never says a word
        HeaderFlood, // a status line, then header lines without end
        BodyFlood,   // headers of a chunked body, then chunks without end
    };

    LocalHttpsServer(QSslCertificate certificate, QSslKey key, QObject* parent = nullptr);

    // Starts listening on a free port of 127.0.0.1.
    bool start();
    // "https://127.0.0.1:<port>" + path.
    QString address(const QString& path) const;

    Mode mode = Mode::Answer;
    QByteArray response;
    std::chrono::milliseconds delay{0}; // between the request and the response

    // Each request's head: request line and header lines, up to the blank line.
    QList<QByteArray> requests;

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void answer(QSslSocket* socket);
    void flood(QSslSocket* socket);

    QSslCertificate m_certificate;
    QSslKey m_key;
};

// A whole HTTP/1.1 response with a Content-Length and "Connection: close".
QByteArray httpResponse(int status, const QByteArray& body, const QList<QByteArray>& headers = {});
