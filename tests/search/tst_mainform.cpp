#include "app/appglobals.h"
#include "app/startup.h"
#include "common/checkgroup.h"
#include "fakes.h"
#include "saved/dataform.h"
#include "search/mainform.h"
#include "shell/versioncheck.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

const QString kTop = QStringLiteral("https://www.facebook.com/search/top/?q=");

// Notes whether a widget has been painted.
class PaintWatcher : public QObject
{
public:
    bool painted = false;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

class TestMainForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void startState();
    void enterSearches_data();
    void enterSearches();
    void otherKeysDoNothing();
    void enterFromAnotherWindowDoesNotSearch();
    void searchButtonOpensInTableOrder();
    void warnings_data();
    void warnings();
    void selectAll();
    void periodEnabling_data();
    void periodEnabling();
    void customSearchUsesDateEdits();
    void toolbar();
    void savedSearchesForEitherField_data();
    void savedSearchesForEitherField();
    void unreadableDataFileReportedOnceUp();
    void versionCheckWaitsForThePaintedWindow();

private:
    void click(QAbstractButton* button);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<RecordingMessages> m_messages;
    std::unique_ptr<RecordingOpener> m_opener;
    std::unique_ptr<FixedClock> m_clock;
    TMainForm* m_form = nullptr;
};

void TestMainForm::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_messages = std::make_unique<RecordingMessages>();
    m_opener = std::make_unique<RecordingOpener>();
    m_clock = std::make_unique<FixedClock>(QDateTime(QDate(2024, 3, 15), QTime(12, 0)));
    CreateWindows(m_dir->path(), m_dir->filePath(QStringLiteral("user")));
    VersionURL.clear(); // the version check then ends at once, without the network
    m_form = MainForm;
    ShowMainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
}

void TestMainForm::cleanup()
{
    DestroyWindows();
    m_form = nullptr;
    m_clock.reset();
    m_opener.reset();
    m_messages.reset();
}

void TestMainForm::click(QAbstractButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
}

void TestMainForm::startState()
{
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Torvane - v2.0.0.7"));
    QCOMPARE(m_form->size(), QSize(319, 551));
    QCOMPARE(m_form->minimumSize(), m_form->maximumSize());
    QVERIFY(m_form->SearchTypeGP->isChecked(0));
    for (int i = 1; i < 8; ++i)
        QVERIFY(!m_form->SearchTypeGP->isChecked(i));
    QVERIFY(!m_form->SelectAllCB->isChecked());
    QVERIFY(m_form->AnytimeRB->isChecked());
    QCOMPARE(m_form->StartDateEdit->date(), QDate(2019, 9, 11));
    QCOMPARE(m_form->EndDateEdit->date(), QDate(2019, 9, 11));
    QVERIFY(!m_form->StartDateEdit->isEnabled());
    QCOMPARE(m_form->SearchTypeGP->caption(4), QStringLiteral("Pages"));
    QCOMPARE(m_form->SearchTypeGP->value(4), QStringLiteral("pages"));
    QVERIFY(m_messages->shown.isEmpty());
    QVERIFY(m_opener->opened.isEmpty());
}

void TestMainForm::enterSearches_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Return in the first field") << "Search1Edit" << int(Qt::Key_Return) << 0;
    QTest::newRow("Shift+Return") << "Search1Edit" << int(Qt::Key_Return)
                                  << int(Qt::ShiftModifier);
    QTest::newRow("keypad Enter") << "Search1Edit" << int(Qt::Key_Enter)
                                  << int(Qt::KeypadModifier);
    QTest::newRow("Ctrl+Alt+Return in the second field")
        << "Search2Edit" << int(Qt::Key_Return) << int(Qt::ControlModifier | Qt::AltModifier);
}

void TestMainForm::enterSearches()
{
    QFETCH(QString, field);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    auto* edit = m_form->findChild<QLineEdit*>(field);
    QVERIFY(edit);
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("free shipping"));
    QTest::keyClick(edit, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(m_opener->opened, QStringList{kTop + QStringLiteral("free+shipping")});
    QVERIFY(m_messages->shown.isEmpty());
}

void TestMainForm::otherKeysDoNothing()
{
    QTest::keyClicks(m_form->Search1Edit, QStringLiteral("x"));
    for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Space, Qt::Key_Escape, Qt::Key_F5, Qt::Key_Down})
        QTest::keyClick(m_form->Search1Edit, key);
    QVERIFY(m_opener->opened.isEmpty());
    QVERIFY(m_messages->shown.isEmpty());
}

void TestMainForm::enterFromAnotherWindowDoesNotSearch()
{
    // The Enter that closes a warning box is released over the phrase field.
    QTest::keyRelease(m_form->Search1Edit, Qt::Key_Return);
    QVERIFY(m_messages->shown.isEmpty());
    QTest::keyClick(m_form->Search1Edit, Qt::Key_Return);
    QCOMPARE(m_messages->texts(), QStringList{"Enter a search phrase"});
}

