/*
 * Runs the program's start-up in a folder of its own and drives the windows it makes through
 * clicks, keys and menu actions, while m_env records the messages, opened addresses and clipboard
 * text. start() sets the globals, makes the windows, shows the main one and waits until the saved
 * searches are read; two tests spell these steps out to look between them. A test that needs
 * options, history or a data file in place writes it before start(). The windows are reached
 * through global pointers, so cleanup() destroys them before the next test makes its own.
 */
#include "app/startup.h"
#include "common/inifile.h"
#include "heldloader.h"
#include "saved/files/gridfile.h"
#include "saved/model/savedtable.h"
#include "saved/model/savedtablegrid.h"
#include "saved/ui/dataform.h"
#include "saved/ui/savedgrid.h"
#include "search/openoptions.h"
#include "search/searchhistory.h"
#include "search/searchrunner.h"
#include "search/ui/historyform.h"
#include "search/ui/mainform.h"
#include "search/ui/optionsform.h"
#include "settings/appglobals.h"
#include "shell/ui/aboutform.h"
#include "shell/ui/versionform.h"
#include "shell/versioncheck.h"
#include "widgets/gridview.h"
#include "windowtest.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTcpServer>
#include <QTest>
#include <QToolButton>

#include <memory>

// The program's windows as start-up makes and wires them.
class TestStartup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void windowsMadeInOrder();
    void savedSearchesForEitherField_data();
    void savedSearchesForEitherField();
    void aboutButtonOpensAbout();
    void unreadableDataFileReportedOnceUp_data();
    void unreadableDataFileReportedOnceUp();
    void versionCheckWaitsForThePaintedWindow();
    void newerVersionOpensTheNotice();
    void quittingWithAnUnwrittenChangeAsks();
    void quittingWaitsForTheNewestChange();
    void searchesRecordedAndRunAgain();
    void historyFillsTheMainWindow();
    void severalRunsAgainAsOnePacedRun();
    void optionsKeptAcrossARestart();
    void browserThatCannotStartShowsOptions();
    void savedPhrasesSearchedAsAList();

private:
    // Makes the windows in the test's folder, with the version check kept on
    // this machine, and shows the main window.
    void start(const QString& versionAddress = QString());

    // Holds one test's folder and recorders. It stays in place across destroyWindows(), so a test
    // can restart the program on the same files.
    std::unique_ptr<WindowTest> m_env;
};

void TestStartup::init()
{
    m_env = std::make_unique<WindowTest>();
}

void TestStartup::cleanup()
{
    // The windows go while m_env still exists, and m_env goes last, once no version check is left
    // running.
    destroyWindows();
    // A check still under way would be taken for the next test's.
    QTRY_VERIFY_WITH_TIMEOUT(!QCoreApplication::instance()->findChild<VersionChecker*>(), 10000);
    m_env.reset();
}

void TestStartup::start(const QString& versionAddress)
{
    // The order counts: the globals name the files the windows work on, and VersionURL must be set
    // before the main window is shown, because its first paint sets off the version check.
    initAppGlobals(m_env->dir.path(), m_env->path(QStringLiteral("user")));
    createWindows();
    // Without an address the version check ends at once, without the network.
    VersionURL = versionAddress;
    showMainWindow();
    // A failed check here returns from start() alone: the test that called it is marked as failed
    // but runs on.
    QVERIFY(QTest::qWaitForWindowExposed(MainForm));
    QTRY_VERIFY2_WITH_TIMEOUT(!DataForm->busy(), "the saved searches to be read", 10000);
}

void TestStartup::windowsMadeInOrder()
{
    start();
    QCOMPARE(MainForm->windowTitle(), QStringLiteral("Torvane - v2.0.0.7"));
    QCOMPARE(SoftIniFile, m_env->path(QStringLiteral("torvane.ini")));
    // Direct children come in the order they were added, which shows the order of creation. A
    // window that is missing gives -1, and the chain of comparisons below rules that out for all
    // three.
    const QList<QWidget*> children = MainForm->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    const qsizetype version = children.indexOf(VersionForm);
    const qsizetype about = children.indexOf(AboutForm);
    const qsizetype data = children.indexOf(DataForm);
    QVERIFY(version >= 0 && version < about && about < data);
    QVERIFY(!VersionForm->isVisible() && !AboutForm->isVisible() && !DataForm->isVisible());
    QVERIFY(m_env->messages.shown.isEmpty());
}

