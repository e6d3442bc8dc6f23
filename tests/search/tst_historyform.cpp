#include "addressspace.h"
#include "common/inifile.h"
#include "search/historyexport.h"
#include "search/searchhistory.h"
#include "search/searchrunner.h"
#include "search/ui/historyform.h"
#include "settings/appglobals.h"
#include "testfiles.h"
#include "widgets/donenote.h"
#include "windowtest.h"

#include <QAction>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableView>
#include <QTest>

#include <memory>

namespace {

// The minute is what sets runs apart in time: run("third", 3) is stamped 2024-03-15 10:03:00. Two
// ticked post types make two addresses a run, which the copied counts rely on. The same arguments
// give an equal record, so a test can build the expected run again instead of keeping the first.
SearchRecord run(const QString& phrase, int minute, PeriodChoice period = PeriodChoice::Anytime)
{
    SearchRequest request;
    request.firstPhrase = phrase;
    request.ticked[0] = true;
    request.ticked[1] = true;
    request.period = period;
    return recordOf(request, QDateTime(QDate(2024, 3, 15), QTime(10, minute)));
}

// Reads column 1, the phrase, from top to bottom through the view's own model, so the result
// follows the filter and the sort order shown and not the order in the file.
QStringList phrasesShown(QTableView* view)
{
    QStringList out;
    for (int row = 0; row < view->model()->rowCount(); ++row)
        out << view->model()->index(row, 1).data().toString();
    return out;
}

// A run over a custom range with a split by days and every post type ticked, so the number of
// addresses grows with days times post types.
SearchRecord splitRun(QDate from, QDate to)
{
    SearchRequest request;
    request.firstPhrase = QStringLiteral("shoes");
    request.ticked.fill(true);
    request.period = PeriodChoice::Custom;
    request.dtStart = from;
    request.dtEnd = to;
    request.split = PeriodSplit::Days;
    return recordOf(request, QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
}

} // namespace

// Lets a SearchRequest travel in a QVariant, which a test data column of that type and QFETCH
// need.
Q_DECLARE_METATYPE(SearchRequest)

class TestHistoryForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init before and cleanup after each test function, and for a data driven one
    // around each row, also when the test in between has failed.
    void init();
    void cleanup();
    void newestFirstWithCounts();
    void unreadableLinesReportedAndKept();
    void filterNarrowsTheRuns();
    // A slot with the _data suffix fills the table for the slot of the same name without it, which
    // then runs once a row. The names have to stay paired.
    void searchAgainFromButtonKeysAndMouse_data();
    void searchAgainFromButtonKeysAndMouse();
    void fillAndCopy();
    void deleteAndClear();
    void exportForcesItsExtension();
    void copyWithNothingSelectedTakesEveryShownRun();
    void notesSayWhatWasDone();
    void sizeRemembered();
    void storedSizeKeptOnTheScreen_data();
    void storedSizeKeptOnTheScreen();
    void longPhraseShownCutShort_data();
    void longPhraseShownCutShort();
    void runWithoutAddressesSaysWhy_data();
    void runWithoutAddressesSaysWhy();
    void longSplitCountedNotHeld();
    void runOfAFormThatIsGoneSaysWhy();
    void closedByKeys_data();
    void closedByKeys();
    void clearQuestionDefaultsToNo();

private:
    // A window on a history of the given runs, oldest first.
    THistoryForm* open(const QList<SearchRecord>& runs);
    // Looks the table up in the current form, so it can be used only between opening and deleting
    // one.
    QTableView* view() const { return child<QTableView>(m_form, "HistoryView"); }
    void select(int row, Qt::KeyboardModifiers modifiers = {});

    // Must outlive the form: it owns the host window that may be the form's parent.
    std::unique_ptr<WindowTest> m_env;
    // Owned here and deleted by hand. It is null whenever no form exists, which makes the delete
    // in cleanup harmless.
    THistoryForm* m_form = nullptr;
    QString m_file;
};

void TestHistoryForm::init()
{
    m_env = std::make_unique<WindowTest>();
    m_file = m_env->path(QStringLiteral("searchhistory.jsonl"));
}

