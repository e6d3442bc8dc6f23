/*
 * Drives the saved-searches window with clicks, keys and menu actions and compares what the table
 * shows, what the labels say and which bytes lie in the data file. WindowTest supplies the
 * surroundings: a host window, a folder, and dialogs, messages, clipboard and opener that take
 * queued answers and record what they were asked. Most tests write the data file first and then
 * call makeForm, which waits until the worker has read it. Tests of the loading itself build the
 * window directly, with the worker held at a known point. savedFile lets pending writes end before
 * it reads, so tests need no timing of their own.
 */
#include "addressspace.h"
#include "heldloader.h"
#include "rows.h"
#include "saved/files/gridfile.h"
#include "saved/model/savedtablegrid.h"
#include "saved/ui/dataform.h"
#include "saved/ui/savedgrid.h"
#include "saved/work/backgroundwork.h"
#include "saved/work/workprogress.h"
#include "settings/appglobals.h"
#include "spellmarks.h"
#include "testdictionary.h"
#include "testfiles.h"
#include "widgets/checkgrouppicker.h"
#include "widgets/donenote.h"
#include "widgets/filedialogs.h"
#include "widgets/gridview.h"
#include "widgets/spelledit.h"
#include "windowtest.h"

#include <QAction>
#include <QCheckBox>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <atomic>
#include <memory>

#include <sys/resource.h>

namespace {

// The bytes a file with these rows should have, used both to lay out input files and as the
// expected output. The widths are those a fresh table has when setRows is given none, so a
// comparison also fails if the window wrote other widths.
QByteArray gridBytes(const QList<SavedSearch>& rows)
{
    SavedTable table;
    table.setRows(rows, {});
    return gridFileBytes(SavedTableGrid(table, SavedTableGrid::Rows::All), table.columnWidths());
}

} // namespace

class TestDataForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs init and cleanup around each test function and around each row of its data, so
    // every row starts with a new folder, new settings and empty queues of answers.
    void init();
    void cleanup();

    void controls_data();
    void controls();
    void neverSmallerThan500();
    void firstStartFillsDefaults();
    void settingsWithoutKeyGetTicksWritten();
    void storedTicksAreNotWritten();
    void addAndItsWarnings();
    void enterInEitherFieldAdds();
    void enterFromAnotherWindowDoesNotAdd();
    void deleteAndClear();
    void copy();
    void filterAndCounts();
    void searchButtonTogglesPanel();
    void headerClicksSort();
    void saveToDataFile();
    void cancelledDialogsChangeNothing_data();
    void cancelledDialogsChangeNothing();
    void saveOverwriteGuard_data();
    void saveOverwriteGuard();
    void saveAndExportWriteTheirMoment_data();
    void saveAndExportWriteTheirMoment();
    void saveAndLoadRefusals();
    void loadFromDataFileAppends();
    void textExportAndImport();
    void notesSayWhatWasDone();
    void outOfMemoryLeavesListAsItWas_data();
    void outOfMemoryLeavesListAsItWas();
    void loadDefaultsTwice();
    void folderCommands();
    void okHandsBack_data();
    void okHandsBack();
    void okWithBlankPhrase();
    void cancelKeepsChanges();
    void changesOutliveTheWindow_data();
    void changesOutliveTheWindow();
    void clickFillsFields();
    void doubleClickHandsBack();
    void fileButtonOpensMenu_data();
    void fileButtonOpensMenu();
    void centredAtEveryShow();
    void blockedDataFileAtAdd();
    void blockedDataFileAtOkHandsBack();
    void refusedDataFileAtStart();
    void loadingShownThenEveryRow();
    void loadingShowsHowFarItHasCome();
    void okWhileLoadingWaitsForTheList();
    void okThenCancelWhileLoadingHandsNothingBack();
    void cancelledReadLeavesTable_data();
    void cancelledReadLeavesTable();
    void cancelledImportEndingAfterTheNextIsDropped();
    void importWhileTheWindowChangesTheList_data();
    void importWhileTheWindowChangesTheList();
    void spellCheckedFields_data();
    void spellCheckedFields();
    void tabFollowsTheBands();
    void enterOnARowHandsItBack();
    void deleteKeyDeletesSelectedRows();
    void clearAllQuestionDefaultsToNo();

private:
    // Makes the window and waits until it has read the data file.
    TDataForm* makeForm();
    // Waits until the window's worker has read what it was asked to.
    bool idle() const
    {
        // qWaitFor keeps the event loop running while it waits. That is needed, because what the
        // worker read is handed to the window through events; a plain sleep here would leave it
        // busy until the time was up.
        if (QTest::qWaitFor([this] { return !m_form->busy(); }, 60000))
            return true;
        qWarning("the saved-searches window's worker was still busy after 60 s");
        return false;
    }
    QPoint cellCenter(int col, int row) const;
    QString dataFile() const { return SearchesDataFile; }
    // The data file once the writes under way have ended, as quitting sees it.
    QByteArray savedFile() const
    {
        m_form->finishSaving();
        return readFile(dataFile());
    }
    QString path(const QString& name) const { return m_env->path(name); }
    // The rows in view as text, group and phrase with a bar between them: "|two" is a phrase
    // without a group, and "|" alone is the blank row of an empty list. Rows hidden by a filter
    // are missing here; allRows gives those too.
    QStringList shown() const { return shownRows(*m_form->table()); }

    std::unique_ptr<WindowTest> m_env;
    // A plain pointer that cleanup clears before m_env goes, so that the helpers are not left with
    // a window whose host is gone. It is null until a test has made its window.
    TDataForm* m_form = nullptr;
};

void TestDataForm::init()
{
    m_env = std::make_unique<WindowTest>();
}

void TestDataForm::cleanup()
{
    m_form = nullptr;
    m_env.reset();
}

TDataForm* TestDataForm::makeForm()
{
    m_form = new TDataForm(&m_env->host);
    // QVERIFY leaves a function without a value, so it cannot stand in one that returns a pointer.
    // Going on would also be pointless: later checks would fail on missing rows and hide the
    // cause.
    if (!idle())
        qFatal("the saved searches were never read");
    return m_form;
}

// The middle of a cell, with columns counted from 0 but rows from 1: cellCenter(0, 2) is the group
// cell of the second row in view. The point is in the viewport's coordinates, so a click must be
// sent to the grid's viewport and not to the grid, where the header would shift it.
QPoint TestDataForm::cellCenter(int col, int row) const
{
    return child<TGridView>(m_form, "DataGrid")
        ->visualRect(m_form->table()->index(row - 1, col))
        .center();
}

void TestDataForm::controls_data()
{
    // A place is relative to the control's own parent, not to the window: this is why the first
    // label of one band and the buttons of another can have nearly the same y. The totals at the
    // end are those of the default list, since this test writes no data file.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<QString>("text");
    QTest::newRow("Label1") << "Label1" << QRect(14, 1, 145, 17) << "Group name (optional):";
    QTest::newRow("GroupEdit") << "GroupEdit" << QRect(8, 19, 177, 25) << "";
    QTest::newRow("Label2") << "Label2" << QRect(200, 1, 145, 17) << "Search phrase:";
    QTest::newRow("WordEdit") << "WordEdit" << QRect(189, 19, 227, 25) << "";
    QTest::newRow("AddWordBtn") << "AddWordBtn" << QRect(421, 20, 70, 22) << "Add";
    QTest::newRow("Label30") << "Label30" << QRect(8, 3, 145, 17) << "Columns:";
    QTest::newRow("DataColsCCBX") << "DataColsCCBX" << QRect(8, 21, 137, 22) << "";
    QTest::newRow("Label3") << "Label3" << QRect(157, 2, 145, 17) << "Search in results:";
    QTest::newRow("SearchEdit") << "SearchEdit" << QRect(152, 19, 341, 25) << "";
    QTest::newRow("FileBtn") << "FileBtn" << QRect(9, 11, 70, 22) << "File";
    QTest::newRow("SearchBtn") << "SearchBtn" << QRect(82, 11, 70, 22) << "Search";
    QTest::newRow("OkBtn") << "OkBtn" << QRect(349, 11, 70, 22) << "Ok";
    QTest::newRow("CloseBtn") << "CloseBtn" << QRect(422, 11, 70, 22) << "Cancel";
    QTest::newRow("TotalGroupsLabel")
        << "TotalGroupsLabel" << QRect(12, 3, 131, 17) << "Total groups: 4";
    QTest::newRow("TotalSavedLabel")
        << "TotalSavedLabel" << QRect(157, 3, 179, 17) << "Total saved searches: 34";
}

void TestDataForm::controls()
{
    QFETCH(QString, name);
    QFETCH(QRect, place);
    QFETCH(QString, text);
    makeForm();
    // The search panel starts hidden. It is opened before the window is shown, so that the
    // controls in it are laid out too when their places are compared.
    child<QPushButton>(m_form, "SearchBtn")->click();
    m_form->open();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Saved Searches"));
    QCOMPARE(m_form->size(), QSize(500, 500));
    auto* widget = m_form->findChild<QWidget*>(name);
    QVERIFY(widget);
    QCOMPARE(widget->geometry(), place);
    // Read by property name, since the rows name labels, fields, buttons and the column picker
    // alike. A widget without a text property yields an empty string, which is also what an empty
    // field gives.
    QString shownText = widget->property("text").toString();
    QCOMPARE(shownText, text);

    // Stretching fields widen and right-anchored buttons move with the window.
    m_form->resize(600, 500);
    // The window is now 100 wider than at first. The fields take that as width, 227 to 327 and 341
    // to 441, while Add and Cancel move from x 421 to 521 and from 422 to 522. File is anchored at
    // the left and stays at 9.
    QCOMPARE(child<QLineEdit>(m_form, "WordEdit")->width(), 327);
    QCOMPARE(child<QLineEdit>(m_form, "SearchEdit")->width(), 441);
    QCOMPARE(child<QPushButton>(m_form, "AddWordBtn")->x(), 521);
    QCOMPARE(child<QPushButton>(m_form, "CloseBtn")->x(), 522);
    QCOMPARE(child<QPushButton>(m_form, "FileBtn")->x(), 9);
}

void TestDataForm::neverSmallerThan500()
{
    makeForm()->open();
    QCOMPARE(m_form->Constraints().MinWidth, 500);
    QCOMPARE(m_form->Constraints().MinHeight, 500);
    // A size below the limit is raised to 500 by 500 and not refused, while a larger one is taken
    // as given. The limit is checked in Constraints as well as in Qt's own minimum size.
    m_form->resize(300, 200);
    QCOMPARE(m_form->size(), QSize(500, 500));
    m_form->resize(800, 600);
    QCOMPARE(m_form->size(), QSize(800, 600));
    QVERIFY(m_form->minimumWidth() >= 500 && m_form->minimumHeight() >= 500);
}