void TestStartup::savedSearchesForEitherField_data()
{
    QTest::addColumn<bool>("second");
    QTest::newRow("first field") << false;
    QTest::newRow("second field") << true;
}

void TestStartup::savedSearchesForEitherField()
{
    QFETCH(bool, second);
    start();
    // The row picks the field under test; the other one is filled as well, to show that the saved
    // searches write back to the field they were opened from and leave its neighbour alone.
    auto* field = child<QLineEdit>(MainForm, second ? "Search2Edit" : "Search1Edit");
    auto* other = child<QLineEdit>(MainForm, second ? "Search1Edit" : "Search2Edit");
    // The spaces at both ends are there to be trimmed: the saved searches window must receive "red
    // shoes".
    field->setText(QStringLiteral("  red shoes "));
    other->setText(QStringLiteral("untouched"));
    QTest::mouseClick(child<QToolButton>(MainForm, second ? "TMSFMXButton1" : "WordsBtn1"),
                      Qt::LeftButton);
    QVERIFY(DataForm->isVisible());
    // The click has already returned although the window is modal, so the test can go on driving
    // it from here.
    QVERIFY(DataForm->isModal());
    auto* phrase = child<QLineEdit>(DataForm, "WordEdit");
    QCOMPARE(phrase->text(), QStringLiteral("red shoes"));

    phrase->setText(QStringLiteral("blue boots"));
    QTest::mouseClick(child<QPushButton>(DataForm, "OkBtn"), Qt::LeftButton);
    QVERIFY(!DataForm->isVisible());
    QCOMPARE(field->text(), QStringLiteral("blue boots"));
    QCOMPARE(other->text(), QStringLiteral("untouched"));
}

void TestStartup::aboutButtonOpensAbout()
{
    start();
    QTest::mouseClick(child<QToolButton>(MainForm, "AboutBtn"), Qt::LeftButton);
    QVERIFY(AboutForm->isVisible());
    QVERIFY(AboutForm->isModal());
}

void TestStartup::unreadableDataFileReportedOnceUp_data()
{
    QTest::addColumn<bool>("openedFirst");
    QTest::newRow("read once the main window is painted") << false;
    QTest::newRow("read when the saved searches open first") << true;
}

// Plants a data file that cannot be read and expects it to be set aside and reported in one
// message, whichever window causes the reading. The message has to wait for the main window, even
// when the reading is over before that window is shown.
void TestStartup::unreadableDataFileReportedOnceUp()
{
    QFETCH(bool, openedFirst);
    const QString dataFile = m_env->path(QStringLiteral("searchesdata.tvnd"));
    {
        QFile f(dataFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("0,5\r\n");
    }
    const QString setAside = m_env->path(QStringLiteral("searchesdata (unreadable).tvnd"));
    HeldLoader held;
    initAppGlobals(m_env->dir.path(), m_env->path(QStringLiteral("user")));
    createWindows();
    VersionURL.clear();
    held.release();
    if (openedFirst) {
        // Opened before the main window asks for the list, the window reads
        // it at once.
        DataForm->openFor(PhraseField::Search, QString());
        QTRY_VERIFY2_WITH_TIMEOUT(!DataForm->busy(), "the saved searches to be read", 10000);
        QVERIFY(QFile::exists(setAside));
        DataForm->reject();
    } else {
        // The list waits for the main window's first paint.
        QTest::qWait(100);
        // busy() is true before the reading has even begun: events have run for 100 ms, and the
        // file is still under its own name.
        QVERIFY(DataForm->busy());
        QVERIFY(!QFile::exists(setAside));
    }
    QVERIFY(m_env->messages.shown.isEmpty()); // nothing from inside the windows' creation
    showMainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(MainForm));
    QTRY_VERIFY2_WITH_TIMEOUT(!DataForm->busy(), "the saved searches to be read", 10000);
    // The message may come after the reading has ended, so it gets a wait of its own.
    QTRY_COMPARE_WITH_TIMEOUT(m_env->messages.shown.size(), 1, 10000);
    QCOMPARE(m_env->messages.shown[0].kind, MessageKind::Error);
    QVERIFY2(m_env->messages.shown[0].text.contains(QStringLiteral("searchesdata.tvnd")),
             qPrintable(m_env->messages.shown[0].text));
    QVERIFY(m_env->messages.shown[0].text.endsWith(u'.'));
    QVERIFY(QFile::exists(setAside));
    // One more round of events gives a second report the chance to turn up before the count is
    // checked again.
    QCoreApplication::processEvents();
    QCOMPARE(m_env->messages.shown.size(), 1);
}

