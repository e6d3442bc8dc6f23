/*
 * Runs a VersionChecker against an HTTPS server on the loopback and judges each check by two
 * traces: the string in SOFTCHECKEDVERSION and whether the notice window is visible. The window,
 * notice, certificates and fakes are made once in initTestCase() and shared, while init() and
 * cleanup() reset both traces around each data row. Most tests give the server a response or a
 * mode, call check(), which runs the event loop until the checker reports its end, and then
 * compare. The tests of the module leave the network aside: they copy it into temporary folders
 * with different permissions and see whether loadVersionFetch() takes it.
 */
#include "compression.h"
#include "localhttpsserver.h"
#include "settings/appglobals.h"
#include "shell/ui/versionform.h"
#include "shell/versioncheck.h"
#include "shell/versionreply.h"
#include "windowtest.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

#include <sys/resource.h>

using namespace std::chrono_literals;

namespace {

// request() spells this path out in the request line it expects, so the two change together.
const QString kPath = QStringLiteral("/apps/torvane/version.php");
// What SOFTCHECKEDVERSION holds before each check, to see whether one set it.
const QString kUnset = QStringLiteral("(unset)");

// Gives the value of the first line with this name, ignoring case, or an empty array when there is
// none. Splitting at "\n" leaves a "\r" on each line, which trimmed() removes: "Accept:
// text/html\r" gives "text/html". The request line "GET /apps/torvane/version.php?v=05 HTTP/1.1"
// has no colon and is passed over.
QByteArray header(const QByteArray& head, const QByteArray& name)
{
    for (const QByteArray& line : head.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower())
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

// Builds a response that never announces its length, so a reader learns the size of the body only
// by counting what arrives.
QByteArray chunked(const QByteArray& body)
{
    QByteArray out = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n"
                     "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
    for (qsizetype at = 0; at < body.size(); at += 4096) {
        const QByteArray piece = body.mid(at, 4096);
        out += QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
    }
    // The chunk of size 0 marks the end of the body; an empty body consists of it alone.
    return out + "0\r\n\r\n";
}

} // namespace

class TestVersionCheck : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test finds the slots by name: initTestCase() runs once at the start, init() and cleanup()
    // around every row, and a slot ending in _data supplies the rows of its namesake.
    void initTestCase();
    void init();
    void cleanup();
    void request();
    void reply_data();
    void reply();
    void untrustedServer_data();
    void untrustedServer();
    void silentServerEndsByTimeOut();
    void floodEndsEarlyWithLittleMemory_data();
    void floodEndsEarlyWithLittleMemory();
    void windowTakesInputDuringSlowReply();
    void moduleBesideTheProgram_data();
    void moduleBesideTheProgram();
    void installedModuleTrusted_data();
    void installedModuleTrusted();

private:
    // Runs one check against server and waits until it is over.
    bool check(LocalHttpsServer& server, std::chrono::milliseconds timeout = 10s,
               const QString& host = QStringLiteral("127.0.0.1"), bool trustTestAuthority = true);

    // Declared first and so destroyed last: the folder stays until the members below are gone.
    QTemporaryDir m_folder;
    std::optional<TestCertificates> m_certificates;
    std::unique_ptr<QWidget> m_main;
    QLineEdit* m_edit = nullptr;
    // The clock and the message boxes stay installed in the program for as long as these two
    // objects live.
    std::unique_ptr<FixedClock> m_clock;
    std::unique_ptr<RecordingMessages> m_messages;
    // The notice, opened by a newer version as the program's start-up wires it.
    TVersionForm* m_notice = nullptr;
};

void TestVersionCheck::initTestCase()
{
    QVERIFY(m_folder.isValid());
    QString error;
    m_certificates = makeTestCertificates(m_folder.path(), &error);
    // A failure in initTestCase() keeps the test functions from running, which is why they use
    // m_certificates without asking whether it holds anything.
    QVERIFY2(m_certificates, qPrintable(error));

    initAppGlobals(m_folder.path(), m_folder.path());
    // Locale-dependent formatting then comes out the same on every machine.
    QLocale::setDefault(QLocale::c());
    // request() depends on this being noon: the time of day goes into the v= value it compares.
    m_clock = std::make_unique<FixedClock>(QDateTime(QDate(2026, 3, 1), QTime(12, 0)));
    m_messages = std::make_unique<RecordingMessages>();

    m_main = std::make_unique<QWidget>();
    m_main->setGeometry(100, 80, 700, 500);
    m_edit = new QLineEdit(m_main.get());
    (new QVBoxLayout(m_main.get()))->addWidget(m_edit);
    m_main->show();
    // windowTakesInputDuringSlowReply() types into this window, so it has to be on the screen
    // first.
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    m_notice = new TVersionForm(m_main.get());
}