void TestMainForm::searchButtonOpensInTableOrder()
{
    m_form->Search1Edit->setText(QStringLiteral(" free shipping "));
    m_form->Search2Edit->setText(QStringLiteral("gift ideas"));
    click(m_form->SearchTypeGP->box(7));
    click(m_form->SearchTypeGP->box(1));
    click(m_form->SearchBtn);
    QCOMPARE(m_opener->opened,
             (QStringList{kTop + "free+shipping+gift+ideas",
                          "https://www.facebook.com/search/posts/?q=free+shipping+gift+ideas",
                          "https://www.facebook.com/search/events/?q=free+shipping+gift+ideas"}));
}

void TestMainForm::warnings_data()
{
    QTest::addColumn<QString>("phrase");
    QTest::addColumn<bool>("untickTop");
    QTest::addColumn<QString>("warning");
    QTest::newRow("blank phrase") << "   " << false << "Enter a search phrase";
    QTest::newRow("blank phrase, no type") << "" << true << "Enter a search phrase";
    QTest::newRow("no post type") << "x" << true << "Select a post type to search";
}

void TestMainForm::warnings()
{
    QFETCH(QString, phrase);
    QFETCH(bool, untickTop);
    QFETCH(QString, warning);
    m_form->Search1Edit->setText(phrase);
    if (untickTop)
        click(m_form->SearchTypeGP->box(0));
    click(m_form->SearchBtn);
    QCOMPARE(m_messages->texts(), QStringList{warning});
    QCOMPARE(m_messages->shown[0].kind, MessageKind::Warning);
    QVERIFY(m_opener->opened.isEmpty());
}

void TestMainForm::selectAll()
{
    const auto ticked = [this] {
        int n = 0;
        for (int i = 0; i < 8; ++i)
            n += m_form->SearchTypeGP->isChecked(i);
        return n;
    };
    click(m_form->SelectAllCB);
    QCOMPARE(ticked(), 8);
    click(m_form->SearchTypeGP->box(3)); // the box does not follow the items
    QVERIFY(m_form->SelectAllCB->isChecked());
    QCOMPARE(ticked(), 7);
    click(m_form->SelectAllCB);
    QCOMPARE(ticked(), 0);
    QVERIFY(!m_form->SearchTypeGP->isChecked(0));
}

void TestMainForm::periodEnabling_data()
{
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<bool>("datesEnabled");
    QTest::addColumn<bool>("fixedEnabled");
    QTest::newRow("start") << QStringList{} << false << true;
    QTest::newRow("anytime to a fixed period") << QStringList{"ThisMonthRB"} << false << true;
    QTest::newRow("anytime to custom") << QStringList{"CustomRB"} << true << false;
    QTest::newRow("custom back to anytime") << QStringList{"CustomRB", "AnytimeRB"} << false
                                            << true;
    QTest::newRow("fixed to fixed") << QStringList{"ThisYearRB", "LastYearRB"} << false << true;
    QTest::newRow("fixed to anytime") << QStringList{"LastMonthRB", "AnytimeRB"} << false << true;
    QTest::newRow("fixed straight to custom") << QStringList{"LastMonthRB", "CustomRB"} << true
                                              << false;
    QTest::newRow("fixed buttons locked while custom is on")
        << QStringList{"CustomRB", "ThisMonthRB"} << true << false;
}

void TestMainForm::periodEnabling()
{
    QFETCH(QStringList, clicks);
    QFETCH(bool, datesEnabled);
    QFETCH(bool, fixedEnabled);
    for (const QString& name : clicks)
        click(m_form->findChild<QRadioButton*>(name));
    QCOMPARE(m_form->StartDateEdit->isEnabled(), datesEnabled);
    QCOMPARE(m_form->EndDateEdit->isEnabled(), datesEnabled);
    for (QRadioButton* b : {m_form->ThisMonthRB, m_form->ThisYearRB, m_form->LastMonthRB,
                            m_form->LastYearRB})
        QCOMPARE(b->isEnabled(), fixedEnabled);
    QVERIFY(m_form->AnytimeRB->isEnabled());
    QVERIFY(m_form->CustomRB->isEnabled());
    if (!clicks.isEmpty() && clicks.last() == u"ThisMonthRB" && !fixedEnabled)
        QVERIFY(m_form->CustomRB->isChecked());
}