void TestStartup::versionCheckWaitsForThePaintedWindow()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    initAppGlobals(m_env->dir.path(), m_env->path(QStringLiteral("user")));
    createWindows();
    VersionURL = QStringLiteral("http://127.0.0.1:%1/version.php").arg(server.serverPort());
    // The filter has to be in place before the window is shown, or the first paint would go
    // unseen.
    PaintWatcher watcher;
    MainForm->installEventFilter(&watcher);

    showMainWindow();
    // Showing the window must not start the check by itself: no events have been waited for yet,
    // and no checker exists.
    QVERIFY(!QCoreApplication::instance()->findChild<VersionChecker*>());
    // The server accepts nothing and answers nothing; a pending connection is proof enough that
    // the check has begun. By then the window must have been painted.
    QTRY_VERIFY2_WITH_TIMEOUT(server.hasPendingConnections(),
                              "the version check's request to reach the server", 10000);
    QVERIFY(watcher.painted);
    MainForm->removeEventFilter(&watcher);
}

void TestStartup::newerVersionOpensTheNotice()
{
    // A server that takes the request and never answers keeps the check under way.
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    start(QStringLiteral("http://127.0.0.1:%1/version.php").arg(server.serverPort()));
    VersionChecker* checker = nullptr;
    // The assignment is part of the condition, so each retry looks again and the pointer found is
    // kept for use below.
    QTRY_VERIFY2_WITH_TIMEOUT(
        (checker = QCoreApplication::instance()->findChild<VersionChecker*>()),
        "the version checker to be made", 10000);
    QVERIFY(!VersionForm->isVisible());
    // The test plays the checker's part: it sets the global and emits the signal itself, so the
    // notice opens without an answer from the server.
    SOFTCHECKEDVERSION = QStringLiteral("2.0.0.8");
    Q_EMIT checker->newerVersionFound(SOFTCHECKEDVERSION);
    QVERIFY(VersionForm->isVisible());
    QCOMPARE(child<QLabel>(VersionForm, "AvailableLabel")->text(),
             QStringLiteral("Available Version: 2.0.0.8"));
}

void TestStartup::quittingWithAnUnwrittenChangeAsks()
{
    start();
    QVERIFY(MainForm->close()); // nothing unwritten: no question
    QVERIFY(m_env->messages.shown.isEmpty());
    // The accepted close has hidden the window; it is shown again for the second half of the test.
    showMainWindow();

    const QString dataFile = m_env->path(QStringLiteral("searchesdata.tvnd"));
    QVERIFY(QFile::remove(dataFile));
    // A folder under the data file's name makes the next write fail, even for the superuser, whom
    // file permissions would not stop.
    QVERIFY(QDir().mkdir(dataFile));
    DataForm->table()->append(QString(), QStringLiteral("not written"));
    QTRY_COMPARE_WITH_TIMEOUT(m_env->messages.shown.size(), 1,
                              10000); // the failed write, off the window's thread

    // Answering no must keep the window open. The count then stands at two: the failed write's
    // error first, the question second.
    m_env->messages.answers = {false};
    QVERIFY(!MainForm->close());
    QVERIFY(MainForm->isVisible());
    QCOMPARE(m_env->messages.shown.size(), 2);
    QCOMPARE(m_env->messages.shown[1].kind, MessageKind::Confirmation);
    const QString asked = m_env->messages.shown[1].text;
    QVERIFY2(asked.contains(dataFile) && asked.endsWith(QStringLiteral("Quit anyway?")),
             qPrintable(asked));

    // The same question answered with yes lets the program quit although the change is still
    // unwritten.
    m_env->messages.answers = {true};
    QVERIFY(MainForm->close());
}

void TestStartup::quittingWaitsForTheNewestChange()
{
    start();
    const QString dataFile = m_env->path(QStringLiteral("searchesdata.tvnd"));
    // The first write is under way when the second change comes; quitting
    // right away still leaves both in the file, and asks nothing.
    DataForm->table()->append(QString(), QStringLiteral("first"));
    DataForm->table()->append(QString(), QStringLiteral("second"));
    // The test does not wait for events between the changes and the close, so whatever the file
    // holds below was written by the time close() returned.
    QVERIFY(MainForm->close());
    QVERIFY(m_env->messages.shown.isEmpty());
    const QList<SavedSearch> rows = readGridFile(dataFile).rows;
    // Counted from the end, because the list may hold other rows before the two added here.
    QVERIFY(rows.size() >= 2);
    QCOMPARE(rows.last().phrase, QStringLiteral("second"));
    QCOMPARE(rows[rows.size() - 2].phrase, QStringLiteral("first"));
}