void TestDataForm::firstStartFillsDefaults()
{
    makeForm();
    QCOMPARE(m_form->table()->rowCount(), 34);
    QCOMPARE(m_form->table()->text(1, 6), QStringLiteral("free shipping"));
    // The default list is already in the file after the first start, without any change by the
    // user. Later starts then find a file and read it.
    QCOMPARE(savedFile(), gridBytes(rowsOf(defaultSaved())));
    QCOMPARE(child<QLabel>(m_form, "TotalSavedLabel")->text(),
             QStringLiteral("Total saved searches: 34"));
    QCOMPARE(child<QLabel>(m_form, "TotalGroupsLabel")->text(), QStringLiteral("Total groups: 4"));
    QVERIFY(child<TCheckGroupPicker>(m_form, "DataColsCCBX")->isChecked(0) &&
            child<TCheckGroupPicker>(m_form, "DataColsCCBX")->isChecked(1));
    // Starting without a settings file must not create one. The next test covers the other case,
    // where the file exists but lacks the key for the ticks.
    QVERIFY(!QFile::exists(SoftIniFile));
    // The window has not been opened yet, so isVisible would be false for every control in it.
    // isHidden asks for the panel's own state and tells whether it would appear with the window.
    QVERIFY(child<QWidget>(m_form, "SearchLayout")->isHidden());
    QCOMPARE(m_form->startupProblem(), QString());
    QVERIFY(m_env->messages.shown.isEmpty());

    // Opened for no field yet, Ok hands the phrase to the second field.
    QSignalSpy chosen(m_form, &TDataForm::phraseChosen);
    m_form->open();
    child<QLineEdit>(m_form, "WordEdit")->setText(QStringLiteral("sale"));
    QTest::mouseClick(child<QPushButton>(m_form, "OkBtn"), Qt::LeftButton);
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen[0][0].value<PhraseField>(), PhraseField::Site);
}

void TestDataForm::settingsWithoutKeyGetTicksWritten()
{
    writeFile(SoftIniFile, "[SETTINGS]\nWorkingDir=/tmp/\n");
    makeForm();
    QVERIFY(child<TCheckGroupPicker>(m_form, "DataColsCCBX")->isChecked(0) &&
            child<TCheckGroupPicker>(m_form, "DataColsCCBX")->isChecked(1));
    // One number for each column, each followed by a comma: both columns are ticked when nothing
    // is stored, which gives 1,1, with the comma at the end.
    QVERIFY(readFile(SoftIniFile).contains("DataColsCCBX=1,1,"));
}

void TestDataForm::storedTicksAreNotWritten()
{
    const QByteArray settings("[SETTINGS]\nDataColsCCBX=0,1,\n");
    writeFile(SoftIniFile, settings);
    makeForm();
    QVERIFY(!child<TCheckGroupPicker>(m_form, "DataColsCCBX")->isChecked(0));
    QVERIFY(child<TCheckGroupPicker>(m_form, "DataColsCCBX")->isChecked(1));
    // Compared byte for byte: ticks that were read from the file are not written back to it, not
    // even with the same values.
    QCOMPARE(readFile(SoftIniFile), settings);
}

void TestDataForm::addAndItsWarnings()
{
    writeFile(dataFile(), gridBytes({}));
    makeForm()->open();
    QTest::keyClicks(child<QLineEdit>(m_form, "GroupEdit"), QStringLiteral(" Shoes "));
    QTest::keyClicks(child<QLineEdit>(m_form, "WordEdit"), QStringLiteral("  sale  "));
    QTest::mouseClick(child<QPushButton>(m_form, "AddWordBtn"), Qt::LeftButton);
    // The row gets both texts without the blanks around them. The phrase field itself keeps what
    // was typed, blanks included, as checked below.
    QCOMPARE(shown(), QStringList{"Shoes|sale"});
    QCOMPARE(child<QLabel>(m_form, "TotalSavedLabel")->text(),
             QStringLiteral("Total saved searches: 1"));
    QCOMPARE(child<QLabel>(m_form, "TotalGroupsLabel")->text(), QStringLiteral("Total groups: 1"));
    QCOMPARE(savedFile(), gridBytes(rowsOf({"Shoes|sale"})));
    QCOMPARE(child<QLineEdit>(m_form, "WordEdit")->text(), QStringLiteral("  sale  "));

    // Three more tries: "sale" is already held and refused, "Sale" differs in case and is taken,
    // and three blanks count as no phrase. That leaves two messages and two rows. An import is
    // stricter about case, see textExportAndImport.
    child<QLineEdit>(m_form, "WordEdit")->setText(QStringLiteral("sale"));
    QTest::mouseClick(child<QPushButton>(m_form, "AddWordBtn"), Qt::LeftButton);
    child<QLineEdit>(m_form, "WordEdit")->setText(QStringLiteral("Sale"));
    QTest::mouseClick(child<QPushButton>(m_form, "AddWordBtn"), Qt::LeftButton);
    child<QLineEdit>(m_form, "WordEdit")->setText(QStringLiteral("   "));
    QTest::mouseClick(child<QPushButton>(m_form, "AddWordBtn"), Qt::LeftButton);
    QCOMPARE(m_env->messages.texts(),
             (QStringList{"That search phrase has already been saved", "Enter a search phrase"}));
    QCOMPARE(shown(), (QStringList{"Shoes|sale", "Shoes|Sale"}));
    QVERIFY(m_form->isVisible());
}

void TestDataForm::enterInEitherFieldAdds()
{
    writeFile(dataFile(), gridBytes({}));
    makeForm()->open();
    child<QLineEdit>(m_form, "WordEdit")->setText(QStringLiteral("first"));
    QTest::keyClick(child<QLineEdit>(m_form, "GroupEdit"), Qt::Key_Return);
    child<QLineEdit>(m_form, "WordEdit")->setText(QStringLiteral("second"));
    QTest::keyClick(child<QLineEdit>(m_form, "WordEdit"), Qt::Key_Enter);
    // Return was sent to the group field and the keypad's Enter to the phrase field, and each
    // added one row. An ordinary letter must add nothing, so the list stays at two.
    QTest::keyClick(child<QLineEdit>(m_form, "WordEdit"), Qt::Key_A);
    QCOMPARE(shown(), (QStringList{"|first", "|second"}));
    QVERIFY(m_form->isVisible());
}

void TestDataForm::enterFromAnotherWindowDoesNotAdd()
{
    writeFile(dataFile(), gridBytes({}));
    makeForm()->open();
    // The Enter that closes the "Enter a search phrase" box is released over
    // the phrase field: no second Add, no second box.
    QTest::keyRelease(child<QLineEdit>(m_form, "WordEdit"), Qt::Key_Return);
    QVERIFY(m_env->messages.shown.isEmpty());
    // keyClick sends the press along with the release. The press belongs to this field now, so
    // Enter counts and the empty field brings exactly one message.
    QTest::keyClick(child<QLineEdit>(m_form, "WordEdit"), Qt::Key_Return);
    QCOMPARE(m_env->messages.texts(), QStringList{"Enter a search phrase"});
}

void TestDataForm::deleteAndClear()
{
    writeFile(dataFile(), gridBytes(rowsOf({"a", "b", "c", "d", "e"})));
    makeForm()->open();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    // The first click takes row 2 in the group column, the second extends to row 3 from the phrase
    // column. Whole rows go whichever cells were clicked: b and c are deleted.
    QTest::mouseClick(child<TGridView>(m_form, "DataGrid")->viewport(), Qt::LeftButton, {},
                      cellCenter(0, 2));
    QTest::mouseClick(child<TGridView>(m_form, "DataGrid")->viewport(), Qt::LeftButton,
                      Qt::ShiftModifier, cellCenter(1, 3));
    child<QAction>(m_form, "WordDeleteSelectedMI")->trigger();
    QCOMPARE(shown(), (QStringList{"|a", "|d", "|e"}));
    // The data file follows every change of the list.
    QCOMPARE(savedFile(), gridBytes(rowsOf({"a", "d", "e"})));

    // Answers are queued before the action, because the question is put and answered while trigger
    // runs. The first one declines, so all three rows must still be there.
    m_env->messages.answers = {false};
    child<QAction>(m_form, "ClearAllMI")->trigger();
    QCOMPARE(m_form->table()->rowCount(), 3);
    m_env->messages.answers = {true};
    child<QAction>(m_form, "ClearAll2MI")->trigger();
    // A cleared list still shows one blank row, which the file does not hold: its bytes are those
    // of a table without rows.
    QCOMPARE(shown(), QStringList{"|"});
    QCOMPARE(savedFile(), gridBytes({}));
    QCOMPARE(m_env->messages.texts(),
             QStringList(2, "Clear and delete all saved searches, this cannot be undone?"));
    // With the list already empty there is nothing to lose, so no question is put and the number
    // of messages stays at two.
    child<QAction>(m_form, "ClearAllMI")->trigger();
    QCOMPARE(m_env->messages.shown.size(), 2);
}

void TestDataForm::copy()
{
    writeFile(dataFile(), gridBytes(rowsOf({"g|a", "h|", "b"})));
    makeForm()->open();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    child<QAction>(m_form, "CopyAllMI")->trigger();
    // The row "h|" has a group but no phrase and is left out. The phrases are joined by CR LF,
    // with none after the last.
    QCOMPARE(m_env->clipboard.text, QStringLiteral("a\r\nb"));
    QTest::mouseClick(child<TGridView>(m_form, "DataGrid")->viewport(), Qt::LeftButton, {},
                      cellCenter(0, 2));
    child<QAction>(m_form, "CopySelectedMI")->trigger();
    // The selected row holds no phrase. The clipboard is then left alone instead of being emptied,
    // so the count of writes stays at the one from Copy All.
    QCOMPARE(m_env->clipboard.writes, 1);
    QTest::mouseClick(child<TGridView>(m_form, "DataGrid")->viewport(), Qt::LeftButton,
                      Qt::ShiftModifier, cellCenter(0, 3));
    child<QAction>(m_form, "CopySelectedMI")->trigger();
    // The selection now covers rows 2 and 3, and only the third has a phrase to give.
    QCOMPARE(m_env->clipboard.text, QStringLiteral("b"));
}