// The form goes first. One test gives it the environment's host window as parent, and a parent
// deletes its children: resetting the environment first would leave m_form dangling for the
// delete.
void TestHistoryForm::cleanup()
{
    delete m_form;
    m_form = nullptr;
    m_env.reset();
}

// Adds the runs to whatever the file already holds, so an empty list opens the window on the file
// as it stands. Returns null when the window is not exposed in time, for callers to catch with
// QVERIFY; m_form is set even then, so cleanup still deletes it. An earlier form must be deleted
// before a second call, as the pointer is overwritten.
THistoryForm* TestHistoryForm::open(const QList<SearchRecord>& runs)
{
    for (const SearchRecord& record : runs)
        SearchHistory(m_file).append(record);
    m_form = new THistoryForm;
    m_form->setHistoryFile(m_file);
    m_form->show();
    if (!QTest::qWaitForWindowExposed(m_form))
        return nullptr;
    return m_form;
}

// Selects with a real mouse click, so the view applies its own rules for Ctrl and Shift. The row
// counts as shown, newest first: with three runs, row 0 is the last one appended. visualRect gives
// viewport coordinates, hence the click goes to the viewport and not to the view.
void TestHistoryForm::select(int row, Qt::KeyboardModifiers modifiers)
{
    const QRect cell = view()->visualRect(view()->model()->index(row, 1));
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, modifiers, cell.center());
}

// Runs are appended oldest first and must appear the other way round. Columns 0, 1 and 3 hold the
// time, the phrase and the ticked post types.
void TestHistoryForm::newestFirstWithCounts()
{
    QVERIFY(open({run("first", 1), run("second", 2), run("third", 3)}));
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Search history"));
    QCOMPARE(m_form->minimumSize(), QSize(640, 400));
    QCOMPARE(phrasesShown(view()), (QStringList{"third", "second", "first"}));
    QCOMPARE(view()->model()->index(0, 0).data().toString(), QStringLiteral("2024-03-15 10:03:00"));
    QCOMPARE(view()->model()->index(0, 3).data().toString(), QStringLiteral("Top, Posts"));
    QCOMPARE(child<QLabel>(m_form, "CountLabel")->text(), QStringLiteral("3 runs"));
    select(1);
    QCOMPARE(child<QLabel>(m_form, "CountLabel")->text(), QStringLiteral("3 runs, 1 selected"));
}

// A good line is written before and after two bad ones, one cut off in the middle and one that is
// no JSON, to show that reading goes on past them.
void TestHistoryForm::unreadableLinesReportedAndKept()
{
    SearchHistory(m_file).append(run("kept", 1));
    QFile file(m_file);
    QVERIFY(file.open(QIODevice::Append));
    file.write("{\"format\":1,\"time\":\"broken\n");
    file.write("not json at all\n");
    // Closing flushes the two lines, so the next run is appended after them and not ahead of them.
    file.close();
    SearchHistory(m_file).append(run("after", 2));
    // Taken before the window opens. The comparison at the end shows that loading leaves the file
    // as it was byte for byte, bad lines included.
    const QByteArray before = [this] {
        QFile f(m_file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    QVERIFY(open({}));
    QCOMPARE(phrasesShown(view()), (QStringList{"after", "kept"}));
    QCOMPARE(child<QStatusBar>(m_form, "StatusBar")->currentMessage(),
             QStringLiteral("2 entries could not be read"));
    QFile after(m_file);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), before);
}

void TestHistoryForm::filterNarrowsTheRuns()
{
    QVERIFY(open({run("Red Shoes", 1), run("blue hats", 2), run("red hats", 3)}));
    // Typed in capitals against "Red Shoes" and "red hats": the match ignores case, and the count
    // label then gives the shown and the total number.
    QTest::keyClicks(child<QLineEdit>(m_form, "FilterEdit"), QStringLiteral("RED"));
    QCOMPARE(phrasesShown(view()), (QStringList{"red hats", "Red Shoes"}));
    QCOMPARE(child<QLabel>(m_form, "CountLabel")->text(), QStringLiteral("2 of 3 runs"));
    // The period's text is searched too.
    child<QLineEdit>(m_form, "FilterEdit")->setText(QStringLiteral("anytime"));
    QCOMPARE(view()->model()->rowCount(), 3);
}