void TestStartup::searchesRecordedAndRunAgain()
{
    start();
    child<QLineEdit>(MainForm, "Search1Edit")->setText(QStringLiteral("red shoes"));
    QTest::mouseClick(child<QPushButton>(MainForm, "SearchBtn"), Qt::LeftButton);
    const QStringList addresses{QStringLiteral("https://www.facebook.com/search/top/?q=red+shoes")};
    QCOMPARE(m_env->opener.opened, addresses);
    const QString file = m_env->path(QStringLiteral("searchhistory.jsonl"));
    // One run makes one record in the history file.
    QCOMPARE(SearchHistory(file).read().entries.size(), 1);

    QTest::keyClick(MainForm, Qt::Key_H, Qt::ControlModifier);
    QVERIFY(HistoryForm && HistoryForm->isVisible());
    auto* view = child<QTableView>(HistoryForm, "HistoryView");
    QCOMPARE(view->model()->rowCount(), 1);
    view->selectRow(0);
    QTest::mouseClick(child<QPushButton>(HistoryForm, "SearchAgainBtn"), Qt::LeftButton);
    // The same address is opened a second time, composed from the record and not from the field.
    QCOMPARE(m_env->opener.opened, addresses + addresses);
    // A search again is a new run, and the open window shows it.
    QCOMPARE(SearchHistory(file).read().entries.size(), 2);
    QCOMPARE(view->model()->rowCount(), 2);
    QVERIFY(m_env->messages.shown.isEmpty());
}

void TestStartup::severalRunsAgainAsOnePacedRun()
{
    OpenOptions options;
    // With 20 ms between addresses, 24 of them need about 23 × 20 = 460 ms, far less than the ten
    // seconds allowed below.
    options.pauseMs = 20;
    options.askAbove = 5;
    writeOpenOptions(IniFile(SoftIniFile), options);
    // Three runs of eight addresses each: four days, two post types.
    const QString file = m_env->path(QStringLiteral("searchhistory.jsonl"));
    // Built from back to front: runs are appended as red, green, blue, and putting each one's
    // addresses before the rest leaves blue, green, red.
    QStringList expected;
    for (const char* phrase : {"red", "green", "blue"}) {
        SearchRequest request;
        request.firstPhrase = phrase;
        // Two ticked types over 1 to 4 March, both days included, give 2 × 4 = 8 addresses a run
        // and 24 for the three.
        request.ticked[0] = request.ticked[1] = true;
        request.period = PeriodChoice::Custom;
        request.dtStart = QDate(2024, 3, 1);
        request.dtEnd = QDate(2024, 3, 4);
        request.split = PeriodSplit::Days;
        // The three records carry the same time, so which one is newest rests on their order in
        // the file.
        SearchHistory(file).append(recordOf(request, QDateTime(QDate(2024, 3, 10), QTime(9, 0))));
        // The window lists the newest first, and runs them in that order.
        expected = ComposeSearchAddresses(request, QDate(2024, 3, 10)).addresses + expected;
    }
    start();
    QTest::keyClick(MainForm, Qt::Key_H, Qt::ControlModifier);
    QVERIFY(HistoryForm && HistoryForm->isVisible());
    child<QTableView>(HistoryForm, "HistoryView")->selectAll();
    // The answer has to be ready before the click, since the question is asked while the click is
    // handled.
    m_env->messages.answers = {true};
    QTest::mouseClick(child<QPushButton>(HistoryForm, "SearchAgainBtn"), Qt::LeftButton);
    // One question covers the 24 addresses together; the runs, at eight each, are over the limit
    // of five but are not asked about singly.
    QCOMPARE(m_env->messages.texts(),
             QStringList{"These 3 searches open 24 addresses. Open them all?"});
    QTRY_COMPARE_WITH_TIMEOUT(m_env->opener.opened.size(), 24, 10000);
    QCOMPARE(m_env->opener.opened, expected);
    // Three records were there before, and running them again adds one for each search, not one
    // for each address.
    QCOMPARE(SearchHistory(file).read().entries.size(), 6);
    m_env->messages.shown.clear();
}