void TestDataForm::filterAndCounts()
{
    writeFile(dataFile(), gridBytes(rowsOf({"Shoes|x1", "shoes|x2", "c|x3", "d|y", "e|y1", "f|y2",
                                            "g|y3", "h|y4", "i|y5", "j|sh"})));
    makeForm()->open();
    QTest::mouseClick(child<QPushButton>(m_form, "SearchBtn"), Qt::LeftButton);
    QTest::keyClicks(child<QLineEdit>(m_form, "SearchEdit"), QStringLiteral("X"));
    // Capital X finds x1, x2 and x3, as case does not matter to the filter. Their groups are
    // Shoes, shoes and c; the first two count as one, which makes two groups.
    QCOMPARE(child<QLabel>(m_form, "TotalSavedLabel")->text(),
             QStringLiteral("Total saved searches: 3"));
    QCOMPARE(child<QLabel>(m_form, "TotalGroupsLabel")->text(), QStringLiteral("Total groups: 2"));
    const QColor green = QColor::fromRgba(myLightGreen);
    // The colour marks a column that is searched, not a cell that matched: this cell holds
    // "Shoes", which has no x in it. Once the phrase column is unticked below, its cells lose the
    // colour although the same rows stay in view.
    QCOMPARE(m_form->table()->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), green);
    QCOMPARE(m_form->table()->headerData(1, Qt::Horizontal, Qt::BackgroundRole).value<QColor>(),
             green);

    // Only the group column: "sh" then finds the two shoe groups, not the phrase "sh".
    child<QLineEdit>(m_form, "SearchEdit")->clear();
    QTest::keyClicks(child<QLineEdit>(m_form, "SearchEdit"), QStringLiteral("sh"));
    QCOMPARE(shown(), (QStringList{"Shoes|x1", "shoes|x2", "j|sh"}));
    child<TCheckGroupPicker>(m_form, "DataColsCCBX")->showPopup();
    // The box is clicked in the open popup, as a user would do it. The filter is applied again at
    // once with the text already in the field, and the new ticks go to the settings file.
    QTest::mouseClick(child<TCheckGroupPicker>(m_form, "DataColsCCBX")->box(1), Qt::LeftButton);
    QCOMPARE(shown(), (QStringList{"Shoes|x1", "shoes|x2"}));
    QVERIFY(readFile(SoftIniFile).contains("DataColsCCBX=1,0,"));
    QVERIFY(!m_form->table()->index(0, 1).data(Qt::BackgroundRole).isValid());

    child<QLineEdit>(m_form, "SearchEdit")->selectAll();
    // One Backspace on the selected text empties the field by a key press. An empty filter brings
    // back all ten rows and takes the colour away.
    QTest::keyClick(child<QLineEdit>(m_form, "SearchEdit"), Qt::Key_Backspace);
    QCOMPARE(m_form->table()->rowCount(), 10);
    QVERIFY(!m_form->table()->index(0, 0).data(Qt::BackgroundRole).isValid());
}

void TestDataForm::searchButtonTogglesPanel()
{
    makeForm()->open();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    const int tall = child<TGridView>(m_form, "DataGrid")->height();
    QTest::mouseClick(child<QPushButton>(m_form, "SearchBtn"), Qt::LeftButton);
    QVERIFY(child<QWidget>(m_form, "SearchLayout")->isVisible());
    // The panel takes its 50 pixels from the grid. The layout follows through later events, hence
    // the repeated comparison here and after the panel is closed.
    QTRY_COMPARE(child<TGridView>(m_form, "DataGrid")->height(), tall - 50);
    QTest::keyClicks(child<QLineEdit>(m_form, "SearchEdit"), QStringLiteral("amazon"));
    QTest::mouseClick(child<QPushButton>(m_form, "SearchBtn"), Qt::LeftButton);
    QVERIFY(!child<QWidget>(m_form, "SearchLayout")->isVisible());
    QTRY_COMPARE(child<TGridView>(m_form, "DataGrid")->height(), tall);
    // Closing the panel only hides it: the filter typed there stays in force, and the one row with
    // amazon is still the only one in view.
    QCOMPARE(m_form->table()->rowCount(), 1);
}

void TestDataForm::headerClicksSort()
{
    writeFile(dataFile(), gridBytes(rowsOf({"b|cherry", "|Banana", "a|apple"})));
    makeForm()->open();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    QHeaderView* header = child<TGridView>(m_form, "DataGrid")->horizontalHeader();
    const QPoint second(header->sectionViewportPosition(1) + 20, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, second);
    // Case does not count in the order: Banana comes between apple and cherry, where comparing
    // character codes would put the capital first. A second click on the same header turns the
    // order round.
    QCOMPARE(shown(), (QStringList{"a|apple", "|Banana", "b|cherry"}));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, second);
    QCOMPARE(shown(), (QStringList{"b|cherry", "|Banana", "a|apple"}));
    const QPoint first(header->sectionViewportPosition(0) + 20, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, first);
    // Another column starts with its ascending order again, whatever the last one had. Rows
    // without a group come after the named ones, not before them.
    QCOMPARE(shown(), (QStringList{"a|apple", "b|cherry", "|Banana"}));
}

void TestDataForm::saveToDataFile()
{
    writeFile(dataFile(), gridBytes(rowsOf({"g|red", "blue"})));
    makeForm()->open();
    // The dialogs hand out these answers one by one. Once none is left, a dialog behaves as if the
    // user had cancelled it, which the second save below relies on.
    m_env->dialogs.answers = {path(QStringLiteral("backup.2024.tvns"))};
    child<QAction>(m_form, "SaveToDataFileMI")->trigger();
    QVERIFY(idle());
    QCOMPARE(m_env->dialogs.asked.size(), 1);
    QCOMPARE(m_env->dialogs.asked[0].dir, m_env->dir.path() + u'/');
    QCOMPARE(m_env->dialogs.asked[0].fileName, QStringLiteral("saved-searches.tvns"));
    QVERIFY(m_env->dialogs.asked[0].filter.contains(QStringLiteral("*.tvns")));
    // The chosen name is cut at its first dot before the extension is added: backup.2024.tvns ends
    // up as backup.tvns, and no file appears under the longer name.
    QCOMPARE(readFile(path(QStringLiteral("backup.tvns"))), gridBytes(rowsOf({"g|red", "blue"})));
    QVERIFY(!QFile::exists(path(QStringLiteral("backup.2024.tvns"))));
    QCOMPARE(WorkingDir, m_env->dir.path() + u'/');
    QVERIFY(readFile(SoftIniFile).contains(QByteArray("WorkingDir=" + WorkingDir.toUtf8())));

    // Cancelled: nothing happens.
    QFile::remove(SoftIniFile);
    // The settings file was removed just before, so its absence afterwards shows that a cancelled
    // dialog does not even store the working folder again.
    child<QAction>(m_form, "SaveToDataFileMI")->trigger();
    QCOMPARE(m_env->dialogs.asked.size(), 2);
    QVERIFY(!QFile::exists(SoftIniFile));

    // Under a filter only the shown rows are saved.
    child<QLineEdit>(m_form, "SearchEdit")->setText(QStringLiteral("blue"));
    m_env->dialogs.answers = {path(QStringLiteral("only.tvns"))};
    child<QAction>(m_form, "SaveToDataFileMI")->trigger();
    QVERIFY(idle());
    // This differs from the data file, which keeps hidden rows as well: a copy saved under a
    // chosen name holds what the filter lets through, here blue alone.
    QCOMPARE(readFile(path(QStringLiteral("only.tvns"))), gridBytes(rowsOf({"blue"})));
}

void TestDataForm::cancelledDialogsChangeNothing_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("filter");
    QTest::newRow("save to data file") << "SaveToDataFileMI" << true << "*.tvns";
    QTest::newRow("load from data file") << "LoadFromDataFileMI" << false << "*.tvns";
    QTest::newRow("save to txt file") << "SaveToTextFileMI" << true << "*.txt";
    QTest::newRow("import from txt file") << "LoadFromTextFileMI" << false << "*.txt";
}

void TestDataForm::cancelledDialogsChangeNothing()
{
    QFETCH(QString, item);
    QFETCH(bool, save);
    QFETCH(QString, filter);
    writeFile(dataFile(), gridBytes(rowsOf({"a"})));
    makeForm()->open();
    // Set to a folder other than the window's own, so that two things can be told apart: the
    // dialog must start in it, and a cancelled dialog must leave it as it is.
    WorkingDir = m_env->path(QStringLiteral("work/"));
    auto* action = m_form->findChild<QAction*>(item);
    QVERIFY(action);
    action->trigger();
    QCOMPARE(m_env->dialogs.asked.size(), 1);
    QCOMPARE(m_env->dialogs.asked[0].save, save);
    QCOMPARE(m_env->dialogs.asked[0].dir, WorkingDir);
    QVERIFY(m_env->dialogs.asked[0].filter.contains(filter));
    QVERIFY(m_env->messages.shown.isEmpty());
    QCOMPARE(shown(), QStringList{"|a"});
    QCOMPARE(WorkingDir, m_env->path(QStringLiteral("work/")));
    QVERIFY(!QFile::exists(SoftIniFile));
    // The folder still holds the data file alone, so the command made no file before asking for a
    // name.
    QCOMPARE(QDir(m_env->dir.path()).entryList(QDir::Files), QStringList{"searchesdata.tvnd"});
}

void TestDataForm::saveOverwriteGuard_data()
{
    QTest::addColumn<bool>("replace");
    QTest::newRow("declined") << false;
    QTest::newRow("accepted") << true;
}

void TestDataForm::saveOverwriteGuard()
{
    QFETCH(bool, replace);
    writeFile(dataFile(), gridBytes(rowsOf({"red"})));
    writeFile(path(QStringLiteral("backup.tvns")), "old");
    makeForm()->open();
    // No file has this name, so a check of the chosen name would find nothing to ask about. The
    // file that would be replaced is backup.tvns, the name after the cut, and the question must be
    // about that one.
    m_env->dialogs.answers = {path(QStringLiteral("backup.2024.tvns"))};
    m_env->messages.answers = {replace};
    child<QAction>(m_form, "SaveToDataFileMI")->trigger();
    QVERIFY(idle());
    QCOMPARE(m_env->messages.texts(),
             QStringList{"backup.tvns already exists. Do you want to replace it?"});
    // A declined question leaves the old bytes in place; an accepted one replaces them completely.
    QCOMPARE(readFile(path(QStringLiteral("backup.tvns"))),
             replace ? gridBytes(rowsOf({"red"})) : QByteArray("old"));
}

// A long list is written on the worker: the window goes on meanwhile, the
// file holds the rows of the moment the command was given, and a failed
// write is told even when Escape was pressed while it ran.
void TestDataForm::saveAndExportWriteTheirMoment_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("save to data file") << "SaveToDataFileMI"
                                       << "copy.tvns" << gridBytes(rowsOf({"g|red", "blue"}));
    // The text form has phrases only, without the group g, and ends every line with CR LF, the
    // last one too. Copying to the clipboard leaves out that last line end.
    QTest::newRow("save to txt file") << "SaveToTextFileMI"
                                      << "copy.txt" << QByteArray("red\r\nblue\r\n");
}

