/*
 * Drives the options window's check for new address rules from the click to the files on disk,
 * against a local HTTPS server. Each data row sets the server's answer, its certificate, the
 * time-out and the user's reply, together with the message and files expected. check() clicks the
 * button, waits for it to be enabled again, then compares the message, the request received, the
 * rules folder and the rule book loaded from it. Certificates are made once for the run; the
 * environment and the form are made anew for each row.
 */
#include "app/rulescheck.h"
#include "common/inifile.h"
#include "localhttpsserver.h"
#include "search/addressrulebook.h"
#include "search/addressrules.h"
#include "search/openoptions.h"
#include "search/ui/optionsform.h"
#include "settings/appglobals.h"
#include "windowtest.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

// check() spells this path out again in the request line it expects, so the two have to change
// together.
const QString kPath = QStringLiteral("/apps/torvane/address-rules.json");

QJsonObject builtInSet(const QString& name)
{
    return QJsonDocument::fromJson(builtInRuleFile(name)).object();
}

// The order of the sets matters: a refusal names the bad one by its index in this array.
QByteArray bundleOf(const QJsonArray& sets)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("format"), 1}, {QStringLiteral("sets"), sets}})
        .toJson();
}

// current on another host, and a set the user does not have yet.
QByteArray publishedChanges(const QString& freshHost = QStringLiteral("www.facebook.com"))
{
    QJsonObject moved = builtInSet(QStringLiteral("current"));
    moved[QStringLiteral("host")] = QStringLiteral("m.facebook.com");
    // A copy of classic under another name, so it counts as new by its name alone; its host is the
    // part a row can spoil.
    QJsonObject fresh = builtInSet(QStringLiteral("classic"));
    fresh[QStringLiteral("name")] = QStringLiteral("fresh");
    fresh[QStringLiteral("host")] = freshHost;
    // The order is classic unchanged, current moved, fresh new. An unchanged set gets no file, so
    // accepting this bundle writes two files, not three, and a bad freshHost is reported as
    // sets[2].
    return bundleOf({builtInSet(QStringLiteral("classic")), moved, fresh});
}

// Hidden files are listed too, so a leftover temporary file fails the comparison. The list is
// sorted by name, which the rows' expected lists must follow; a folder that does not exist gives
// an empty list.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace

// The check for new address rules as the program wires it, against an HTTPS
// server on the loopback interface.
class TestRulesCheck : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void check_data();
    void check();

private:
    QTemporaryDir m_certificateFolder;
    std::optional<TestCertificates> m_certificates;
    std::unique_ptr<WindowTest> m_env;
    // Null between rows, so cleanup() may delete it even when check() failed before making the
    // form.
    TOptionsForm* m_form = nullptr;
};

void TestRulesCheck::initTestCase()
{
    QString error;
    m_certificates = makeTestCertificates(m_certificateFolder.path(), &error);
    // When this fails, Qt Test runs none of the test functions, which is why check() may use
    // m_certificates without testing it.
    QVERIFY2(m_certificates, qPrintable(error));
}

void TestRulesCheck::init()
{
    m_env = std::make_unique<WindowTest>();
}

void TestRulesCheck::cleanup()
{
    // The form holds a pointer into m_env, so it has to go first.
    delete m_form;
    m_form = nullptr;
    m_env.reset();
}