void TestStartup::historyFillsTheMainWindow()
{
    SearchRequest request;
    request.firstPhrase = QStringLiteral("blue hats");
    request.ticked[4] = true;
    // A period relative to the day of the run, which the record below sets to 1 March 2024.
    request.period = PeriodChoice::LastYear;
    SearchHistory(m_env->path(QStringLiteral("searchhistory.jsonl")))
        .append(recordOf(request, QDateTime(QDate(2024, 3, 1), QTime(8, 0))));
    start();
    QTest::mouseClick(child<QToolButton>(MainForm, "HistoryBtn"), Qt::LeftButton);
    child<QTableView>(HistoryForm, "HistoryView")->selectRow(0);
    QTest::mouseClick(child<QPushButton>(HistoryForm, "FillBtn"), Qt::LeftButton);
    QCOMPARE(child<QLineEdit>(MainForm, "Search1Edit")->text(), QStringLiteral("blue hats"));
    // The period comes back as fixed dates: last year, counted from the recorded run, is 1 January
    // to 31 December 2023, whatever day the test runs.
    QVERIFY(child<QRadioButton>(MainForm, "CustomRB")->isChecked());
    const SearchRequest filled = MainForm->searchRequest();
    QCOMPARE(filled.dtStart, QDate(2023, 1, 1));
    QCOMPARE(filled.dtEnd, QDate(2023, 12, 31));
}

void TestStartup::optionsKeptAcrossARestart()
{
    start();
    QTest::mouseClick(child<QToolButton>(MainForm, "OptionsBtn"), Qt::LeftButton);
    QVERIFY(OptionsForm && OptionsForm->isVisible());
    QCOMPARE(OptionsForm->windowTitle(), QStringLiteral("Options"));
    auto* pause = child<QSpinBox>(OptionsForm, "PauseSpin");
    // Typing replaces the selected value; without the selection the digits would be added to it.
    pause->selectAll();
    QTest::keyClicks(pause, QStringLiteral("250"));
    auto* ask = child<QSpinBox>(OptionsForm, "AskSpin");
    ask->setValue(5);
    auto* keep = child<QCheckBox>(OptionsForm, "KeepHistoryCB");
    // The click aims at the box, 8 pixels from the left edge, because the centre of a check box
    // wider than its label can miss the part that reacts. It switches off the history, which is
    // kept by default.
    QTest::mouseClick(keep, Qt::LeftButton, {}, QPoint(8, keep->height() / 2));
    QTest::mouseClick(child<QPushButton>(OptionsForm, "OkBtn"), Qt::LeftButton);
    QVERIFY(!OptionsForm->isVisible());
    // The new pause reaches the running program at once, before any restart.
    QCOMPARE(MainForm->searchRunner()->options().pauseMs, 250);

    // This is the restart: new windows on the same folder, so what they know of the options has to
    // come from the ini file.
    destroyWindows();
    start();
    const OpenOptions kept = MainForm->searchRunner()->options();
    QCOMPARE(kept.pauseMs, 250);
    QCOMPARE(kept.askAbove, 5);
    QVERIFY(!kept.keepHistory);
    child<QLineEdit>(MainForm, "Search1Edit")->setText(QStringLiteral("not kept"));
    QTest::mouseClick(child<QPushButton>(MainForm, "SearchBtn"), Qt::LeftButton);
    QCOMPARE(m_env->opener.opened.size(), 1);
    // The search did open its address, but with the history switched off not even an empty file is
    // made.
    QVERIFY(!QFile::exists(m_env->path(QStringLiteral("searchhistory.jsonl"))));
    // Cancel changes nothing.
    QTest::mouseClick(child<QToolButton>(MainForm, "OptionsBtn"), Qt::LeftButton);
    child<QSpinBox>(OptionsForm, "AskSpin")->setValue(9);
    QTest::mouseClick(child<QPushButton>(OptionsForm, "CancelBtn"), Qt::LeftButton);
    // Read from the file itself, where the limit of 5 saved earlier must still stand, not the 9
    // just cancelled.
    QCOMPARE(readOpenOptions(IniFile(SoftIniFile)).askAbove, 5);
}