void TestDataForm::saveAndExportWriteTheirMoment()
{
    QFETCH(QString, command);
    QFETCH(QString, name);
    QFETCH(QByteArray, written);
    writeFile(dataFile(), gridBytes(rowsOf({"g|red", "blue"})));
    makeForm()->open();
    const QString workingDir = WorkingDir;
    {
        // Keeps the worker from starting its write until the end of this block, so the row added
        // below surely comes between the command and the writing.
        HeldLoader held;
        m_env->dialogs.answers = {path(name)};
        child<QAction>(m_form, qPrintable(command))->trigger();
        QVERIFY(m_form->busy());
        child<QLineEdit>(m_form, "WordEdit")->setText(QStringLiteral("later"));
        QTest::mouseClick(child<QPushButton>(m_form, "AddWordBtn"), Qt::LeftButton);
        // The table has three rows by now, while the expected bytes hold two: the write must use
        // the rows as they were when the command was given.
        QCOMPARE(m_form->table()->totalRows(), 3);
    }
    QVERIFY(idle());
    QCOMPARE(readFile(path(name)), written);
    QVERIFY(m_env->messages.shown.isEmpty());

    // A folder where the file should be: the write fails, and says so.
    QVERIFY(QDir().mkpath(path(QStringLiteral("blocked/") + name)));
    // Put back to what it was at the start, so that the last check speaks only of the failed
    // write: that one must not make blocked the working folder.
    WorkingDir = workingDir;
    {
        HeldLoader held;
        m_env->dialogs.answers = {path(QStringLiteral("blocked/") + name)};
        child<QAction>(m_form, qPrintable(command))->trigger();
        // Escape cannot call off a write in the way it cancels a read. The failure still has to be
        // told, once, in a box that names the file.
        QTest::keyClick(child<QLineEdit>(m_form, "WordEdit"), Qt::Key_Escape);
    }
    QVERIFY(idle());
    QCOMPARE(m_env->messages.shown.size(), 1);
    QCOMPARE(m_env->messages.shown[0].kind, MessageKind::Error);
    QVERIFY2(m_env->messages.shown[0].text.contains(name),
             qPrintable(m_env->messages.shown[0].text));
    QCOMPARE(WorkingDir, workingDir);
}

void TestDataForm::saveAndLoadRefusals()
{
    writeFile(dataFile(), gridBytes({}));
    makeForm()->open();
    // An empty list is refused before a file name is asked for, which is why no dialog was
    // recorded for either command.
    child<QAction>(m_form, "SaveToDataFileMI")->trigger();
    child<QAction>(m_form, "SaveToTextFileMI")->trigger();
    QCOMPARE(m_env->messages.texts(), QStringList(2, "The data table is empty"));
    QVERIFY(m_env->dialogs.asked.isEmpty());

    m_env->messages.shown.clear();
    const QString before = WorkingDir;
    // Taken in this order: notes.csv goes to the text import, list.tvns.txt to the data file load.
    // The second shows that the last extension decides, not one further inside the name.
    m_env->dialogs.answers = {QStringLiteral("/elsewhere/notes.csv"),
                              QStringLiteral("/x/list.tvns.txt")};
    child<QAction>(m_form, "LoadFromTextFileMI")->trigger();
    child<QAction>(m_form, "LoadFromDataFileMI")->trigger();
    QCOMPARE(m_env->messages.texts(),
             (QStringList{
                 "Unrecognized file. You must load a file with the following extention: txt",
                 "Unrecognized file. You must load a file with the following extention: tvns"}));

    m_env->messages.shown.clear();
    const QString corrupt = path(QStringLiteral("zero.tvns"));
    writeFile(corrupt, gridBytes({}).replace("2\0,\0", "0\0,\0"));
    m_env->dialogs.answers = {corrupt};
    child<QAction>(m_form, "LoadFromDataFileMI")->trigger();
    QVERIFY(idle());
    // This refusal comes from the worker after reading, not from a look at the name, so the test
    // has to wait before it counts. The list and the working folder are as before.
    QCOMPARE(m_env->messages.shown.size(), 1);
    QCOMPARE(m_env->messages.shown[0].kind, MessageKind::Error);
    QCOMPARE(m_env->messages.shown[0].text,
             "File contains no data or corrupt file " + corrupt + ".");
    QCOMPARE(shown(), QStringList{"|"});
    QCOMPARE(WorkingDir, before);
}

void TestDataForm::loadFromDataFileAppends()
{
    writeFile(dataFile(), gridBytes({}));
    const QString file = path(QStringLiteral("sub/list.TVNS"));
    QDir().mkpath(path(QStringLiteral("sub")));
    writeFile(file, gridBytes(rowsOf({"g|one", "| two "})));
    makeForm()->open();
    // The same file is given twice on purpose. A load appends every row, those already in the list
    // as well, whereas a text import drops phrases that are present. The capital extension is
    // accepted, and the blanks around "two" survive.
    m_env->dialogs.answers = {file, file};
    child<QAction>(m_form, "LoadFromDataFileMI")->trigger();
    QVERIFY(idle());
    QCOMPARE(shown(), (QStringList{"g|one", "| two "}));
    child<QAction>(m_form, "LoadFromDataFileMI")->trigger();
    QVERIFY(idle());
    QCOMPARE(shown(), (QStringList{"g|one", "| two ", "g|one", "| two "}));
    QCOMPARE(WorkingDir, path(QStringLiteral("sub")) + u'/');
    QCOMPARE(savedFile(), gridBytes(rowsOf({"g|one", "| two ", "g|one", "| two "})));
}

void TestDataForm::textExportAndImport()
{
    writeFile(dataFile(), gridBytes(rowsOf({"g| x ", "y"})));
    makeForm()->open();
    m_env->dialogs.answers = {path(QStringLiteral("out"))};
    child<QAction>(m_form, "SaveToTextFileMI")->trigger();
    QVERIFY(idle());
    QCOMPARE(m_env->dialogs.asked[0].fileName, QStringLiteral("saved-searches.txt"));
    // The name "out" had no extension and got one. The blanks around x are taken off in the text
    // file, though the table keeps them.
    QCOMPARE(readFile(path(QStringLiteral("out.txt"))), QByteArray("x\r\ny\r\n"));

    m_env->messages.answers = {true};
    child<QAction>(m_form, "ClearAllMI")->trigger();
    writeFile(path(QStringLiteral("in.txt")), "a, b\r\nA\r\n\"a\",\"b\",\"c\"\r\nshops|sale\r\n");
    m_env->dialogs.answers = {path(QStringLiteral("in.txt"))};
    child<QAction>(m_form, "LoadFromTextFileMI")->trigger();
    QVERIFY(idle());
    // The first line is split at its comma into a and b. A is dropped as equal to a, since an
    // import ignores case; of the quoted line only c is new. The last line stays one phrase with a
    // bar in it, so it shows as a row without a group: "|shops|sale".
    QCOMPARE(shown(), (QStringList{"|a", "|b", "|c", "|shops|sale"}));

    // A filter that shows no row passes the empty test, writes no file and
    // still remembers the folder.
    child<QLineEdit>(m_form, "SearchEdit")->setText(QStringLiteral("nothing like it"));
    QFile::remove(SoftIniFile);
    m_env->dialogs.answers = {path(QStringLiteral("none.txt"))};
    child<QAction>(m_form, "SaveToTextFileMI")->trigger();
    QVERIFY(idle());
    QVERIFY(!QFile::exists(path(QStringLiteral("none.txt"))));
    QVERIFY(QFile::exists(SoftIniFile));
}

void TestDataForm::notesSayWhatWasDone()
{
    writeFile(dataFile(), gridBytes(rowsOf({"g|a", "h|", "b"})));
    makeForm()->open();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    auto* status = child<QStatusBar>(m_form, "StatusBar1");
    child<QAction>(m_form, "CopyAllMI")->trigger();
    // The three kinds of note count different things: copying and exporting count phrases, so the
    // row "h|" is left out and they say 2, while saving counts rows and says 3.
    QCOMPARE(status->currentMessage(), QStringLiteral("2 phrases copied"));

    m_env->dialogs.answers = {path(QStringLiteral("backup"))};
    child<QAction>(m_form, "SaveToDataFileMI")->trigger();
    QVERIFY(idle());
    QCOMPARE(status->currentMessage(), QStringLiteral("Saved 3 searches to backup.tvns"));

    m_env->dialogs.answers = {path(QStringLiteral("out"))};
    child<QAction>(m_form, "SaveToTextFileMI")->trigger();
    QVERIFY(idle());
    QCOMPARE(status->currentMessage(), QStringLiteral("Exported 2 phrases to out.txt"));

    writeFile(path(QStringLiteral("in.txt")), "a\r\nnew one\r\nanother\r\n");
    m_env->dialogs.answers = {path(QStringLiteral("in.txt"))};
    child<QAction>(m_form, "LoadFromTextFileMI")->trigger();
    QVERIFY(idle());
    // The file has three lines, but a is in the list already. The note counts what was added, not
    // what was read.
    QCOMPARE(status->currentMessage(), QStringLiteral("Imported 2 new phrases from in.txt"));

    m_env->dialogs.answers = {path(QStringLiteral("backup.tvns"))};
    child<QAction>(m_form, "LoadFromDataFileMI")->trigger();
    QVERIFY(idle());
    QCOMPARE(status->currentMessage(), QStringLiteral("Loaded 3 searches from backup.tvns"));

    // Called directly, as the window is only told here that addresses were copied. One address
    // also covers the singular form of the note.
    m_form->addressesCopied(1);
    QCOMPARE(status->currentMessage(), QStringLiteral("1 address copied"));
    // The note covers the counts only while it stands.
    QVERIFY(!child<QLabel>(m_form, "TotalSavedLabel")->isVisible());
    // The note goes away by itself after kDoneNoteMs. Three times that leaves a slow machine room
    // without letting a note that stays for good pass.
    QTRY_COMPARE_WITH_TIMEOUT(status->currentMessage(), QString(), 3 * kDoneNoteMs);
    QVERIFY(child<QLabel>(m_form, "TotalSavedLabel")->isVisible());
}

namespace {

// Six million distinct phrases, far more than the headroom in every form;
// made once, for all rows of the test.
QString hugeFile(bool text)
{
    // Static, so the folder lives until the program ends. Each form is written by the first row
    // that needs it and then reused by the other headrooms.
    static QTemporaryDir dir;
    const QString file =
        dir.filePath(text ? QStringLiteral("huge.txt") : QStringLiteral("huge.tvns"));
    if (QFile::exists(file))
        return file;
    QList<SavedSearch> rows;
    QByteArray lines;
    // Numbering makes the phrases distinct, from p0 to p5999999, so none is dropped as a
    // duplicate. The text form comes to about 53 MB: more than the two small headrooms, less than
    // the two large ones.
    for (int i = 0; i < 6'000'000; ++i) {
        if (text)
            lines += "p" + QByteArray::number(i) + "\n";
        else
            rows.append({QString(), u'p' + QString::number(i)});
    }
    writeFile(file, text ? lines : gridBytes(rows));
    return file;
}

} // namespace

