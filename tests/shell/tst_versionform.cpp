/*
 * Checks the new-version notice over a host window: its texts and position, and which of its two
 * ways out ends the program. Each test gets a fresh environment and an already open form from
 * init(), and cleanup() takes both down again. The tests that click or press a key do so from
 * inside the running event loop through runEventLoop(), whose exit code tells a quit by the form
 * (0), the test's own stop (7) and a timeout (-1) apart.
 */
#include "settings/appglobals.h"
#include "shell/ui/versionform.h"
#include "windowtest.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

class TestVersionForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void showFillsLabelsAndCentres();
    void layout();
    void linkOpensDownloadPageAndEndsProgram_data();
    void linkOpensDownloadPageAndEndsProgram();
    void closeLeavesProgramRunning_data();
    void closeLeavesProgramRunning();

private:
    // Runs the application's event loop with action queued as its first event;
    // returns the loop's exit code, or -1 when nothing ends it in time.
    int runEventLoop(const std::function<void()>& action);

    std::unique_ptr<WindowTest> m_env;
    // Owned by the host window inside m_env as its Qt parent, so this pointer is valid only while
    // m_env lives.
    TVersionForm* m_form = nullptr;
};

void TestVersionForm::init()
{
    m_env = std::make_unique<WindowTest>(QRect(120, 90, 701, 503));
    QVERIFY(QTest::qWaitForWindowExposed(&m_env->host));
    m_form = new TVersionForm(&m_env->host);
    // Given its value before open(), since AvailableLabel is expected to show it once the form is
    // up.
    SOFTCHECKEDVERSION = QStringLiteral("2.0.0.8");
    m_form->open();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
}

void TestVersionForm::cleanup()
{
    // Cleared first: resetting m_env destroys the host and with it the form.
    m_form = nullptr;
    m_env.reset();
}

int TestVersionForm::runEventLoop(const std::function<void()>& action)
{
    QTimer giveUp;
    giveUp.setSingleShot(true);
    connect(&giveUp, &QTimer::timeout, qApp, [] { QCoreApplication::exit(-1); });
    giveUp.start(5000);
    // Queued rather than called here, because an exit() made before exec() starts has no effect
    // and the loop would then run until the timer gives up.
    QTimer::singleShot(0, qApp, action);
    return QCoreApplication::exec();
}

void TestVersionForm::showFillsLabelsAndCentres()
{
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Software Version"));
    QCOMPARE(child<QLabel>(m_form, "InstalledLabel")->text(),
             QStringLiteral("Installed Version: 2.0.0.7"));
    QCOMPARE(child<QLabel>(m_form, "AvailableLabel")->text(),
             QStringLiteral("Available Version: 2.0.0.8"));
    QCOMPARE(m_form->size(), QSize(443, 290));
    QVERIFY(m_form->isModal());
    // 120 + 701 div 2 - 443 div 2 and 90 + 503 div 2 - 290 div 2.
    QCOMPARE(m_form->pos(), QPoint(120 + 350 - 221, 90 + 251 - 145));
}

void TestVersionForm::layout()
{
    QCOMPARE(child<QLabel>(m_form, "TMSFMXHTMLText1")->text(),
             QStringLiteral("New Software Version Available"));
    QCOMPARE(child<QPushButton>(m_form, "Button1")->text(), QStringLiteral("Close"));
    QCOMPARE(child<QPushButton>(m_form, "Button1")->mapTo(m_form, QPoint(0, 0)), QPoint(173, 250));
    QCOMPARE(child<QLabel>(m_form, "LinkLabel")->mapTo(m_form, QPoint(0, 0)), QPoint(32, 158));
    QVERIFY(child<QLabel>(m_form, "LinkLabel")
                ->text()
                .contains(QStringLiteral(
                    ">Click Here to Close Software and go to the Download Page</a>")));
}

void TestVersionForm::linkOpensDownloadPageAndEndsProgram_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("key");
    // The middle of the 377 x 50 label.
    QTest::newRow("click on the text") << QPoint(188, 24) << 0;
    QTest::newRow("click beside the text") << QPoint(2, 2) << 0;
    QTest::newRow("space key") << QPoint() << int(Qt::Key_Space);
}

void TestVersionForm::linkOpensDownloadPageAndEndsProgram()
{
    QFETCH(QPoint, at);
    QFETCH(int, key);
    QSignalSpy quitting(qApp, &QCoreApplication::aboutToQuit);
    QLabel* link = child<QLabel>(m_form, "LinkLabel");
    const int code = runEventLoop([&] {
        if (key) {
            link->setFocus();
            QTest::keyClick(link, Qt::Key(key));
        } else {
            QTest::mouseClick(link, Qt::LeftButton, {}, at);
        }
    });
    // 0 rules out the timeout's -1; aboutToQuit alone would not, as it is emitted for that ending
    // too.
    QCOMPARE(code, 0);
    QCOMPARE(quitting.size(), 1);
    QCOMPARE(m_env->opener.opened,
             QStringList{DownloadURL + QStringLiteral("?s=pelmora&ver=2.0.0.7")});
    // Checked again with the page name spelled out, so a wrong DownloadURL can't pass by standing
    // on both sides of the comparison.
    QVERIFY(m_env->opener.opened.first().endsWith(
        QStringLiteral("download.php?s=pelmora&ver=2.0.0.7")));
}

void TestVersionForm::closeLeavesProgramRunning_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::newRow("Close clicked") << false;
    QTest::newRow("Return on the shown notice") << true;
}

void TestVersionForm::closeLeavesProgramRunning()
{
    QFETCH(bool, byKey);
    // Whatever had the focus when the notice was last closed.
    m_form->hide();
    // Leaves the focus on the link, where Return must not go after reopening: the key is sent to
    // whatever has the focus then, and the form must close with nothing opened.
    child<QLabel>(m_form, "LinkLabel")->setFocus();
    m_form->open();
    const int code = runEventLoop([this, byKey] {
        if (byKey)
            QTest::keyClick(m_form->focusWidget(), Qt::Key_Return);
        else
            QTest::mouseClick(child<QPushButton>(m_form, "Button1"), Qt::LeftButton);
        // Leaves the loop 100 ms in which a quit caused by closing would end it with another code
        // than 7.
        QTimer::singleShot(100, qApp, [] { QCoreApplication::exit(7); });
    });
    QCOMPARE(code, 7);
    QVERIFY(!m_form->isVisible());
    QVERIFY(m_env->host.isVisible());
    QVERIFY(m_env->opener.opened.isEmpty());
}

QTEST_MAIN(TestVersionForm)
#include "tst_versionform.moc"