void TestVersionCheck::init()
{
    // A check that records nothing then ends with kUnset, not with the version left by the row
    // before.
    SOFTCHECKEDVERSION = kUnset;
}

void TestVersionCheck::cleanup()
{
    // The notice is shared, so one left open would make the next row see a notice its own check
    // never opened.
    m_notice->hide();
    // A check, failed or not, must not put up a message box. The list is not emptied between
    // tests, so one message also fails the cleanups after it.
    QVERIFY(m_messages->shown.isEmpty());
}

// True means only that the checker reported its end in time, whatever the outcome; callers look at
// SOFTCHECKEDVERSION and the notice for that.
bool TestVersionCheck::check(LocalHttpsServer& server, std::chrono::milliseconds timeout,
                             const QString& host, bool trustTestAuthority)
{
    QString endpoint = server.address(kPath);
    // Only the name in the address changes, the server still listens on 127.0.0.1. With
    // "localhost" the connection arrives as before, but the certificate is for another name.
    endpoint.replace(QStringLiteral("127.0.0.1"), host);
    // Left empty, it passes no authority to the checker, as the row about the system store needs.
    std::optional<QByteArray> trusted;
    if (trustTestAuthority)
        trusted = m_certificates->authority.toPem();
    VersionChecker checker(endpoint, timeout, trusted);
    connect(&checker, &VersionChecker::newerVersionFound, m_notice, &TVersionForm::open);
    // The spy and the connection above must exist before start(), or an early signal would go
    // unnoticed.
    QSignalSpy finished(&checker, &VersionChecker::finished);
    checker.start();
    // wait() counts only signals that arrive while it runs, so the checker must report its end
    // from the event loop and not from within start(). The extra 10 s let the checker's own
    // time-out come first: 300 ms gives a wait of 10300 ms.
    return finished.wait(int((timeout + 10s) / 1ms));
}

void TestVersionCheck::request()
{
    LocalHttpsServer server(m_certificates->server, m_certificates->serverKey);
    QVERIFY(server.start());
    // The same version as the installed one: it is recorded, but no notice opens.
    server.response = httpResponse(200, "2.0.0.7");
    QVERIFY(check(server));

    QCOMPARE(server.requests.size(), 1);
    const QByteArray head = server.requests.first();
    // Noon is half a day: "0.5" without its dot.
    QCOMPARE(head.left(head.indexOf("\r\n")),
             QByteArray("GET /apps/torvane/version.php?v=05 HTTP/1.1"));
    QCOMPARE(header(head, "Accept"),
             QByteArray("text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"));
    QCOMPARE(header(head, "User-Agent"), QByteArray("Mozilla/3.0 (compatible; Indy Library)"));
    QCOMPARE(header(head, "Accept-Encoding"), QByteArray("deflate, gzip, identity"));
    QCOMPARE(SOFTCHECKEDVERSION, QStringLiteral("2.0.0.7"));
    QVERIFY(!m_notice->isVisible());
}