void TestDataForm::outOfMemoryLeavesListAsItWas_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<qint64>("headroom");
    // The limits make the command fail at different steps: starting a
    // helper thread (too little room for its stack: the work goes on
    // without it), reading the file, decoding it, splitting it into
    // phrases, taking them into the table.
    for (const qint64 megabytes : {4, 16, 128, 512}) {
        QTest::addRow("import, %lld MB to spare", megabytes)
            << "LoadFromTextFileMI" << megabytes * 1024 * 1024;
        QTest::addRow("load from data file, %lld MB to spare", megabytes)
            << "LoadFromDataFileMI" << megabytes * 1024 * 1024;
    }
}

void TestDataForm::outOfMemoryLeavesListAsItWas()
{
    // The address sanitizer reserves its own memory and reports running out
    // as a fault of its own.
    if (builtWithAddressSanitizer())
        QSKIP("the address sanitizer does not run under a lowered address space");
    QFETCH(QString, command);
    QFETCH(qint64, headroom);
    writeFile(dataFile(), gridBytes(rowsOf({"g|one", "two", "three"})));
    makeForm()->open();
    // Also lets pending writes end before the limit is set, so that no write of the data file can
    // fail in place of the read under test.
    const QByteArray listBefore = savedFile();

    // Made before the limit is set: building six million rows takes far more memory than the
    // command is then allowed.
    const QString file = hugeFile(command == u"LoadFromTextFileMI");
    m_env->dialogs.answers = {file};
    // Qt paints with threads of its own, which cannot start under the limit:
    // nothing is painted while the worker reads.
    m_form->hide();
    m_env->host.hide();
    {
        // Holds only inside this block. The command must fail and come back to the window under
        // the limit, so the wait is in here; the comparisons after it need memory of their own and
        // run once it is lifted.
        const AddressSpaceLimit limit(headroom);
        QVERIFY(limit.isSet());
        child<QAction>(m_form, qPrintable(command))->trigger();
        QVERIFY(idle());
    }
    // One message for all headrooms and both commands, whichever step ran out of memory. The list
    // must not keep a part of the file, in the table or on the disk.
    QCOMPARE(m_env->messages.texts(),
             QStringList{QStringLiteral("Not enough memory: the file is too large.")});
    QCOMPARE(shown(), (QStringList{"g|one", "|two", "|three"}));
    QCOMPARE(savedFile(), listBefore);
}

void TestDataForm::loadDefaultsTwice()
{
    writeFile(dataFile(), gridBytes({}));
    makeForm()->open();
    child<QAction>(m_form, "LoadDefaultsMI")->trigger();
    child<QAction>(m_form, "LoadDefaultsMI")->trigger();
    // The second command finds every default phrase in the list and adds none. The blank row of
    // the empty list is gone as well, or there would be 35.
    QCOMPARE(m_form->table()->rowCount(), 34);
    QCOMPARE(savedFile(), gridBytes(rowsOf(defaultSaved())));
}

void TestDataForm::folderCommands()
{
    makeForm()->open();
    const QString work = path(QStringLiteral("some work"));
    QVERIFY(QDir().mkpath(work));
    WorkingDir = work + u'/';
    child<QAction>(m_form, "OpenInstallMI")->trigger();
    child<QAction>(m_form, "OpenWorkingMI")->trigger();
    // Both folders are opened as file URLs without the slash at the end, although WorkingDir
    // itself carries one.
    QCOMPARE(m_env->opener.opened, (QStringList{QUrl::fromLocalFile(m_env->dir.path()).toString(),
                                                QUrl::fromLocalFile(work).toString()}));
    // A folder that is gone is not handed on.
    WorkingDir = path(QStringLiteral("gone/"));
    child<QAction>(m_form, "OpenWorkingMI")->trigger();
    QCOMPARE(m_env->opener.opened.size(), 2);
}

void TestDataForm::okHandsBack_data()
{
    QTest::addColumn<PhraseField>("which");
    QTest::newRow("first field") << PhraseField::Search;
    QTest::newRow("second field") << PhraseField::Site;
}

void TestDataForm::okHandsBack()
{
    QFETCH(PhraseField, which);
    writeFile(dataFile(), gridBytes(rowsOf({"a", "b"})));
    makeForm();
    QSignalSpy chosen(m_form, &TDataForm::phraseChosen);
    m_form->openFor(which, QStringLiteral("  red shoes "));
    // The row is deleted in the model and not through a command of the window. The window must
    // notice the change by itself and write it, as the last check shows.
    m_form->table()->deleteRows(0, 0);
    QTest::mouseClick(child<QPushButton>(m_form, "OkBtn"), Qt::LeftButton);
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen[0][0].value<PhraseField>(), which);
    // The phrase comes back without the blanks it was opened with, and goes to the field the
    // window was opened for.
    QCOMPARE(chosen[0][1].toString(), QStringLiteral("red shoes"));
    QVERIFY(!m_form->isVisible());
    QCOMPARE(savedFile(), gridBytes(rowsOf({"b"})));
}

void TestDataForm::okWithBlankPhrase()
{
    writeFile(dataFile(), gridBytes(rowsOf({"a", "b"})));
    makeForm();
    QSignalSpy chosen(m_form, &TDataForm::phraseChosen);
    child<QLineEdit>(m_form, "WordEdit")->setText(QStringLiteral("   "));
    m_form->open();
    m_form->table()->deleteRows(0, 0);
    QTest::mouseClick(child<QPushButton>(m_form, "OkBtn"), Qt::LeftButton);
    QCOMPARE(m_env->messages.texts(),
             QStringList{"Enter a search phrase, or double-click one in the list"});
    // Ok without a phrase only tells what is missing and leaves the window open. The row deleted
    // before is saved all the same, since saving follows the list and not the buttons.
    QVERIFY(m_form->isVisible());
    QCOMPARE(chosen.size(), 0);
    QCOMPARE(savedFile(), gridBytes(rowsOf({"b"})));
}

void TestDataForm::cancelKeepsChanges()
{
    writeFile(dataFile(), gridBytes(rowsOf({"a", "b"})));
    makeForm();
    QSignalSpy chosen(m_form, &TDataForm::phraseChosen);
    child<QLineEdit>(m_form, "WordEdit")->setText(QStringLiteral("typed"));
    m_form->open();
    m_form->table()->deleteRows(0, 0);
    QTest::mouseClick(child<QPushButton>(m_form, "CloseBtn"), Qt::LeftButton);
    QVERIFY(!m_form->isVisible());
    // Cancel withholds the typed phrase but undoes nothing: the deleted row stays deleted, in the
    // file and in the table.
    QCOMPARE(chosen.size(), 0);
    QCOMPARE(savedFile(), gridBytes(rowsOf({"b"})));
    QCOMPARE(m_form->table()->rowCount(), 1);
}

void TestDataForm::changesOutliveTheWindow_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("import") << "import";
    QTest::newRow("delete") << "delete";
    QTest::newRow("load defaults") << "defaults";
    QTest::newRow("sort") << "sort";
}

void TestDataForm::changesOutliveTheWindow()
{
    // Change the list, Cancel, and start afresh on the same folder: the list
    // is as the table showed it.
    QFETCH(QString, change);
    writeFile(dataFile(), gridBytes(rowsOf({"b", "a", "c"})));
    makeForm()->open();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    if (change == u"import") {
        const QString text = path(QStringLiteral("phrases.txt"));
        writeFile(text, "x\r\ny\r\n");
        m_env->dialogs.answers = {text};
        child<QAction>(m_form, "LoadFromTextFileMI")->trigger();
        QVERIFY(idle());
    } else if (change == u"delete") {
        QTest::mouseClick(child<TGridView>(m_form, "DataGrid")->viewport(), Qt::LeftButton, {},
                          cellCenter(1, 2));
        child<QAction>(m_form, "WordDeleteSelectedMI")->trigger();
    } else if (change == u"defaults") {
        child<QAction>(m_form, "LoadDefaultsMI")->trigger();
    } else {
        QHeaderView* header = child<TGridView>(m_form, "DataGrid")->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionPosition(1) + 20, header->height() / 2));
    }
    const QStringList seen = shown();
    // Makes sure the change took place at all. Without it, a click that missed its target would
    // leave the old list, and the comparison after the restart would hold for nothing.
    QVERIFY(seen != (QStringList{"|b", "|a", "|c"}));
    QTest::mouseClick(child<QPushButton>(m_form, "CloseBtn"), Qt::LeftButton);
    // Nothing waits for the write here, unlike savedFile: deleting the window has to bring the
    // last change to the disk by itself, as the next window reads the same file.
    delete m_form;

    makeForm();
    QCOMPARE(shown(), seen);
    QVERIFY(m_env->messages.shown.isEmpty());
}

void TestDataForm::clickFillsFields()
{
    writeFile(dataFile(), gridBytes(rowsOf({"shops|sale", "boots"})));
    makeForm()->open();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    QTest::mouseClick(child<TGridView>(m_form, "DataGrid")->viewport(), Qt::LeftButton, {},
                      cellCenter(1, 1));
    // A click on the phrase cell fills both fields from the row, not just the one that belongs to
    // the column.
    QCOMPARE(child<QLineEdit>(m_form, "GroupEdit")->text(), QStringLiteral("shops"));
    QCOMPARE(child<QLineEdit>(m_form, "WordEdit")->text(), QStringLiteral("sale"));
    QTest::mouseClick(child<TGridView>(m_form, "DataGrid")->viewport(), Qt::LeftButton, {},
                      cellCenter(0, 2));
    // The second row has no group, and the group field then keeps what it had, here shops, while
    // the phrase changes to boots.
    QCOMPARE(child<QLineEdit>(m_form, "GroupEdit")->text(), QStringLiteral("shops"));
    QCOMPARE(child<QLineEdit>(m_form, "WordEdit")->text(), QStringLiteral("boots"));
}