void TestHistoryForm::searchAgainFromButtonKeysAndMouse_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("button") << "button";
    QTest::newRow("Enter") << "enter";
    QTest::newRow("double-click") << "double-click";
    QTest::newRow("menu") << "menu";
}

// Each way has to send one signal that carries both selected runs, not one signal a run.
void TestHistoryForm::searchAgainFromButtonKeysAndMouse()
{
    QFETCH(QString, how);
    QVERIFY(open({run("first", 1), run("second", 2), run("third", 3)}));
    QSignalSpy again(m_form, &THistoryForm::searchAgainRequested);
    select(0);
    // Ctrl adds row 2 to row 0, leaving "second" between them unselected.
    select(2, Qt::ControlModifier);
    if (how == u"button") {
        QTest::mouseClick(child<QPushButton>(m_form, "SearchAgainBtn"), Qt::LeftButton);
    } else if (how == u"enter") {
        QTest::keyClick(view(), Qt::Key_Return);
    } else if (how == u"menu") {
        child<QAction>(m_form, "SearchAgainMI")->trigger();
    } else {
        const QRect cell = view()->visualRect(view()->model()->index(2, 1));
        // Ctrl is held here too, since the double-click lands on one of the two selected rows and
        // both are expected in the signal.
        QTest::mouseDClick(view()->viewport(), Qt::LeftButton, Qt::ControlModifier, cell.center());
    }
    QCOMPARE(again.size(), 1);
    // The list comes in the order shown: row 0 is "third" and row 2 is "first".
    const auto runs = again[0][0].value<QList<SearchRecord>>();
    QCOMPARE(runs.size(), 2);
    QCOMPARE(runs[0].request.firstPhrase, QStringLiteral("third"));
    QCOMPARE(runs[1].request.firstPhrase, QStringLiteral("first"));
}