void TestVersionCheck::reply_data()
{
    QTest::addColumn<QByteArray>("response");
    QTest::addColumn<bool>("notice");
    QTest::addColumn<QString>("checked");

    const QByteArray text = "Content-Type: text/plain";
    const auto ok = [&](const QByteArray& body) { return httpResponse(200, body, {text}); };
    const QByteArray padded = "2.0.0.8\n" + QByteArray(kVersionReplyLimit - 8, ' ');

    QTest::newRow("newer") << ok("2.0.0.8") << true << "2.0.0.8";
    QTest::newRow("same") << ok("2.0.0.7") << false << "2.0.0.7";
    QTest::newRow("older") << ok("2.0.0.6") << false << "2.0.0.6";
    QTest::newRow("blanks and a line break") << ok("  2.1.0.0\r\n") << true << "2.1.0.0";
    QTest::newRow("words after the version") << ok("2.0.0.8 beta") << true << "2.0.0.8";
    QTest::newRow("two-digit build") << ok("2.0.0.10") << true << "2.0.0.10";
    QTest::newRow("newer with three numbers") << ok("2.0.1") << true << "2.0.1";
    QTest::newRow("major release") << ok("3.0") << true << "3.0";
    QTest::newRow("one large number") << ok("20071") << true << "20071";
    QTest::newRow("html page") << httpResponse(200,
                                               "<!DOCTYPE html>\n<html><body>2.0.0.8</body></html>",
                                               {"Content-Type: text/html"})
                               << false << kUnset;
    QTest::newRow("empty body") << ok("") << false << kUnset;
    // In this row and the next two the body alone would open the notice, so the status has to stop
    // it.
    QTest::newRow("not found") << httpResponse(404, "2.0.0.8", {text}) << false << kUnset;
    QTest::newRow("server error") << httpResponse(500, "2.0.0.8", {text}) << false << kUnset;
    QTest::newRow("redirect not followed")
        << httpResponse(301, "2.0.0.8", {text, "Location: /apps/torvane/moved.php"}) << false
        << kUnset;
    QTest::newRow("gzip") << httpResponse(200, compressed("2.0.0.8", Wrapper::Gzip),
                                          {text, "Content-Encoding: gzip"})
                          << true << "2.0.0.8";
    QTest::newRow("deflate") << httpResponse(200, compressed("2.0.0.8", Wrapper::Zlib),
                                             {text, "Content-Encoding: deflate"})
                             << true << "2.0.0.8";
    // Servers send "deflate" both with the zlib wrapper and without it, so both forms have to be
    // read.
    QTest::newRow("bare deflate") << httpResponse(200, compressed("2.0.0.8", Wrapper::Raw),
                                                  {text, "Content-Encoding: deflate"})
                                  << true << "2.0.0.8";
    // The body is plain text under a gzip label: it must be dropped, not read as it stands.
    QTest::newRow("damaged gzip") << httpResponse(200, "2.0.0.8", {text, "Content-Encoding: gzip"})
                                  << false << kUnset;
    // Seven characters of two bytes each. The length 14 is given because the text would otherwise
    // end at its first zero byte, and "\000" is written with three digits so that the "0" after it
    // stays a character of its own.
    QTest::newRow("UTF-16 declared")
        << httpResponse(200, QByteArray("2\0.\0000\0.\0000\0.\0008\0", 14),
                        {"Content-Type: text/plain; charset=utf-16le"})
        << true << "2.0.0.8";
    QTest::newRow("chunked") << chunked("2.0.0.8") << true << "2.0.0.8";
    QTest::newRow("body at the limit") << ok(padded) << true << "2.0.0.8";
    QTest::newRow("body over the limit") << ok(padded + ' ') << false << kUnset;
    // Without a Content-Length the limit can only be kept by counting the bytes as they come.
    QTest::newRow("chunked body over the limit") << chunked(padded + ' ') << false << kUnset;
    // Blanks compress well, so what counts here is the size after inflating, not the size sent.
    QTest::newRow("inflated body over the limit")
        << httpResponse(200, compressed(padded + ' ', Wrapper::Gzip),
                        {text, "Content-Encoding: gzip"})
        << false << kUnset;
}

void TestVersionCheck::reply()
{
    QFETCH(QByteArray, response);
    QFETCH(bool, notice);
    QFETCH(QString, checked);
    LocalHttpsServer server(m_certificates->server, m_certificates->serverKey);
    QVERIFY(server.start());
    server.response = response;

    QVERIFY(check(server));
    QCOMPARE(SOFTCHECKEDVERSION, checked);
    // The notice is looked at right after the wait, so the newer version must have been announced
    // by the time the checker reports its end.
    QCOMPARE(m_notice->isVisible(), notice);
    if (notice) {
        QCOMPARE(child<QLabel>(m_notice, "InstalledLabel")->text(),
                 QStringLiteral("Installed Version: 2.0.0.7"));
        QCOMPARE(child<QLabel>(m_notice, "AvailableLabel")->text(),
                 "Available Version: " + checked);
    }
    // Exactly one request shows that the redirect was not followed and that no failure was tried
    // again.
    QCOMPARE(server.requests.size(), 1);
}

void TestVersionCheck::untrustedServer_data()
{
    QTest::addColumn<bool>("selfSigned");
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("trustTestAuthority");
    QTest::newRow("certificate nobody vouches for") << true << "127.0.0.1" << true;
    QTest::newRow("certificate for another name") << false << "localhost" << true;
    QTest::newRow("system store does not know the test authority") << false << "127.0.0.1" << false;
}