void TestDataForm::doubleClickHandsBack()
{
    writeFile(dataFile(), gridBytes(rowsOf({"shops|sale", "boots"})));
    makeForm();
    QSignalSpy chosen(m_form, &TDataForm::phraseChosen);
    m_form->openFor(PhraseField::Site, QString());
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    QHeaderView* header = child<TGridView>(m_form, "DataGrid")->horizontalHeader();
    // A double-click on the header belongs to sorting and must not hand back a phrase or close the
    // window.
    QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, QPoint(30, header->height() / 2));
    QVERIFY(m_form->isVisible());
    QCOMPARE(chosen.size(), 0);
    // The group cell is hit on purpose: what comes back is the phrase of that row, whichever of
    // its cells was clicked.
    QTest::mouseDClick(child<TGridView>(m_form, "DataGrid")->viewport(), Qt::LeftButton, {},
                       cellCenter(0, 2));
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen[0][0].value<PhraseField>(), PhraseField::Site);
    QCOMPARE(chosen[0][1].toString(), QStringLiteral("boots"));
    QVERIFY(!m_form->isVisible());
}

void TestDataForm::fileButtonOpensMenu_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::newRow("left") << Qt::LeftButton;
    QTest::newRow("right") << Qt::RightButton;
    QTest::newRow("middle") << Qt::MiddleButton;
}

void TestDataForm::fileButtonOpensMenu()
{
    QFETCH(Qt::MouseButton, button);
    // High enough on the small offscreen screen for the menu to open below the button.
    m_env->host.setGeometry(0, -200, 500, 500);
    makeForm()->open();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    QTest::mouseClick(child<QPushButton>(m_form, "FileBtn"), button);
    QVERIFY(child<QMenu>(m_form, "FilePopup")->isVisible());
    QCOMPARE(child<QMenu>(m_form, "FilePopup")->pos(),
             child<QPushButton>(m_form, "FileBtn")
                 ->mapToGlobal(QPoint(0, child<QPushButton>(m_form, "FileBtn")->height())));
    QStringList items;
    for (QAction* action : child<QMenu>(m_form, "FilePopup")->actions()) {
        // Separators have no object name and appear as empty strings in the list, so the
        // comparison checks the grouping of the commands as well as their order.
        items << action->objectName();
        QVERIFY(action->isSeparator() || !action->icon().isNull());
    }
    QCOMPARE(items, (QStringList{"SaveToDataFileMI", "LoadFromDataFileMI", "", "SaveToTextFileMI",
                                 "LoadFromTextFileMI", "", "LoadDefaultsMI", "", "OpenWorkingMI",
                                 "OpenInstallMI", "", "ClearAll2MI", "", "SearchSelected2MI",
                                 "CopySelectedAddresses2MI"}));
    // Closed by hand, so that no open popup is left when the window and its host are taken down.
    child<QMenu>(m_form, "FilePopup")->hide();
}

void TestDataForm::centredAtEveryShow()
{
    makeForm()->open();
    // Works out the place anew at each call from the host's present geometry, so the same lambda
    // serves before and after the host has moved.
    const auto centred = [this] {
        const QRect main = m_env->host.geometry();
        return QPoint(main.x() + main.width() / 2 - m_form->width() / 2,
                      main.y() + main.height() / 2 - m_form->height() / 2);
    };
    QCOMPARE(m_form->geometry().topLeft(), centred());
    // Moves the window off its centred place before closing it, so that a window that merely
    // remembered its position would be found out.
    m_form->move(5, 5);
    m_form->reject();
    // Odd sizes check the rounding too: with a window of 500 by 500, x is 300 + 400 - 250 = 450
    // and y is 200 + 327 - 250 = 277.
    m_env->host.setGeometry(300, 200, 801, 655);
    m_form->open();
    QCOMPARE(m_form->geometry().topLeft(), centred());
}

void TestDataForm::blockedDataFileAtAdd()
{
    writeFile(dataFile(), gridBytes({}));
    makeForm()->open();
    // The file was read without trouble at start. With a folder put in its place the next write
    // cannot succeed, not even for root, whom file permissions would not stop.
    QVERIFY(QFile::remove(dataFile()));
    QVERIFY(QDir().mkdir(dataFile()));
    child<QLineEdit>(m_form, "WordEdit")->setText(QStringLiteral("kept"));
    QTest::mouseClick(child<QPushButton>(m_form, "AddWordBtn"), Qt::LeftButton);
    // The write runs off the window's thread; its failure comes back as one box.
    QTRY_COMPARE_WITH_TIMEOUT(m_env->messages.shown.size(), 1, 10000);
    QCOMPARE(m_env->messages.shown[0].kind, MessageKind::Error);
    const QString text = m_env->messages.shown[0].text;
    QVERIFY2(text.startsWith("Cannot create file \"" + dataFile() + "\". ") && text.endsWith(u'.'),
             qPrintable(text));
    QCOMPARE(shown(), QStringList{"|kept"});
    QVERIFY(m_form->isVisible());
    // The same words as in the box, less the full stop at the end, so a caller can build them into
    // a sentence of its own. The row itself stays in the table.
    QCOMPARE(m_form->unsavedChanges(), text.chopped(1));
}

void TestDataForm::blockedDataFileAtOkHandsBack()
{
    writeFile(dataFile(), gridBytes(rowsOf({"a"})));
    makeForm();
    QSignalSpy chosen(m_form, &TDataForm::phraseChosen);
    child<QLineEdit>(m_form, "WordEdit")->setText(QStringLiteral("a"));
    m_form->open();
    QVERIFY(QFile::remove(dataFile()));
    QVERIFY(QDir().mkdir(dataFile()));
    m_form->table()->append(QStringLiteral("g"), QStringLiteral("new"));
    QTRY_COMPARE_WITH_TIMEOUT(m_env->messages.shown.size(), 1, 10000);
    // Ok does not wait for the disk: the change stays pending, for the next
    // change or quitting to write, and the phrase is handed back.
    QTest::mouseClick(child<QPushButton>(m_form, "OkBtn"), Qt::LeftButton);
    QCOMPARE(chosen.size(), 1);
    QVERIFY(!m_form->isVisible());
    // The window is closed, yet the text is not empty: this is how the rest of the program learns
    // that the list on disk is behind.
    QVERIFY(!m_form->unsavedChanges().isEmpty());

    // Quitting tries once more, quietly: the question whether to quit tells.
    m_form->finishSaving();
    // Still the one box of the first failure: finishSaving reports through unsavedChanges alone.
    QCOMPARE(m_env->messages.shown.size(), 1);
    QVERIFY(m_form->unsavedChanges().startsWith("Cannot create file \"" + dataFile()));

    // With the folder gone the path is free again. The next change writes the whole list, so the
    // row that failed before reaches the file together with the new one, and the pending problem
    // is cleared.
    QVERIFY(QDir().rmdir(dataFile()));
    m_form->table()->append(QString(), QStringLiteral("later"));
    QCOMPARE(savedFile(), gridBytes(rowsOf({"a", "g|new", "later"})));
    QCOMPARE(m_form->unsavedChanges(), QString());
    QCOMPARE(m_env->messages.shown.size(), 1);
}

void TestDataForm::refusedDataFileAtStart()
{
    const QByteArray corrupt = gridBytes(rowsOf({"precious"}))
                                   .replace("2\0,\0"
                                            "2",
                                            "0\0,\0"
                                            "2");
    writeFile(dataFile(), corrupt);
    makeForm();
    // A refused file at start brings no box from the window. The text waits in startupProblem, for
    // whoever made the window to show.
    QVERIFY(m_env->messages.shown.isEmpty());
    const QString aside = QFileInfo(dataFile()).dir().filePath("searchesdata (unreadable).tvnd");
    const QString problem = m_form->startupProblem();
    QVERIFY2(problem.startsWith("File contains no data or corrupt file " + dataFile()),
             qPrintable(problem));
    QVERIFY2(problem.contains(aside) && problem.endsWith(u'.'), qPrintable(problem));
    QCOMPARE(shown(), QStringList{"|"});
    QCOMPARE(readFile(aside), corrupt);

    m_form->open();
    child<QLineEdit>(m_form, "WordEdit")->setText(QStringLiteral("new"));
    QTest::mouseClick(child<QPushButton>(m_form, "AddWordBtn"), Qt::LeftButton);
    // The refused file has left its name, so saving works as usual from here on and the file kept
    // aside is not touched again.
    QCOMPARE(savedFile(), gridBytes(rowsOf({"new"})));
    QCOMPARE(readFile(aside), corrupt);
}

void TestDataForm::loadingShownThenEveryRow()
{
    const QByteArray list = gridBytes(rowsOf({"shops|sale", "boots"}));
    writeFile(dataFile(), list);
    // Set up before the window is made, because the window starts reading at once. makeForm cannot
    // be used here: it waits for the end of a read that is being held.
    HeldLoader held;
    m_form = new TDataForm(&m_env->host);
    m_form->open();
    QTRY_VERIFY2_WITH_TIMEOUT(child<QWidget>(m_form, "WorkPanel")->isVisible(),
                              "the work panel to show", 10000);
    QCOMPARE(child<QLabel>(m_form, "WorkLabel")->text(),
             QStringLiteral("Loading saved searches..."));
    QVERIFY(child<QProgressBar>(m_form, "WorkProgress")->isVisible());
    // The list read at start cannot be dropped.
    QVERIFY(!child<QPushButton>(m_form, "WorkCancelBtn")->isVisible());
    QVERIFY(!child<QLabel>(m_form, "TotalSavedLabel")->isVisible());

    // Adds wait for the rows; a phrase a loaded row holds is refused once they are in.
    child<QLineEdit>(m_form, "GroupEdit")->setText(QStringLiteral("new"));
    child<QLineEdit>(m_form, "WordEdit")->setText(QStringLiteral("fresh"));
    QTest::mouseClick(child<QPushButton>(m_form, "AddWordBtn"), Qt::LeftButton);
    child<QLineEdit>(m_form, "WordEdit")->setText(QStringLiteral("boots"));
    QTest::keyClick(child<QLineEdit>(m_form, "WordEdit"), Qt::Key_Return);
    // Both adds are waiting: the table shows just its blank row, and the duplicate boots has not
    // been refused yet, since nothing is known of the loaded rows.
    QCOMPARE(shown(), QStringList{"|"});
    QVERIFY(m_env->messages.shown.isEmpty());
    // Nothing is written over the file being read.
    QCOMPARE(readFile(dataFile()), list);
    // Nor can anything change the table before its rows are in.
    QVERIFY(!child<TGridView>(m_form, "DataGrid")->isEnabled());
    QVERIFY(!child<QPushButton>(m_form, "FileBtn")->isEnabled());
    // The first read cannot be cancelled, so Escape closes the window here. The read and the
    // waiting adds live on, and opening the window again finds them unchanged.
    QTest::keyClick(m_form, Qt::Key_Escape);
    QVERIFY(!m_form->isVisible());
    m_form->open();

    held.release();
    QVERIFY(idle());
    // The loaded rows come first and the waiting adds after them, in the order they were given.
    // The first add goes in; the second finds boots among the loaded rows and brings the one
    // message.
    QCOMPARE(shown(), (QStringList{"shops|sale", "|boots", "new|fresh"}));
    QCOMPARE(m_env->messages.texts(), QStringList{"That search phrase has already been saved"});
    QCOMPARE(savedFile(), gridBytes(rowsOf({"shops|sale", "boots", "new|fresh"})));
    QVERIFY(child<QWidget>(m_form, "WorkPanel")->isHidden());
    QCOMPARE(child<QLabel>(m_form, "TotalSavedLabel")->text(),
             QStringLiteral("Total saved searches: 3"));
    QCOMPARE(child<QLabel>(m_form, "TotalSavedLabel")->geometry(), QRect(157, 3, 179, 17));
    QVERIFY(child<TGridView>(m_form, "DataGrid")->isEnabled());
    QVERIFY(child<QPushButton>(m_form, "FileBtn")->isEnabled());
    QCOMPARE(m_form->startupProblem(), QString());
}