void TestMainForm::customSearchUsesDateEdits()
{
    click(m_form->CustomRB);
    m_form->Search1Edit->setText(QStringLiteral("x"));
    click(m_form->SearchBtn);
    QCOMPARE(m_opener->opened.size(), 1);
    const QByteArray filter = QByteArray::fromBase64(
        m_opener->opened[0].section(QStringLiteral("&filters="), 1).toLatin1());
    QVERIFY(filter.contains(R"(start_day\\\":\\\"2019-9-11\\\")"));
    QVERIFY(filter.contains(R"(end_day\\\":\\\"2019-9-11\\\")"));

    m_opener->opened.clear();
    m_form->StartDateEdit->setDate(QDate(2024, 5, 20));
    m_form->EndDateEdit->setDate(QDate(2024, 5, 3));
    click(m_form->SearchBtn);
    const QByteArray reversed = QByteArray::fromBase64(
        m_opener->opened.at(0).section(QStringLiteral("&filters="), 1).toLatin1());
    QVERIFY(reversed.contains(R"(start_day\\\":\\\"2024-5-20\\\")"));
    QVERIFY(m_messages->shown.isEmpty());
}

void TestMainForm::toolbar()
{
    QCOMPARE(m_form->CloseBtn->toolTip(), QStringLiteral("Close the software"));
    QCOMPARE(m_form->AboutBtn->toolTip(), QStringLiteral("Software information"));
    QCOMPARE(m_form->HelpBtn->toolTip(), QStringLiteral("Help videos && support"));
    QVERIFY(m_form->FacebookAuthBtn->toolTip().contains(QStringLiteral(TORVANE_MAKER_HOST)));
    QTest::mouseClick(m_form->HelpBtn, Qt::LeftButton);
    QTest::mouseClick(m_form->FacebookAuthBtn, Qt::LeftButton);
    QCOMPARE(m_opener->opened, (QStringList{HelpURL, NorvaltURL}));
    QTest::mouseClick(m_form->CloseBtn, Qt::LeftButton);
    QVERIFY(!m_form->isVisible());
}

void TestMainForm::savedSearchesForEitherField_data()
{
    QTest::addColumn<bool>("second");
    QTest::newRow("first field") << false;
    QTest::newRow("second field") << true;
}

void TestMainForm::savedSearchesForEitherField()
{
    QFETCH(bool, second);
    QLineEdit* field = second ? m_form->Search2Edit : m_form->Search1Edit;
    QLineEdit* other = second ? m_form->Search1Edit : m_form->Search2Edit;
    field->setText(QStringLiteral("  red shoes "));
    other->setText(QStringLiteral("untouched"));
    QTest::mouseClick(second ? m_form->TMSFMXButton1 : m_form->WordsBtn1, Qt::LeftButton);
    QVERIFY(DataForm->isVisible());
    QVERIFY(DataForm->isModal());
    QCOMPARE(DataForm->WordEdit->text(), QStringLiteral("red shoes"));
    QCOMPARE(whichButton, second ? QStringLiteral("SITE") : QStringLiteral("SEARCH"));

    Q_EMIT DataForm->phraseChosen(whichButton, QStringLiteral("blue boots"));
    QCOMPARE(field->text(), QStringLiteral("blue boots"));
    QCOMPARE(other->text(), QStringLiteral("untouched"));
}

void TestMainForm::unreadableDataFileReportedOnceUp()
{
    DestroyWindows();
    const QString dataFile = m_dir->filePath(QStringLiteral("searchesdata.tvnd"));
    QFile::remove(dataFile);
    {
        QFile f(dataFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("0,5\r\n");
    }
    CreateWindows(m_dir->path(), m_dir->filePath(QStringLiteral("user")));
    VersionURL.clear();
    m_form = MainForm;
    QVERIFY(m_messages->shown.isEmpty()); // nothing from inside the windows' creation
    ShowMainWindow();
    QTRY_COMPARE(m_messages->shown.size(), 1);
    QCOMPARE(m_messages->shown[0].kind, MessageKind::Error);
    QVERIFY2(m_messages->shown[0].text.contains(QStringLiteral("searchesdata.tvnd")),
             qPrintable(m_messages->shown[0].text));
    QVERIFY(m_messages->shown[0].text.endsWith(u'.'));
}

void TestMainForm::versionCheckWaitsForThePaintedWindow()
{
    DestroyWindows();
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    CreateWindows(m_dir->path(), m_dir->filePath(QStringLiteral("user")));
    VersionURL = QStringLiteral("http://127.0.0.1:%1/version.php").arg(server.serverPort());
    m_form = MainForm;
    PaintWatcher watcher;
    m_form->installEventFilter(&watcher);

    ShowMainWindow();
    QVERIFY(!QCoreApplication::instance()->findChild<VersionChecker*>());
    QTRY_VERIFY(server.hasPendingConnections());
    QVERIFY(watcher.painted);
    m_form->removeEventFilter(&watcher);
}

QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