void TestVersionCheck::untrustedServer()
{
    QFETCH(bool, selfSigned);
    QFETCH(QString, host);
    QFETCH(bool, trustTestAuthority);
    LocalHttpsServer server(selfSigned ? m_certificates->selfSigned : m_certificates->server,
                            selfSigned ? m_certificates->selfSignedKey : m_certificates->serverKey);
    QVERIFY(server.start());
    // A newer version, so a certificate accepted by mistake would both open the notice and change
    // SOFTCHECKEDVERSION.
    server.response = httpResponse(200, "2.0.0.8");

    QVERIFY(check(server, 10s, host, trustTestAuthority));
    QCOMPARE(SOFTCHECKEDVERSION, kUnset);
    QVERIFY(!m_notice->isVisible());
}

void TestVersionCheck::silentServerEndsByTimeOut()
{
    LocalHttpsServer server(m_certificates->server, m_certificates->serverKey);
    QVERIFY(server.start());
    // The connection itself succeeds, so no refusal from the network ends the check early.
    server.mode = LocalHttpsServer::Mode::Silent;

    // The wait allows far less than any default time-out of the network stack.
    QVERIFY(check(server, 300ms));
    QCOMPARE(SOFTCHECKEDVERSION, kUnset);
    QVERIFY(!m_notice->isVisible());
}

void TestVersionCheck::floodEndsEarlyWithLittleMemory_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("boundedMemory");
    // Qt 6.4 keeps every header line it is sent: only the header deadline
    // bounds them, and on this machine's loopback some hundred megabytes
    // arrive before it.
    QTest::newRow("headers without end") << int(LocalHttpsServer::Mode::HeaderFlood) << false;
    QTest::newRow("a chunked body without end") << int(LocalHttpsServer::Mode::BodyFlood) << true;
}

void TestVersionCheck::floodEndsEarlyWithLittleMemory()
{
    // A server that keeps sending must not fill the memory while the check
    // waits for its overall deadline, which here is far away.
    QFETCH(int, mode);
    QFETCH(bool, boundedMemory);
    LocalHttpsServer server(m_certificates->server, m_certificates->serverKey);
    QVERIFY(server.start());
    server.mode = LocalHttpsServer::Mode(mode);
    // The peak resident size, in KiB on Linux. It never falls, so a difference of two readings
    // shows only growth beyond the highest value reached before, and it includes the server, which
    // runs in this same process.
    const auto peakKiB = [] {
        rusage usage = {};
        getrusage(RUSAGE_SELF, &usage);
        return usage.ru_maxrss;
    };
    const long before = peakKiB();
    QElapsedTimer clock;
    clock.start();
    QVERIFY(check(server, 120s));
    // Ending within 60 s, half the time-out given to the checker, shows that something other than
    // that time-out stopped the flood.
    QVERIFY2(clock.elapsed() < 60000, qPrintable(QString::number(clock.elapsed())));
    // The bound is 100 * 1024 KiB, that is 100 MiB.
    if (boundedMemory)
        QVERIFY2(peakKiB() - before < 100 * 1024, qPrintable(QString::number(peakKiB() - before)));
    QCOMPARE(SOFTCHECKEDVERSION, kUnset);
    QVERIFY(!m_notice->isVisible());
}

// Sets up its own checker instead of calling check(), which would return only when there is
// nothing left to type during.
void TestVersionCheck::windowTakesInputDuringSlowReply()
{
    LocalHttpsServer server(m_certificates->server, m_certificates->serverKey);
    QVERIFY(server.start());
    server.response = httpResponse(200, "2.0.0.8");
    server.delay = 1500ms;

    m_edit->clear();
    VersionChecker checker(server.address(kPath), 10s, m_certificates->authority.toPem());
    QSignalSpy found(&checker, &VersionChecker::newerVersionFound);
    connect(&checker, &VersionChecker::newerVersionFound, m_notice, &TVersionForm::open);
    QSignalSpy finished(&checker, &VersionChecker::finished);
    checker.start();
    // Once the request is in, the server holds the response back for 1500 ms, and the typing below
    // has to fit into that time.
    QTRY_COMPARE_WITH_TIMEOUT(server.requests.size(), 1, 10000);

    m_main->activateWindow();
    m_edit->setFocus();
    QTest::keyClicks(m_edit, QStringLiteral("typed meanwhile"));
    QCOMPARE(m_edit->text(), QStringLiteral("typed meanwhile"));
    // Without this the test would also pass if the reply had come before the typing.
    QVERIFY(finished.isEmpty());

    QVERIFY(finished.wait(20000));
    QCOMPARE(found.size(), 1);
    QCOMPARE(found[0][0].toString(), QStringLiteral("2.0.0.8"));
    QVERIFY(m_notice->isVisible());
    QCOMPARE(SOFTCHECKEDVERSION, QStringLiteral("2.0.0.8"));
}