void TestDataForm::loadingShowsHowFarItHasCome()
{
    writeFile(dataFile(), gridBytes(rowsOf({"a", "b"})));
    // The read tells a quarter done, then waits.
    QSemaphore go;
    // Runs on the worker before it reads: it reports a quarter and then stands still, so the bar
    // can be compared without racing against the read.
    BackgroundWork::setBeforeRead([&go] {
        reportProgress(1, 4);
        go.acquire();
    });
    // The hook refers to a local semaphore, so it must be gone before this function ends, on a
    // failed check too. The large release frees a worker that is still waiting, which would
    // otherwise never finish.
    const auto unhook = qScopeGuard([&go] {
        BackgroundWork::setBeforeRead(nullptr);
        go.release(100);
    });
    m_form = new TDataForm(&m_env->host);
    m_form->open();
    QTRY_VERIFY2_WITH_TIMEOUT(child<QWidget>(m_form, "WorkPanel")->isVisible(),
                              "the work panel to show", 10000);
    auto* bar = child<QProgressBar>(m_form, "WorkProgress");
    QTRY_COMPARE_WITH_TIMEOUT(bar->maximum(), 1000, 10000);
    // The bar runs to 1000, and one part of four gives 250.
    QCOMPARE(bar->value(), 250);
    // Taken out before the worker goes on, so that it stops only this one read and not the work
    // that follows.
    BackgroundWork::setBeforeRead(nullptr);
    go.release();
    QVERIFY(idle());
    QVERIFY(child<QWidget>(m_form, "WorkPanel")->isHidden());
    QCOMPARE(shown(), (QStringList{"|a", "|b"}));

    // A write under a chosen name tells nothing: its bar only shows that it
    // goes on, whatever the read before it told.
    HeldLoader held;
    const QString out = path(QStringLiteral("out.tvns"));
    m_env->dialogs.answers = {out};
    child<QAction>(m_form, "SaveToDataFileMI")->trigger();
    QTRY_VERIFY2_WITH_TIMEOUT(child<QWidget>(m_form, "WorkPanel")->isVisible(),
                              "the work panel to show", 10000);
    // With a maximum of 0, Qt draws the bar as busy without a share done. The 1000 left by the
    // read before must not remain.
    QCOMPARE(bar->maximum(), 0);
    held.release();
    QVERIFY(idle());
    QCOMPARE(readFile(out), gridBytes(rowsOf({"a", "b"})));
}

void TestDataForm::okWhileLoadingWaitsForTheList()
{
    const QByteArray list = gridBytes(rowsOf({"a", "b"}));
    writeFile(dataFile(), list);
    HeldLoader held;
    m_form = new TDataForm(&m_env->host);
    QSignalSpy chosen(m_form, &TDataForm::phraseChosen);
    m_form->openFor(PhraseField::Search, QStringLiteral("typed"));
    child<QLineEdit>(m_form, "WordEdit")->setText(QStringLiteral("new one"));
    QTest::mouseClick(child<QPushButton>(m_form, "AddWordBtn"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(m_form, "OkBtn"), Qt::LeftButton);
    // Ok is remembered, not carried out: the add before it is still waiting too, and closing now
    // would hand back a phrase before the list is known.
    QCOMPARE(chosen.size(), 0);
    QVERIFY(m_form->isVisible());
    QCOMPARE(readFile(dataFile()), list);

    held.release();
    QVERIFY(idle());
    // The phrase may be handed back by an event that comes after the window stopped being busy, so
    // this waits a while longer instead of comparing at once.
    QTRY_COMPARE_WITH_TIMEOUT(chosen.size(), 1, 10000);
    QCOMPARE(chosen[0][1].toString(), QStringLiteral("new one"));
    QVERIFY(!m_form->isVisible());
    QCOMPARE(shown(), (QStringList{"|a", "|b", "|new one"}));
    QCOMPARE(savedFile(), gridBytes(rowsOf({"a", "b", "new one"})));
}

void TestDataForm::okThenCancelWhileLoadingHandsNothingBack()
{
    writeFile(dataFile(), gridBytes(rowsOf({"a"})));
    HeldLoader held;
    m_form = new TDataForm(&m_env->host);
    QSignalSpy chosen(m_form, &TDataForm::phraseChosen);
    m_form->openFor(PhraseField::Search, QStringLiteral("first"));
    QTest::mouseClick(child<QPushButton>(m_form, "OkBtn"), Qt::LeftButton);
    // Cancel takes back the waiting Ok as well as closing the window. The read itself goes on.
    QTest::mouseClick(child<QPushButton>(m_form, "CloseBtn"), Qt::LeftButton);
    QVERIFY(!m_form->isVisible());
    // Opened again, the window waits for the user, not for the earlier Ok.
    m_form->openFor(PhraseField::Site, QStringLiteral("second"));
    held.release();
    QVERIFY(idle());
    // Gives a phrase that was still queued the chance to arrive. Without this the count could be 0
    // merely because the check came too early.
    QCoreApplication::processEvents();
    QCOMPARE(chosen.size(), 0);
    QVERIFY(m_form->isVisible());
    QCOMPARE(shown(), QStringList{"|a"});
}

void TestDataForm::cancelledReadLeavesTable_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("escape");
    QTest::newRow("import, Cancel") << "LoadFromTextFileMI"
                                    << "Importing in.txt..." << false;
    QTest::newRow("import, Escape") << "LoadFromTextFileMI"
                                    << "Importing in.txt..." << true;
    QTest::newRow("load, Cancel") << "LoadFromDataFileMI"
                                  << "Loading in.tvns..." << false;
    QTest::newRow("load, Escape") << "LoadFromDataFileMI"
                                  << "Loading in.tvns..." << true;
}

void TestDataForm::cancelledReadLeavesTable()
{
    QFETCH(QString, command);
    QFETCH(QString, label);
    QFETCH(bool, escape);
    const QByteArray list = gridBytes(rowsOf({"g|one", "two"}));
    writeFile(dataFile(), list);
    makeForm()->open();
    const QString workingDir = WorkingDir;
    writeFile(path(QStringLiteral("in.txt")), "x\r\ny\r\n");
    writeFile(path(QStringLiteral("in.tvns")), gridBytes(rowsOf({"x", "y"})));
    const bool text = command == u"LoadFromTextFileMI";
    m_env->dialogs.answers = {path(text ? QStringLiteral("in.txt") : QStringLiteral("in.tvns"))};

    HeldLoader held;
    child<QAction>(m_form, qPrintable(command))->trigger();
    QTRY_VERIFY2_WITH_TIMEOUT(child<QWidget>(m_form, "WorkPanel")->isVisible(),
                              "the work panel to show", 10000);
    QCOMPARE(child<QLabel>(m_form, "WorkLabel")->text(), label);
    // The window answers while the worker reads.
    QTest::mouseClick(child<TGridView>(m_form, "DataGrid")->viewport(), Qt::LeftButton, {},
                      cellCenter(1, 2));
    // The click on the second row filled the phrase field, so the window handled it while the
    // worker was still held.
    QCOMPARE(child<QLineEdit>(m_form, "WordEdit")->text(), QStringLiteral("two"));
    if (escape)
        QTest::keyClick(child<QLineEdit>(m_form, "WordEdit"), Qt::Key_Escape);
    else
        QTest::mouseClick(child<QPushButton>(m_form, "WorkCancelBtn"), Qt::LeftButton);
    QVERIFY(m_form->isVisible());
    // Cancelling does not wait for the worker: the window is free at once, although the read is
    // still held at this point.
    QVERIFY(!m_form->busy());
    QVERIFY(child<QWidget>(m_form, "WorkPanel")->isHidden());

    held.release();
    // Waits until the worker has gone past the hold. Only from then on is there a result that
    // could wrongly end up in the table.
    QTRY_COMPARE_WITH_TIMEOUT(held.passed(), 1, 10000);
    // What the worker read comes back and is dropped.
    QTest::qWait(50);
    QCOMPARE(shown(), (QStringList{"g|one", "|two"}));
    QCOMPARE(readFile(dataFile()), list);
    // The working folder is remembered when a read succeeds, not when its file is chosen, so a
    // cancelled one leaves it alone.
    QCOMPARE(WorkingDir, workingDir);
    QVERIFY(m_env->messages.shown.isEmpty());

    // With nothing under way, Escape closes the window as before.
    QTest::keyClick(child<QLineEdit>(m_form, "WordEdit"), Qt::Key_Escape);
    QVERIFY(!m_form->isVisible());
}