void TestRulesCheck::check_data()
{
    QTest::addColumn<QByteArray>("response");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("selfSigned");
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<QStringList>("written");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");

    const int answer = int(LocalHttpsServer::Mode::Answer);
    const auto ok = [](const QByteArray& body) {
        return httpResponse(200, body, {"Content-Type: application/json"});
    };
    QTest::newRow("accepted") << ok(publishedChanges()) << answer << false << 10000
                              << QList<bool>{true} << QStringList{"current.json", "fresh.json"}
                              << int(MessageKind::Confirmation)
                              << "now: https://www.facebook.com/search/posts";
    QTest::newRow("the user says no")
        << ok(publishedChanges()) << answer << false << 10000 << QList<bool>{false} << QStringList()
        << int(MessageKind::Confirmation) << "new: https://m.facebook.com/";
    // The first two sets are good and the user would say yes, yet no file is written: one bad set
    // stops the others as well.
    QTest::newRow("a bad set refuses the whole file")
        << ok(publishedChanges(QStringLiteral("example.com"))) << answer << false << 10000
        << QList<bool>{true} << QStringList() << int(MessageKind::Error)
        << "sets[2] (\"fresh\"): host: \"example.com\" is not facebook.com or a host under it";
    QTest::newRow("nothing new") << ok(bundleOf({builtInSet(QStringLiteral("classic"))})) << answer
                                 << false << 10000 << QList<bool>{true} << QStringList()
                                 << int(MessageKind::Information) << "match the published";
    // The body is a good bundle, so the 404 status alone has to stop it.
    QTest::newRow("not found") << httpResponse(404, publishedChanges()) << answer << false << 10000
                               << QList<bool>{true} << QStringList() << int(MessageKind::Warning)
                               << "could not be fetched";
    QTest::newRow("a certificate nobody vouches for")
        << ok(publishedChanges()) << answer << true << 10000 << QList<bool>{true} << QStringList()
        << int(MessageKind::Warning) << "could not be fetched";
    // The time-out is far below any default of the network stack.
    QTest::newRow("no answer") << QByteArray() << int(LocalHttpsServer::Mode::Silent) << false
                               << 300 << QList<bool>{true} << QStringList()
                               << int(MessageKind::Warning) << "could not be fetched";
}

void TestRulesCheck::check()
{
    QFETCH(QByteArray, response);
    QFETCH(int, mode);
    QFETCH(bool, selfSigned);
    QFETCH(int, timeoutMs);
    QFETCH(QList<bool>, answers);
    QFETCH(QStringList, written);
    QFETCH(int, kind);
    QFETCH(QString, message);

    LocalHttpsServer server(selfSigned ? m_certificates->selfSigned : m_certificates->server,
                            selfSigned ? m_certificates->selfSignedKey : m_certificates->serverKey);
    QVERIFY(server.start());
    server.mode = LocalHttpsServer::Mode(mode);
    server.response = response;
    m_env->messages.answers = answers;

    m_form = new TOptionsForm(&m_env->host);
    // The test's own authority goes along, so the server's certificate can be verified while the
    // self-signed one cannot.
    connectRulesCheck(m_form, server.address(kPath), std::chrono::milliseconds(timeoutMs),
                      m_certificates->authority.toPem());
    showRuleBookIn(m_form);
    m_form->openWith(readOpenOptions(IniFile(SoftIniFile)));
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    auto* button = child<QPushButton>(m_form, "NewRulesBtn");
    QTest::mouseClick(button, Qt::LeftButton);
    // Without this check the wait below could pass at once, on a button that was never disabled.
    QVERIFY(!button->isEnabled());
    QTRY_VERIFY2_WITH_TIMEOUT(button->isEnabled(), "the check's answer or its time-out",
                              timeoutMs + 10000);

    QCOMPARE(m_env->messages.shown.size(), 1);
    QCOMPARE(int(m_env->messages.shown[0].kind), kind);
    QVERIFY2(m_env->messages.shown[0].text.contains(message),
             qPrintable(m_env->messages.shown[0].text));
    // A client that rejects the certificate ends the connection before sending an HTTP request, so
    // there is none to compare in that row.
    if (!selfSigned && LocalHttpsServer::Mode(mode) == LocalHttpsServer::Mode::Answer) {
        QCOMPARE(server.requests.size(), 1);
        const QByteArray head = server.requests.first();
        QCOMPARE(head.left(head.indexOf("\r\n")),
                 QByteArray("GET /apps/torvane/address-rules.json HTTP/1.1"));
    }

    const QString folder = addressRulesFolder(SoftIniFile);
    QCOMPARE(filesIn(folder), written);
    // The folder itself must not appear either, unless something was written to it.
    QCOMPARE(QFileInfo::exists(folder), !written.isEmpty());
    // What was written is listed at once, and reads back as published.
    auto* combo = child<QComboBox>(m_form, "RulesCombo");
    QCOMPARE(combo->findText(QStringLiteral("fresh")) >= 0, written.contains("fresh.json"));
    // Loaded afresh from disk, not taken from the form. With nothing written, current still comes
    // from the built-in rules on its old host.
    const AddressRuleBook book = AddressRuleBook::load(folder);
    if (!written.isEmpty())
        QCOMPARE(book.find(QStringLiteral("current"))->host, QStringLiteral("m.facebook.com"));
    else
        QCOMPARE(book.find(QStringLiteral("current"))->host, QStringLiteral("www.facebook.com"));
}

QTEST_MAIN(TestRulesCheck)
#include "tst_rulescheck.moc"