void TestVersionCheck::installedModuleTrusted_data()
{
    QTest::addColumn<QFileDevice::Permissions>("folderMode");
    QTest::addColumn<QFileDevice::Permissions>("fileMode");
    QTest::addColumn<bool>("loads");
    // The first row is the accepted case; each later row adds a single write permission to the
    // folder or the file, so a refusal can have no other cause.
    const QFileDevice::Permissions folder = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                            QFileDevice::ExeOther;
    const QFileDevice::Permissions file =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther;
    QTest::newRow("the user's own folder and file") << folder << file << true;
    QTest::newRow("others may write in the folder")
        << (folder | QFileDevice::WriteOther) << file << false;
    QTest::newRow("the group may write in the folder")
        << (folder | QFileDevice::WriteGroup) << file << false;
    QTest::newRow("others may write the file")
        << folder << (file | QFileDevice::WriteOther) << false;
    QTest::newRow("the group may write the file")
        << folder << (file | QFileDevice::WriteGroup) << false;
}

void TestVersionCheck::installedModuleTrusted()
{
    // A program whose install folder for the module sits where others may
    // write, as under /tmp.
    QFETCH(QFileDevice::Permissions, folderMode);
    QFETCH(QFileDevice::Permissions, fileMode);
    QFETCH(bool, loads);
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("usr/bin"));
    QVERIFY(QDir().mkpath(program));
    // Others may write in the program's own folder, so it must drop out of the search list and
    // leave the install folder as the one under test.
    QVERIFY(QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ExeOwner | QFileDevice::WriteOther));
    const QString installed = installedVersionFetchFolder(program);
    // Makes sure that the folder created and filled below lies inside the temporary one, not in a
    // real install location.
    QVERIFY(installed.startsWith(dir.path() + u'/'));
    QVERIFY(QDir().mkpath(installed));
    const QString module = QStringLiteral(VERSIONFETCH_MODULE);
    const QString copy = installed + u'/' + QFileInfo(module).fileName();
    QVERIFY(QFile::copy(module, copy));
    // QFile::copy() takes over the permissions of the source, so the copy's mode is set
    // explicitly.
    QVERIFY(QFile::setPermissions(copy, fileMode));
    QVERIFY(QFile::setPermissions(installed, folderMode));

    const QStringList folders = versionFetchFolders(program);
    QVERIFY(!folders.contains(program));
    QCOMPARE(loadVersionFetch(folders) != nullptr, loads);
    // Named to it directly, the module is refused all the same.
    QCOMPARE(loadVersionFetch({installed}) != nullptr, loads);
}

// The slots defined below this line run as well, since the class above declares them.
QTEST_MAIN(TestVersionCheck)
#include "tst_versioncheck.moc"

void TestVersionCheck::moduleBesideTheProgram_data()
{
    QTest::addColumn<QFileDevice::Permissions>("folderMode");
    QTest::addColumn<bool>("loads");
    // In octal the owner's rights are 0700, and others adds 0005. Both refused rows add one write
    // permission to a folder that would otherwise load.
    const QFileDevice::Permissions owner =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    const QFileDevice::Permissions others = QFileDevice::ReadOther | QFileDevice::ExeOther;
    QTest::newRow("the user's own folder") << owner << true;
    QTest::newRow("readable by all") << (owner | others) << true;
    QTest::newRow("others may write") << (owner | others | QFileDevice::WriteOther) << false;
    QTest::newRow("the group may write") << (owner | QFileDevice::WriteGroup) << false;
}

void TestVersionCheck::moduleBesideTheProgram()
{
    // A program copied as one folder, its module beside it.
    QFETCH(QFileDevice::Permissions, folderMode);
    QFETCH(bool, loads);
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("torvane"));
    QVERIFY(QDir().mkdir(program));
    const QString module = QStringLiteral(VERSIONFETCH_MODULE);
    QVERIFY(QFile::copy(module, program + u'/' + QFileInfo(module).fileName()));
    // The mode is set last, when the module is already in the folder.
    QVERIFY(QFile::setPermissions(program, folderMode));

    const QStringList folders = versionFetchFolders(program);
    // A refused folder is left out of the list itself, not merely passed over when loading.
    QCOMPARE(folders.contains(program), loads);
    // For a refused folder, null also means that no other folder in the list supplied a module.
    QCOMPARE(loadVersionFetch(folders) != nullptr, loads);
}