// A cancelled import's worker may still be reading when the next import
// starts; what it reads then comes back while the next one is under way, and
// must neither land in the table nor end the next one.
void TestDataForm::cancelledImportEndingAfterTheNextIsDropped()
{
    writeFile(dataFile(), gridBytes(rowsOf({"g|one"})));
    makeForm()->open();
    QDir().mkpath(path(QStringLiteral("old")));
    QDir().mkpath(path(QStringLiteral("new")));
    // Both files are called in.txt, so the label reads the same for either import. The phrases and
    // the folder that becomes the working one tell which of the two was taken.
    const QString stale = path(QStringLiteral("old/in.txt"));
    const QString fresh = path(QStringLiteral("new/in.txt"));
    writeFile(stale, "stale\r\nolder\r\n");
    writeFile(fresh, "fresh\r\n");
    m_env->dialogs.answers = {stale, fresh};

    // Each import's worker tells it has begun, then waits for its turn.
    std::atomic<int> begun{0};
    QSemaphore go;
    BackgroundWork::setBeforeRead([&] {
        begun.fetch_add(1);
        go.acquire();
    });
    const auto unhook = qScopeGuard([&go] {
        BackgroundWork::setBeforeRead(nullptr);
        go.release(100);
    });
    child<QAction>(m_form, "LoadFromTextFileMI")->trigger();
    QTRY_VERIFY2_WITH_TIMEOUT(begun.load() == 1, "the first import's worker to begin", 10000);
    QTest::mouseClick(child<QPushButton>(m_form, "WorkCancelBtn"), Qt::LeftButton);
    QVERIFY(!m_form->busy());
    // Asked for while the first worker still stands at the semaphore. The window is busy again at
    // once, though this read cannot begin before the first has ended.
    child<QAction>(m_form, "LoadFromTextFileMI")->trigger();
    QVERIFY(m_form->busy());

    // The cancelled one ends; the next one begins only after it.
    go.release();
    QTRY_VERIFY2_WITH_TIMEOUT(begun.load() == 2, "the second import's worker to begin", 10000);
    // The cancelled import's result, queued before the second began, is
    // handed back now and dropped.
    QTest::qWait(50);
    // If the late result were taken for the second import's, the window would be idle by now and
    // the stale phrases would be in the list.
    QVERIFY(m_form->busy());
    QTRY_VERIFY2_WITH_TIMEOUT(child<QWidget>(m_form, "WorkPanel")->isVisible(),
                              "the second import's progress to show", 10000);
    QCOMPARE(child<QLabel>(m_form, "WorkLabel")->text(), QStringLiteral("Importing in.txt..."));
    QCOMPARE(shown(), QStringList{"g|one"});

    BackgroundWork::setBeforeRead(nullptr);
    go.release();
    QVERIFY2(idle(), "the second import to end");
    QCOMPARE(shown(), (QStringList{"g|one", "|fresh"}));
    QCOMPARE(WorkingDir, path(QStringLiteral("new")) + u'/');
    QCOMPARE(savedFile(), gridBytes(rowsOf({"g|one", "fresh"})));
    QVERIFY(m_env->messages.shown.isEmpty());
}

// The window stays usable while an import is read: whatever the user does
// meanwhile stays done, and the import's phrases come on top of it.
void TestDataForm::importWhileTheWindowChangesTheList_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("shownAfter");
    QTest::addColumn<QStringList>("stored");
    // The file offers x, two and new. The phrase two is in the list already, so with no change by
    // the user x and new are added at the end.
    const QStringList imported{"g|one", "|two", "|x", "|new"};
    QTest::newRow("nothing") << QString() << imported << imported;
    // The user's x with the group g came first, so the x from the file is dropped as a duplicate
    // when the import lands.
    QTest::newRow("add") << "add" << QStringList{"g|one", "|two", "g|x", "|new"}
                         << QStringList{"g|one", "|two", "g|x", "|new"};
    QTest::newRow("delete") << "delete" << QStringList{"|two", "|x", "|new"}
                            << QStringList{"|two", "|x", "|new"};
    // Imported rows go to the end as they come; the list is not sorted again for them.
    QTest::newRow("sort") << "sort" << QStringList{"|two", "g|one", "|x", "|new"}
                          << QStringList{"|two", "g|one", "|x", "|new"};
    // The filter text is "tw", which hides g|one. The imported rows are shown although they do not
    // match it, while the list as stored holds all four.
    QTest::newRow("filter") << "filter" << QStringList{"|two", "|x", "|new"} << imported;
}

void TestDataForm::importWhileTheWindowChangesTheList()
{
    QFETCH(QString, change);
    QFETCH(QStringList, shownAfter);
    QFETCH(QStringList, stored);
    writeFile(dataFile(), gridBytes(rowsOf({"g|one", "two"})));
    makeForm()->open();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    writeFile(path(QStringLiteral("in.txt")), "x\r\ntwo\r\nnew\r\n");
    m_env->dialogs.answers = {path(QStringLiteral("in.txt"))};

    HeldLoader held;
    child<QAction>(m_form, "LoadFromTextFileMI")->trigger();
    if (change == u"add") {
        child<QLineEdit>(m_form, "GroupEdit")->setText(QStringLiteral("g"));
        child<QLineEdit>(m_form, "WordEdit")->setText(QStringLiteral("x"));
        QTest::mouseClick(child<QPushButton>(m_form, "AddWordBtn"), Qt::LeftButton);
    } else if (change == u"delete") {
        QTest::mouseClick(child<TGridView>(m_form, "DataGrid")->viewport(), Qt::LeftButton, {},
                          cellCenter(1, 1));
        child<QAction>(m_form, "WordDeleteSelectedMI")->trigger();
    } else if (change == u"sort") {
        QHeaderView* header = child<TGridView>(m_form, "DataGrid")->horizontalHeader();
        // Clicked twice, for the descending order: the ascending one, one before two, is the order
        // the file already has and would show no change.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          {header->sectionViewportPosition(1) + 20, header->height() / 2});
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          {header->sectionViewportPosition(1) + 20, header->height() / 2});
    } else if (change == u"filter") {
        QTest::mouseClick(child<QPushButton>(m_form, "SearchBtn"), Qt::LeftButton);
        QTest::keyClicks(child<QLineEdit>(m_form, "SearchEdit"), QStringLiteral("tw"));
    }
    held.release();
    QVERIFY(idle());
    QCOMPARE(shown(), shownAfter);
    QCOMPARE(allRows(*m_form->table()), stored);
    QCOMPARE(savedFile(), gridBytes(rowsOf(stored)));
    // Takes the text after the first bar as the phrase. The lookup for duplicates must know every
    // row that ends up in the list, whether loaded, added or imported.
    for (const QString& row : stored)
        QVERIFY(m_form->table()->hasPhrase(row.mid(row.indexOf(u'|') + 1)));
}

void TestDataForm::spellCheckedFields_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("marked");
    QTest::newRow("group") << "GroupEdit" << QStringList{"wrold"};
    QTest::newRow("phrase") << "WordEdit" << QStringList{"wrold"};
    QTest::newRow("filter") << "SearchEdit" << QStringList{};
}

void TestDataForm::spellCheckedFields()
{
    QFETCH(QString, name);
    QFETCH(QStringList, marked);

    makeForm()->openFor(PhraseField::Search, QString());
    // The dictionary has to be in the folder before forLocale is pointed at it. The window is
    // already open, so the fields must accept a checker that arrives late.
    const QString folder = m_env->path(QStringLiteral("hunspell"));
    writeTestDictionary(folder);
    m_form->setSpellChecker(
        SpellChecker::forLocale({folder}, QStringLiteral("en_US"), UserWordsFile));
    // Of the three words only wrold is to be marked: hello is right, and example.com is passed
    // over as an address. The filter field marks nothing, since parts of words are usual there.
    QCOMPARE(markedAfterTyping(child<QLineEdit>(m_form, qPrintable(name)),
                               QStringLiteral("hello wrold example.com")),
             marked);
}

void TestDataForm::tabFollowsTheBands()
{
    writeFile(dataFile(), gridBytes(rowsOf({"a", "b"})));
    makeForm()->open();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    // The search panel's controls are in the chain once it is shown.
    QTest::mouseClick(child<QPushButton>(m_form, "SearchBtn"), Qt::LeftButton);
    child<QLineEdit>(m_form, "GroupEdit")->setFocus();
    const QStringList expected{"WordEdit", "AddWordBtn", "DataGrid", "DataColsCCBX", "SearchEdit",
                               "FileBtn",  "SearchBtn",  "OkBtn",    "CloseBtn",     "GroupEdit"};
    QStringList visited;
    // Ten stops and ten presses: the last Tab comes back to the group field, where it began, which
    // shows that the chain is closed.
    for (qsizetype i = 0; i < expected.size(); ++i) {
        // Sent to whichever widget has the focus by now, so each press goes on from where the last
        // one led.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget()->objectName();
    }
    // The table is one stop: Tab leaves it at once.
    QCOMPARE(visited, expected);

    // Ok is reached by the keyboard and works from it.
    auto* ok = child<QPushButton>(m_form, "OkBtn");
    ok->setFocus();
    child<QLineEdit>(m_form, "WordEdit")->setText(QStringLiteral("typed"));
    QSignalSpy chosen(m_form, &TDataForm::phraseChosen);
    QTest::keyClick(ok, Qt::Key_Space);
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen[0][1].toString(), QStringLiteral("typed"));
}

void TestDataForm::enterOnARowHandsItBack()
{
    writeFile(dataFile(), gridBytes(rowsOf({"a", "b", "c"})));
    makeForm()->openFor(PhraseField::Search, QString());
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    auto* grid = child<TGridView>(m_form, "DataGrid");
    grid->setFocus();
    QSignalSpy chosen(m_form, &TDataForm::phraseChosen);
    // The focus brings the first row in; Down goes on to the second.
    QTest::keyClick(grid, Qt::Key_Down);
    // Return on a row does what a double-click does: the phrase b goes to the field the window was
    // opened for, and the window closes. The empty phrase field plays no part, so no message
    // appears.
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen[0][0].value<PhraseField>(), PhraseField::Search);
    QCOMPARE(chosen[0][1].toString(), QStringLiteral("b"));
    QVERIFY(!m_form->isVisible());
    QVERIFY(m_env->messages.shown.isEmpty());
}

void TestDataForm::deleteKeyDeletesSelectedRows()
{
    writeFile(dataFile(), gridBytes(rowsOf({"a", "b", "c", "d"})));
    makeForm()->open();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    auto* grid = child<TGridView>(m_form, "DataGrid");
    grid->setFocus();
    // Down goes from a to b, and with Shift the selection grows to c. Delete then takes both
    // selected rows, and the data file follows.
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(grid, Qt::Key_Delete);
    QCOMPARE(shown(), (QStringList{"|a", "|d"}));
    QCOMPARE(savedFile(), gridBytes(rowsOf({"a", "d"})));
    // The menu item tells the key.
    QCOMPARE(child<QAction>(m_form, "WordDeleteSelectedMI")->shortcut(),
             QKeySequence(QKeySequence::Delete));
}

void TestDataForm::clearAllQuestionDefaultsToNo()
{
    writeFile(dataFile(), gridBytes(rowsOf({"a"})));
    makeForm();
    child<QAction>(m_form, "ClearAllMI")->trigger();
    QCOMPARE(m_env->messages.shown.size(), 1);
    QCOMPARE(m_env->messages.shown[0].kind, MessageKind::Confirmation);
    // Clearing cannot be undone, so the answer offered first must be No: a hasty Enter then keeps
    // the list.
    QCOMPARE(m_env->messages.shown[0].defaultAnswer, DefaultAnswer::No);
    QCOMPARE(m_form->table()->rowCount(), 1);
}

// Widgets need a QApplication, which this macro creates; the guiless form used for tests of files
// and models would not do here.
QTEST_MAIN(TestDataForm)
#include "tst_dataform.moc"
