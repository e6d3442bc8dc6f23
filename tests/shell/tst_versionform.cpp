#include "app/appglobals.h"
#include "fakes.h"
#include "shell/versionform.h"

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
    void initTestCase();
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

    QTemporaryDir m_folder;
    std::unique_ptr<QWidget> m_main;
    std::unique_ptr<RecordingOpener> m_opener;
};

void TestVersionForm::initTestCase()
{
    initAppGlobals(m_folder.path(), m_folder.path());
    m_opener = std::make_unique<RecordingOpener>();
    m_main = std::make_unique<QWidget>();
    m_main->setGeometry(120, 90, 701, 503);
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    VersionForm = new TVersionForm(m_main.get());
}

void TestVersionForm::init()
{
    SOFTCHECKEDVERSION = QStringLiteral("2.0.0.8");
    m_opener->opened.clear();
    VersionForm->open();
    QVERIFY(QTest::qWaitForWindowExposed(VersionForm));
}

void TestVersionForm::cleanup()
{
    VersionForm->hide();
}

int TestVersionForm::runEventLoop(const std::function<void()>& action)
{
    QTimer giveUp;
    giveUp.setSingleShot(true);
    connect(&giveUp, &QTimer::timeout, qApp, [] { QCoreApplication::exit(-1); });
    giveUp.start(5000);
    QTimer::singleShot(0, qApp, action);
    return QCoreApplication::exec();
}

void TestVersionForm::showFillsLabelsAndCentres()
{
    QCOMPARE(VersionForm->windowTitle(), QStringLiteral("Software Version"));
    QCOMPARE(VersionForm->InstalledLabel->text(), QStringLiteral("Installed Version: 2.0.0.7"));
    QCOMPARE(VersionForm->AvailableLabel->text(), QStringLiteral("Available Version: 2.0.0.8"));
    QCOMPARE(VersionForm->size(), QSize(443, 290));
    QVERIFY(VersionForm->isModal());
    // 120 + 701 div 2 - 443 div 2 and 90 + 503 div 2 - 290 div 2.
    QCOMPARE(VersionForm->pos(), QPoint(120 + 350 - 221, 90 + 251 - 145));
}

void TestVersionForm::layout()
{
    QCOMPARE(VersionForm->TMSFMXHTMLText1->text(),
             QStringLiteral("New Software Version Available"));
    QCOMPARE(VersionForm->Button1->text(), QStringLiteral("Close"));
    QCOMPARE(VersionForm->Button1->mapTo(VersionForm, QPoint(0, 0)), QPoint(173, 250));
    QCOMPARE(VersionForm->LinkLabel->mapTo(VersionForm, QPoint(0, 0)), QPoint(32, 158));
    QVERIFY(VersionForm->LinkLabel->text().contains(
        QStringLiteral(">Click Here to Close Software and go to the Download Page</a>")));
}

void TestVersionForm::linkOpensDownloadPageAndEndsProgram_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("key");
    QLabel* link = VersionForm->LinkLabel;
    QTest::newRow("click on the text") << link->rect().center() << 0;
    QTest::newRow("click beside the text") << QPoint(2, 2) << 0;
    QTest::newRow("space key") << QPoint() << int(Qt::Key_Space);
}

void TestVersionForm::linkOpensDownloadPageAndEndsProgram()
{
    QFETCH(QPoint, at);
    QFETCH(int, key);
    QSignalSpy quitting(qApp, &QCoreApplication::aboutToQuit);
    QLabel* link = VersionForm->LinkLabel;
    const int code = runEventLoop([&] {
        if (key) {
            link->setFocus();
            QTest::keyClick(link, Qt::Key(key));
        } else {
            QTest::mouseClick(link, Qt::LeftButton, {}, at);
        }
    });
    QCOMPARE(code, 0);
    QCOMPARE(quitting.size(), 1);
    QCOMPARE(m_opener->opened, QStringList{DownloadURL + QStringLiteral("?s=pelmora&ver=2.0.0.7")});
    QVERIFY(
        m_opener->opened.first().endsWith(QStringLiteral("download.php?s=pelmora&ver=2.0.0.7")));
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
    VersionForm->hide();
    VersionForm->LinkLabel->setFocus();
    VersionForm->open();
    const int code = runEventLoop([byKey] {
        if (byKey)
            QTest::keyClick(VersionForm->focusWidget(), Qt::Key_Return);
        else
            QTest::mouseClick(VersionForm->Button1, Qt::LeftButton);
        QTimer::singleShot(100, qApp, [] { QCoreApplication::exit(7); });
    });
    QCOMPARE(code, 7);
    QVERIFY(!VersionForm->isVisible());
    QVERIFY(m_main->isVisible());
    QVERIFY(m_opener->opened.isEmpty());
}

QTEST_MAIN(TestVersionForm)
#include "tst_versionform.moc"