void TestHistoryForm::fillAndCopy()
{
    QVERIFY(open({run("first", 1), run("second", 2)}));
    QSignalSpy fill(m_form, &THistoryForm::fillRequested);
    select(1);
    QTest::mouseClick(child<QPushButton>(m_form, "FillBtn"), Qt::LeftButton);
    QCOMPARE(fill.size(), 1);
    // The run has been written to the file and read back, so equality also covers the time and the
    // request surviving storage.
    QCOMPARE(fill[0][0].value<SearchRecord>(), run("first", 1));

    // Shift extends the selection from row 1 up to row 0. The copied text still begins with
    // "second", the upper row, although "first" was selected earlier.
    select(0, Qt::ShiftModifier);
    QTest::keyClick(view(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(m_env->clipboard.text,
             (addressesOf(run("second", 2)) + addressesOf(run("first", 1))).join("\r\n"));
    QVERIFY(m_env->opener.opened.isEmpty());
}

void TestHistoryForm::deleteAndClear()
{
    QVERIFY(open({run("first", 1), run("second", 2), run("third", 3)}));
    select(1);
    QTest::keyClick(view(), Qt::Key_Delete);
    QCOMPARE(phrasesShown(view()), (QStringList{"third", "first"}));
    // Read afresh from the file, to show that the run has left the disk and not just the table.
    QCOMPARE(SearchHistory(m_file).read().entries.size(), 2);

    // The first answer refuses and both runs must stay; the second accepts, after which table and
    // file are both empty.
    m_env->messages.answers = {false};
    QTest::mouseClick(child<QPushButton>(m_form, "ClearBtn"), Qt::LeftButton);
    QCOMPARE(m_env->messages.texts(), QStringList{"Clear the whole search history?"});
    QCOMPARE(view()->model()->rowCount(), 2);
    m_env->messages.answers = {true};
    QTest::mouseClick(child<QPushButton>(m_form, "ClearBtn"), Qt::LeftButton);
    QCOMPARE(view()->model()->rowCount(), 0);
    QVERIFY(SearchHistory(m_file).read().entries.isEmpty());
    QCOMPARE(child<QLabel>(m_form, "CountLabel")->text(), QStringLiteral("0 runs"));
}

void TestHistoryForm::exportForcesItsExtension()
{
    QVERIFY(open({run("first", 1), run("second", 2)}));
    // The name is given without an extension, and the file is looked for as report.csv. The page
    // exported further down is named one.html already and keeps that name.
    m_env->dialogs.answers = {m_env->path(QStringLiteral("report"))};
    child<QAction>(m_form, "ExportCsvMI")->trigger();
    QCOMPARE(m_env->dialogs.asked.size(), 1);
    QCOMPARE(m_env->dialogs.asked[0].fileName, QStringLiteral("search-history.csv"));
    QFile file(m_env->path(QStringLiteral("report.csv")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Nothing selected: every run shown, as the export writes them.
    QCOMPARE(file.readAll(), exportRuns({run("second", 2), run("first", 1)}, ExportFormat::Csv));

    // With a row selected the export narrows to it, so the page holds "second" alone.
    select(0);
    m_env->dialogs.answers = {m_env->path(QStringLiteral("one.html"))};
    child<QAction>(m_form, "ExportHtmlMI")->trigger();
    QFile page(m_env->path(QStringLiteral("one.html")));
    QVERIFY(page.open(QIODevice::ReadOnly));
    QCOMPARE(page.readAll(), exportRuns({run("second", 2)}, ExportFormat::Html));
}

void TestHistoryForm::copyWithNothingSelectedTakesEveryShownRun()
{
    QVERIFY(open({run("shoes", 1), run("boots", 2), run("shoes and socks", 3)}));
    auto* copy = child<QPushButton>(m_form, "CopyBtn");
    QVERIFY(copy->isEnabled());
    // The filter leaves the runs of minutes 3 and 1 and hides "boots". With no row selected the
    // copy takes these two, newest first.
    child<QLineEdit>(m_form, "FilterEdit")->setText(QStringLiteral("shoes"));
    QVERIFY(view()->selectionModel()->selectedRows().isEmpty());
    QTest::mouseClick(copy, Qt::LeftButton);
    QCOMPARE(m_env->clipboard.text,
             (addressesOf(run("shoes and socks", 3)) + addressesOf(run("shoes", 1))).join("\r\n"));

    // No run is shown now, so there is nothing to copy and the button goes off.
    child<QLineEdit>(m_form, "FilterEdit")->setText(QStringLiteral("nothing like it"));
    QVERIFY(!copy->isEnabled());
}

void TestHistoryForm::notesSayWhatWasDone()
{
    QVERIFY(open({run("first", 1), run("second", 2), run("third", 3)}));
    auto* status = child<QStatusBar>(m_form, "StatusBar");
    QTest::mouseClick(child<QPushButton>(m_form, "CopyBtn"), Qt::LeftButton);
    // Two post types a run.
    QCOMPARE(status->currentMessage(), QStringLiteral("6 addresses copied"));
    // The note goes to the status bar and leaves the count label alone.
    QCOMPARE(child<QLabel>(m_form, "CountLabel")->text(), QStringLiteral("3 runs"));

    select(1);
    m_env->dialogs.answers = {m_env->path(QStringLiteral("report.md"))};
    child<QAction>(m_form, "ExportMarkdownMI")->trigger();
    QCOMPARE(status->currentMessage(), QStringLiteral("Exported 1 run to report.md"));

    // A cancelled export leaves no note of the one before.
    m_env->dialogs.answers = {QString()};
    child<QAction>(m_form, "ExportCsvMI")->trigger();
    QCOMPARE(status->currentMessage(), QString());

    m_env->dialogs.answers = {m_env->path(QStringLiteral("all.html"))};
    // Row 1 is still selected from the export above; without clearing it the note would speak of
    // one run instead of three.
    view()->clearSelection();
    child<QAction>(m_form, "ExportHtmlMI")->trigger();
    QCOMPARE(status->currentMessage(), QStringLiteral("Exported 3 runs to all.html"));
    // Keeps the event loop running until the note's time is up. Waiting for up to three times that
    // long leaves room for a slow machine.
    QTRY_COMPARE_WITH_TIMEOUT(status->currentMessage(), QString(), 3 * kDoneNoteMs);
}

// The size is stored on closing, in an environment that lasts for the whole test, so the second
// form reads what the first one wrote. The first is deleted by hand because open overwrites the
// pointer.
void TestHistoryForm::sizeRemembered()
{
    QVERIFY(open({}));
    m_form->resize(800, 500);
    m_form->close();
    delete m_form;
    m_form = nullptr;
    QCOMPARE(IniFile(SoftIniFile).ReadString("HistoryWindow", "Width", {}), QStringLiteral("800"));
    QVERIFY(open({}));
    QCOMPARE(m_form->size(), QSize(800, 500));
}

void TestHistoryForm::storedSizeKeptOnTheScreen_data()
{
    QTest::addColumn<QByteArray>("width");
    QTest::addColumn<QByteArray>("height");
    QTest::addColumn<bool>("parented");
    QTest::newRow("far larger than the screen")
        << QByteArray("100000") << QByteArray("100000") << false;
    // 2147483647 is the largest 32-bit signed integer, so adding even 1 to it, as for a window
    // frame, would overflow.
    QTest::newRow("the largest number")
        << QByteArray("2147483647") << QByteArray("2147483647") << false;
    QTest::newRow("over a window hanging off the screen")
        << QByteArray("700") << QByteArray("500") << true;
}

// The settings file may be edited by hand: the window it sizes still fits
// the screen, and closing it saves what was shown.
void TestHistoryForm::storedSizeKeptOnTheScreen()
{
    QFETCH(QByteArray, width);
    QFETCH(QByteArray, height);
    QFETCH(bool, parented);
    writeFile(SoftIniFile, "[HistoryWindow]\nWidth=" + width + "\nHeight=" + height + "\n");
    // The host reaches from 400 to 1300 across and from 300 to 1000 down, so it passes the edge of
    // any screen smaller than that. The form is built here and not through open, which gives it no
    // parent.
    if (parented)
        m_env->host.setGeometry(QRect(400, 300, 900, 700));
    m_form = new THistoryForm(parented ? &m_env->host : nullptr);
    m_form->setHistoryFile(m_file);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    const QRect room = m_form->screen()->availableGeometry();
    const QRect frame = m_form->frameGeometry();
    // Becomes the failure message, giving the frame as x,y and width x height.
    const QString shown = QStringLiteral("%1,%2 %3x%4")
                              .arg(frame.x())
                              .arg(frame.y())
                              .arg(frame.width())
                              .arg(frame.height());
    QVERIFY2(room.contains(frame.topLeft()), qPrintable(shown));
    // Width and height leave out the window frame. The window may thus fill the screen while its
    // frame is larger, so the whole frame is checked further down only when it can fit.
    QVERIFY2(m_form->width() <= room.width() && m_form->height() <= room.height(),
             qPrintable(shown));
    if (frame.width() <= room.width() && frame.height() <= room.height())
        QVERIFY2(room.contains(frame), qPrintable(shown));
    m_form->close();
    // toInt gives 0 for a missing or unreadable value, so a result above 0 also shows that closing
    // wrote the width.
    const int saved = IniFile(SoftIniFile).ReadString("HistoryWindow", "Width", {}).toInt();
    QVERIFY(saved > 0 && saved <= room.width());
}

void TestHistoryForm::longPhraseShownCutShort_data()
{
    QTest::addColumn<int>("role");
    QTest::newRow("cell") << int(Qt::DisplayRole);
    QTest::newRow("tool tip") << int(Qt::ToolTipRole);
}

// The phrase has 2,000,006 characters. Both the cell and the tool tip must give at most 300,
// ending in an ellipsis (U+2026); with that one character chopped off, the rest must be the
// beginning of the phrase.
void TestHistoryForm::longPhraseShownCutShort()
{
    QFETCH(int, role);
    const QString phrase = QString(2'000'000, u'x') + QStringLiteral("needle");
    QVERIFY(open({run(phrase, 1)}));
    const QString shown = view()->model()->index(0, 1).data(role).toString();
    QVERIFY2(shown.size() <= 300, qPrintable(QString::number(shown.size())));
    QVERIFY(shown.endsWith(QChar(0x2026)));
    QVERIFY(phrase.startsWith(shown.chopped(1)));
    // The filter still reads the whole phrase.
    child<QLineEdit>(m_form, "FilterEdit")->setText(QStringLiteral("needle"));
    QCOMPARE(view()->model()->rowCount(), 1);
}

// Each row copies the plain request and changes just what keeps it from giving addresses. Three
// spaces count as no phrase, and the backwards range runs from 10 March to 1 March.
void TestHistoryForm::runWithoutAddressesSaysWhy_data()
{
    QTest::addColumn<SearchRequest>("request");
    QTest::addColumn<QString>("message");
    SearchRequest plain;
    plain.firstPhrase = QStringLiteral("shoes");
    plain.ticked[0] = true;

    SearchRequest anytime = plain;
    anytime.split = PeriodSplit::Days;
    QTest::newRow("anytime split")
        << anytime << "Anytime cannot be split; choose a period to split";
    SearchRequest backwards = plain;
    backwards.period = PeriodChoice::Custom;
    backwards.dtStart = QDate(2024, 3, 10);
    backwards.dtEnd = QDate(2024, 3, 1);
    backwards.split = PeriodSplit::Weeks;
    QTest::newRow("backwards range")
        << backwards << "The custom range starts after it ends and cannot be split";
    SearchRequest blank = plain;
    blank.firstPhrase = QStringLiteral("   ");
    QTest::newRow("blank phrase") << blank << "Enter a search phrase";
    SearchRequest untyped = plain;
    untyped.ticked.fill(false);
    QTest::newRow("no post types") << untyped << "Select a post type to search";
}

// Such a run is still listed. Copy, export and searching again must each give the reason once and
// do nothing else: no clipboard write, no file, no address opened. The messages are cleared
// between the steps so that each comparison sees its own step only.
void TestHistoryForm::runWithoutAddressesSaysWhy()
{
    QFETCH(SearchRequest, request);
    QFETCH(QString, message);
    const SearchRecord record = recordOf(request, QDateTime(QDate(2024, 3, 15), QTime(10, 1)));
    QVERIFY(open({record}));
    QCOMPARE(view()->model()->rowCount(), 1);
    select(0);

    QTest::keyClick(view(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(m_env->messages.texts(), QStringList{message});
    QCOMPARE(m_env->clipboard.writes, 0);

    m_env->messages.shown.clear();
    m_env->dialogs.answers = {m_env->path(QStringLiteral("report.csv"))};
    child<QAction>(m_form, "ExportCsvMI")->trigger();
    QCOMPARE(m_env->messages.texts(), QStringList{message});
    QVERIFY(!QFile::exists(m_env->path(QStringLiteral("report.csv"))));

    // Search again goes to the runner, which says the same.
    m_env->messages.shown.clear();
    QSignalSpy again(m_form, &THistoryForm::searchAgainRequested);
    QTest::mouseClick(child<QPushButton>(m_form, "SearchAgainBtn"), Qt::LeftButton);
    QCOMPARE(again.size(), 1);
    // The form only sends the signal; the test passes its runs to a runner, as the receiver would.
    SearchRunner().runAgain(again[0][0].value<QList<SearchRecord>>(), m_env->clock.now());
    QCOMPARE(m_env->messages.texts(), QStringList{message});
    QVERIFY(m_env->opener.opened.isEmpty());
    m_env->messages.shown.clear();
}

// The third argument of recordOf names the address form, and "gone" is not to be found. Nothing is
// selected, so copy and export take both runs; the good one alone could give an address, yet
// neither the clipboard nor the file gets anything.
void TestHistoryForm::runOfAFormThatIsGoneSaysWhy()
{
    SearchRequest request;
    request.firstPhrase = QStringLiteral("shoes");
    request.ticked[0] = true;
    const QDateTime at(QDate(2024, 3, 15), QTime(10, 1));
    // Of two runs, the one whose form is gone would else be left out unsaid.
    QVERIFY(open({recordOf(request, at), recordOf(request, at, QStringLiteral("gone"))}));
    QCOMPARE(view()->model()->rowCount(), 2);
    const QStringList said{
        QStringLiteral("A search's address form \"gone\" is not there any more")};

    QTest::keyClick(view(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(m_env->messages.texts(), said);
    QCOMPARE(m_env->clipboard.writes, 0);

    m_env->messages.shown.clear();
    m_env->dialogs.answers = {m_env->path(QStringLiteral("report.csv"))};
    child<QAction>(m_form, "ExportCsvMI")->trigger();
    QCOMPARE(m_env->messages.texts(), said);
    QVERIFY(!QFile::exists(m_env->path(QStringLiteral("report.csv"))));
    m_env->messages.shown.clear();
}

// One run is taken through three limits: too many addresses to copy, too many to open, and an
// export that has no such cap but must not hold everything in memory.
void TestHistoryForm::longSplitCountedNotHeld()
{
    // Every day since 1900 by each post type: some 360,000 addresses.
    const SearchRecord record = splitRun(QDate(1900, 1, 1), QDate(2024, 3, 15));
    // Counted without building the list. The range has 45,365 days, both ends included, and each
    // day counts once for every ticked post type.
    const qint64 count = countSearchAddresses(record.request, record.today);
    QVERIFY(count > kMostAddressesCopied);
    QVERIFY(open({record}));
    select(0);

    QTest::keyClick(view(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(m_env->messages.texts(),
             QStringList{QStringLiteral("These runs make %1 addresses, more than the 100000 that "
                                        "can be copied at once. Export them to a file instead.")
                             .arg(count)});
    QCOMPARE(m_env->clipboard.writes, 0);
    m_env->messages.shown.clear();

    // Opening them is refused after counting, before one is composed.
    SearchRunner runner;
    runner.runAgain(record, m_env->clock.now());
    QCOMPARE(m_env->messages.texts(),
             QStringList{QStringLiteral("This search opens %1 addresses, more than the 10000 that "
                                        "can be opened at once. Choose a shorter period or a "
                                        "longer split.")
                             .arg(count)});
    QVERIFY(m_env->opener.opened.isEmpty());
    m_env->messages.shown.clear();

    // The export goes to the file as it is composed: the file outgrows the
    // memory the test leaves the program.
    const QString path = m_env->path(QStringLiteral("all.txt"));
    m_env->dialogs.answers = {path};
    {
        AddressSpaceLimit limit(48 << 20);
        // AddressSanitizer reserves a huge address space for itself, so under it the limit need
        // not have taken hold.
        if (!builtWithAddressSanitizer())
            QVERIFY(limit.isSet());
        child<QAction>(m_form, "ExportAddressesMI")->trigger();
    }
    QVERIFY(m_env->messages.shown.isEmpty());
    QFile file(path);
    // The limit is 48 MiB and the file must exceed 64 MiB, so an export that gathered the whole
    // text first could not have finished.
    QVERIFY(file.size() > (64 << 20));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The first line stands for the content; trimming takes off its line ending.
    QCOMPARE(file.readLine().trimmed(),
             ComposeSearchAddresses(record.request, record.today).addresses.constFirst().toUtf8());
}

void TestHistoryForm::closedByKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("Escape") << int(Qt::Key_Escape) << Qt::KeyboardModifiers();
    QTest::newRow("Ctrl+W") << int(Qt::Key_W) << Qt::KeyboardModifiers(Qt::ControlModifier);
}

void TestHistoryForm::closedByKeys()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QVERIFY(open({run("first", 1)}));
    // Focus and shortcuts work only in the active window, so the test waits for that before it
    // sends a key.
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form));
    // From the table and from the filter field alike.
    view()->setFocus();
    QTest::keyClick(view(), Qt::Key(key), modifiers);
    QVERIFY(!m_form->isVisible());
    // The same form is shown again, so closing it must hide it and not delete it.
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form));
    auto* filter = child<QLineEdit>(m_form, "FilterEdit");
    filter->setFocus();
    QTest::keyClick(filter, Qt::Key(key), modifiers);
    QVERIFY(!m_form->isVisible());
}

// No answer is queued. The question must come up once with No as its default, and the run must
// still be there afterwards.
void TestHistoryForm::clearQuestionDefaultsToNo()
{
    QVERIFY(open({run("first", 1)}));
    QTest::mouseClick(child<QPushButton>(m_form, "ClearBtn"), Qt::LeftButton);
    QCOMPARE(m_env->messages.shown.size(), 1);
    QCOMPARE(m_env->messages.shown[0].defaultAnswer, DefaultAnswer::No);
    QCOMPARE(view()->model()->rowCount(), 1);
}

// Supplies main with an application object and runs the slots. The moc file has to be included
// below because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(TestHistoryForm)
#include "tst_historyform.moc"