void TestStartup::browserThatCannotStartShowsOptions()
{
    OpenOptions options;
    options.browser = OpenOptions::Browser::Command;
    options.command =
        u'"' + m_env->path(QStringLiteral("no such browser")) + QStringLiteral("\" %U");
    // The globals come first so that SoftIniFile names this test's file when the options are
    // written. start() sets them again to the same paths, and the options stay.
    initAppGlobals(m_env->dir.path(), m_env->path(QStringLiteral("user")));
    writeOpenOptions(IniFile(SoftIniFile), options);
    start();
    child<QLineEdit>(MainForm, "Search1Edit")->setText(QStringLiteral("typed"));
    QTest::mouseClick(child<QPushButton>(MainForm, "SearchBtn"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(m_env->messages.shown.size(), 1, 10000);
    QCOMPARE(m_env->messages.shown[0].kind, MessageKind::Error);
    QVERIFY2(m_env->messages.shown[0].text.contains(QStringLiteral("no such browser")),
             qPrintable(m_env->messages.shown[0].text));
    // The options window opens as well as the message, so the user can correct the command on the
    // spot.
    QTRY_VERIFY2_WITH_TIMEOUT(OptionsForm && OptionsForm->isVisible(), "the options window to open",
                              10000);
    // A command that cannot start does not make the program fall back on its ordinary way of
    // opening addresses.
    QVERIFY(m_env->opener.opened.isEmpty());
    // Nothing typed is lost.
    QCOMPARE(
        SearchHistory(m_env->path(QStringLiteral("searchhistory.jsonl"))).read().entries.size(), 1);
}

void TestStartup::savedPhrasesSearchedAsAList()
{
    // Needed before the writes below, which take their file names from SoftIniFile and
    // SearchesDataFile.
    initAppGlobals(m_env->dir.path(), m_env->path(QStringLiteral("user")));
    OpenOptions options;
    // Three phrases are one more than this limit, just enough to bring up the question.
    options.askAbove = 2;
    writeOpenOptions(IniFile(SoftIniFile), options);
    SavedTable table;
    // The fourth row stays outside the selection, to show that unselected phrases are not
    // searched.
    table.setRows({{"g", "red"}, {"g", "green"}, {"g", "blue"}, {"h", "not chosen"}}, {});
    writeGridFile(SearchesDataFile, SavedTableGrid(table), table.columnWidths());
    start();
    child<QLineEdit>(MainForm, "Search2Edit")->setText(QStringLiteral("shop.com"));
    QTest::mouseClick(child<QToolButton>(MainForm, "WordsBtn1"), Qt::LeftButton);
    QVERIFY(DataForm->isVisible());
    auto* grid = child<TGridView>(DataForm, "DataGrid");
    // Gives the centre of a row's phrase cell in the viewport's coordinates, which is why the
    // clicks below go to the viewport and not to the grid.
    const auto cell = [&](int row) {
        return grid->visualRect(DataForm->table()->index(row, 1)).center();
    };
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell(0));
    // With Shift held, the click extends the selection from row 0 to row 2, taking in the row
    // between.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ShiftModifier, cell(2));

    // Above the options' limit the list asks first, naming the number.
    m_env->messages.answers = {false};
    child<QAction>(DataForm, "SearchSelectedMI")->trigger();
    QCOMPARE(m_env->messages.texts(),
             QStringList{"This list of 3 phrases opens 3 addresses. Open them all?"});
    QVERIFY(m_env->opener.opened.isEmpty());
    m_env->messages.answers = {true};
    // Another menu item for the same action, run on the selection that the refused attempt left as
    // it was.
    child<QAction>(DataForm, "SearchSelected2MI")->trigger();
    const QString top = QStringLiteral("https://www.facebook.com/search/top/?q=");
    // Each phrase is joined with the main window's second field, so "red" and "shop.com" become
    // "red+shop.com", in the order of the rows.
    const QStringList expected{top + "red+shop.com", top + "green+shop.com", top + "blue+shop.com"};
    QCOMPARE(m_env->opener.opened, expected);

    // One record per phrase, each with the main window's second phrase.
    const HistoryContent history =
        SearchHistory(m_env->path(QStringLiteral("searchhistory.jsonl"))).read();
    // Three and not six: the attempt answered with no left no records behind.
    QCOMPARE(history.entries.size(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(history.entries[i].record.request.secondPhrase, QStringLiteral("shop.com"));
        // The address composed again from the record must equal the one that was opened.
        QCOMPARE(addressesOf(history.entries[i].record), QStringList{expected[i]});
    }

    child<QAction>(DataForm, "CopySelectedAddressesMI")->trigger();
    QCOMPARE(m_env->clipboard.text, expected.join(QStringLiteral("\r\n")));
    // Copying opens nothing: the count is still that of the search before it.
    QCOMPARE(m_env->opener.opened.size(), 3);
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
