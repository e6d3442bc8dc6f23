/*
 * Makes throwaway certificates by running the openssl command, and serves prepared bytes over TLS
 * on the loopback. An accepted descriptor becomes a socket that gathers bytes up to the blank
 * line, records the head and calls answer(), which writes response after delay or hands over to
 * flood(). mode, response and delay are read while connections are handled, so a test sets them
 * before its client connects. The owner's event loop has to run while the client waits.
 */
#include "localhttpsserver.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>

#include <memory>
#include <utility>

namespace {

// Blocks for up to 30 seconds. A missing program, a time-out, a crash and a non-zero exit code all
// count as failure, and openssl's merged output goes into error to explain it.
bool runOpenssl(const QString& folder, const QStringList& arguments, QString* error)
{
    QProcess openssl;
    openssl.setWorkingDirectory(folder);
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"), arguments);
    if (!openssl.waitForFinished(30000) || openssl.exitStatus() != QProcess::NormalExit ||
        openssl.exitCode() != 0) {
        *error = QStringLiteral("openssl %1: %2 %3")
                     .arg(arguments.join(u' '), openssl.errorString(),
                          QString::fromLocal8Bit(openssl.readAll()));
        return false;
    }
    return true;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList newKeyArguments(const QString& keyFile)
{
    // -nodes leaves the key unencrypted, so openssl asks for no passphrase and QSslKey needs none.
    return {QStringLiteral("-newkey"),
            QStringLiteral("ec"),
            QStringLiteral("-pkeyopt"),
            QStringLiteral("ec_paramgen_curve:prime256v1"),
            QStringLiteral("-nodes"),
            QStringLiteral("-keyout"),
            keyFile};
}

} // namespace

std::optional<TestCertificates> makeTestCertificates(const QString& folder, QString* error)
{
    const QString days = QStringLiteral("2");
    QFile extensions(QDir(folder).filePath(QStringLiteral("server.ext")));
    if (!extensions.open(QIODevice::WriteOnly)) {
        *error = extensions.errorString();
        return std::nullopt;
    }
    extensions.write("subjectAltName=IP:127.0.0.1\n"
                     "basicConstraints=CA:FALSE\n"
                     "keyUsage=critical,digitalSignature\n"
                     "extendedKeyUsage=serverAuth\n");
    extensions.close();

    // The order matters: the third step signs server.csr with ca.pem and ca.key, which the first
    // two write. The fourth depends on none of them.
    const QStringList steps[] = {
        QStringList{QStringLiteral("req"), QStringLiteral("-x509")} +
            newKeyArguments(QStringLiteral("ca.key")) +
            QStringList{
                QStringLiteral("-out"), QStringLiteral("ca.pem"), QStringLiteral("-days"), days,
                QStringLiteral("-subj"), QStringLiteral("/CN=Torvane Test CA"),
                QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE"),
                QStringLiteral("-addext"), QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")},
        QStringList{QStringLiteral("req")} + newKeyArguments(QStringLiteral("server.key")) +
            QStringList{QStringLiteral("-out"), QStringLiteral("server.csr"),
                        QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")},
        QStringList{QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                    QStringLiteral("server.csr"), QStringLiteral("-CA"), QStringLiteral("ca.pem"),
                    QStringLiteral("-CAkey"), QStringLiteral("ca.key"),
                    QStringLiteral("-CAcreateserial"), QStringLiteral("-out"),
                    QStringLiteral("server.pem"), QStringLiteral("-days"), days,
                    QStringLiteral("-extfile"), QStringLiteral("server.ext")},
        QStringList{QStringLiteral("req"), QStringLiteral("-x509")} +
            newKeyArguments(QStringLiteral("self.key")) +
            QStringList{QStringLiteral("-out"), QStringLiteral("self.pem"), QStringLiteral("-days"),
                        days, QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                        QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1")},
    };
    for (const QStringList& step : steps) {
        if (!runOpenssl(folder, step, error))
            return std::nullopt;
    }

    const QDir dir(folder);
    TestCertificates made;
    made.authority = QSslCertificate(readFile(dir.filePath(QStringLiteral("ca.pem"))));
    made.server = QSslCertificate(readFile(dir.filePath(QStringLiteral("server.pem"))));
    // QSslKey has to be told the algorithm; Ec matches the keys newKeyArguments() asks for.
    made.serverKey = QSslKey(readFile(dir.filePath(QStringLiteral("server.key"))), QSsl::Ec);
    made.selfSigned = QSslCertificate(readFile(dir.filePath(QStringLiteral("self.pem"))));
    made.selfSignedKey = QSslKey(readFile(dir.filePath(QStringLiteral("self.key"))), QSsl::Ec);
    if (made.authority.isNull() || made.server.isNull() || made.serverKey.isNull() ||
        made.selfSigned.isNull() || made.selfSignedKey.isNull()) {
        *error = QStringLiteral("openssl wrote certificates that Qt cannot read");
        return std::nullopt;
    }
    return made;
}

LocalHttpsServer::LocalHttpsServer(QSslCertificate certificate, QSslKey key, QObject* parent)
    : QTcpServer(parent), m_certificate(std::move(certificate)), m_key(std::move(key))
{}

bool LocalHttpsServer::start()
{
    return listen(QHostAddress::LocalHost, 0);
}

// Call after start() has succeeded: serverPort() is 0 until the server listens.
QString LocalHttpsServer::address(const QString& path) const
{
    return QStringLiteral("https://127.0.0.1:%1%2").arg(serverPort()).arg(path);
}

void LocalHttpsServer::incomingConnection(qintptr descriptor)
{
    // Made here because QTcpServer's own version would create a plain QTcpSocket. The socket never
    // joins the pending connections, so this class alone looks after it.
    auto* socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    // No handshake is started and no signal connected, so the socket stays until the server, its
    // parent, is destroyed.
    if (mode == Mode::Silent)
        return;
    QSslConfiguration tls = socket->sslConfiguration();
    tls.setLocalCertificate(m_certificate);
    tls.setPrivateKey(m_key);
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    socket->setSslConfiguration(tls);
    auto head = std::make_shared<QByteArray>();
    connect(socket, &QSslSocket::readyRead, this, [this, socket, head] {
        if (head->endsWith("\r\n\r\n")) {
            socket->readAll(); // answered already; a body is of no interest
            return;
        }
        *head += socket->readAll();
        const qsizetype end = head->indexOf("\r\n\r\n");
        if (end < 0)
            return;
        requests << head->left(end);
        // Drops body bytes but keeps the blank line, the mark tested above for an answered
        // request. With "GET / HTTP/1.1\r\n\r\nabc" end is 14 and 18 bytes stay.
        head->truncate(end + 4);
        answer(socket);
    });
    connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    socket->startServerEncryption();
}

void LocalHttpsServer::flood(QSslSocket* socket)
{
    socket->write(mode == Mode::HeaderFlood
                      ? QByteArray("HTTP/1.1 200 OK\r\n")
                      : QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"));
    const QByteArray pad(1000, 'a');
    // 3e8 is 1000 in hexadecimal, the length of pad; change both together or the chunks no longer
    // parse.
    const QByteArray piece = mode == Mode::HeaderFlood ? QByteArray("X-Pad: " + pad + "\r\n")
                                                       : QByteArray("3e8\r\n" + pad + "\r\n");
    QByteArray block;
    for (int i = 0; i < 256; ++i)
        block += piece;
    // Keep about a megabyte on its way, for as long as the client listens.
    const auto more = [socket, block] {
        // Plain and encrypted bytes both count, as data waits first in one buffer and then in the
        // other.
        while (socket->encryptedBytesToWrite() + socket->bytesToWrite() < (1 << 20))
            socket->write(block);
    };
    // Each time the system takes some bytes the buffer is filled up again. The direct call below
    // starts the cycle, for without a first write the signal would not come.
    connect(socket, &QSslSocket::encryptedBytesWritten, socket, more);
    more();
}

void LocalHttpsServer::answer(QSslSocket* socket)
{
    if (mode == Mode::HeaderFlood || mode == Mode::BodyFlood) {
        flood(socket);
        return;
    }
    // With socket as context the timer is dropped if the client leaves first and the socket is
    // deleted. response is read when the timer fires.
    QTimer::singleShot(delay, socket, [this, socket] {
        socket->write(response);
        socket->disconnectFromHost();
    });
}

QByteArray httpResponse(int status, const QByteArray& body, const QList<QByteArray>& headers)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + " Status\r\n";
    for (const QByteArray& header : headers)
        out += header + "\r\n";
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    return out + body;
}
