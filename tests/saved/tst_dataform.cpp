#include "app/appglobals.h"
#include "common/checkgrouppicker.h"
#include "common/filedialogs.h"
#include "common/gridview.h"
#include "fakes.h"
#include "saved/dataform.h"
#include "saved/gridfile.h"
#include "saved/savedgrid.h"
#include "testfiles.h"

#include <QAction>
#include <QCheckBox>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

QByteArray gridBytes(const QList<SavedSearch>& rows)
{
    SavedTable table;
    table.setRows(rows, {});
    return GridFileBytes(table.AllRows(), table.columnWidths());
}

QList<SavedSearch> phrases(const QStringList& texts)
{
    QList<SavedSearch> rows;
    for (const QString& text : texts) {
        const qsizetype bar = text.indexOf(u'|');
        rows.append({bar < 0 ? QString() : text.left(bar), text.mid(bar + 1)});
    }
    return rows;
}

} // namespace

class TestDataForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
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
    void saveAndLoadRefusals();
    void loadFromDataFileAppends();
    void textExportAndImport();
    void loadDefaultsTwice();
    void folderCommands();
    void okHandsBack_data();
    void okHandsBack();
    void okWithBlankPhrase();
    void cancelWritesNothing();
    void clickFillsFields();
    void doubleClickHandsBack();
    void fileButtonOpensMenu_data();
    void fileButtonOpensMenu();
    void centredAtEveryShow();
    void blockedDataFileAtAdd();
    void blockedDataFileAtOk();
    void refusedDataFileAtStart();

private:
    TDataForm* makeForm();
    QPoint cellCenter(int col, int row) const;
    QString dataFile() const { return SearchesDataFile; }
    QString path(const QString& name) const { return m_dir->filePath(name); }
    QStringList shown() const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QWidget> m_main;
    std::unique_ptr<RecordingMessages> m_messages;
    std::unique_ptr<RecordingFileDialogs> m_dialogs;
    std::unique_ptr<RecordingClipboard> m_clipboard;
    std::unique_ptr<RecordingOpener> m_opener;
    TDataForm* m_form = nullptr;
};

void TestDataForm::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    initAppGlobals(m_dir->path(), m_dir->filePath(QStringLiteral("data")));
    m_messages = std::make_unique<RecordingMessages>();
    m_dialogs = std::make_unique<RecordingFileDialogs>();
    m_clipboard = std::make_unique<RecordingClipboard>();
    m_opener = std::make_unique<RecordingOpener>();
    m_main = std::make_unique<QWidget>();
    m_main->setGeometry(100, 80, 900, 700);
    m_main->show();
}

void TestDataForm::cleanup()
{
    m_main.reset();
    m_form = nullptr;
    m_opener.reset();
    m_clipboard.reset();
    m_dialogs.reset();
    m_messages.reset();
    m_dir.reset();
}

TDataForm* TestDataForm::makeForm()
{
    m_form = new TDataForm(m_main.get());
    return m_form;
}

QPoint TestDataForm::cellCenter(int col, int row) const
{
    return m_form->DataGrid->visualRect(m_form->table()->index(row - 1, col)).center();
}

QStringList TestDataForm::shown() const
{
    QStringList out;
    const SavedTable& table = *m_form->table();
    for (int row = 1; row < table.RowCount(); ++row)
        out << table.Cells(0, row) + u'|' + table.Cells(1, row);
    return out;
}

void TestDataForm::controls_data()
{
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
    makeForm()->SearchBtn->click();
    m_form->open();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Saved Searches"));
    QCOMPARE(m_form->size(), QSize(500, 500));
    auto* widget = m_form->findChild<QWidget*>(name);
    QVERIFY(widget);
    QCOMPARE(widget->geometry(), place);
    QString shownText = widget->property("text").toString();
    QCOMPARE(shownText, text);

    // Stretching fields widen and right-anchored buttons move with the window.
    m_form->resize(600, 500);
    QCOMPARE(m_form->WordEdit->width(), 327);
    QCOMPARE(m_form->SearchEdit->width(), 441);
    QCOMPARE(m_form->AddWordBtn->x(), 521);
    QCOMPARE(m_form->CloseBtn->x(), 522);
    QCOMPARE(m_form->FileBtn->x(), 9);
}

void TestDataForm::neverSmallerThan500()
{
    makeForm()->open();
    QCOMPARE(m_form->Constraints().MinWidth, 500);
    QCOMPARE(m_form->Constraints().MinHeight, 500);
    m_form->resize(300, 200);
    QCOMPARE(m_form->size(), QSize(500, 500));
    m_form->resize(800, 600);
    QCOMPARE(m_form->size(), QSize(800, 600));
    QVERIFY(m_form->minimumWidth() >= 500 && m_form->minimumHeight() >= 500);
}

void TestDataForm::firstStartFillsDefaults()
{
    makeForm();
    QCOMPARE(m_form->table()->RowCount(), 35);
    QCOMPARE(m_form->table()->Cells(1, 7), QStringLiteral("free shipping"));
    QCOMPARE(readFile(dataFile()), gridBytes(phrases(defaultSaved())));
    QCOMPARE(m_form->TotalSavedLabel->text(), QStringLiteral("Total saved searches: 34"));
    QCOMPARE(m_form->TotalGroupsLabel->text(), QStringLiteral("Total groups: 4"));
    QVERIFY(m_form->DataColsCCBX->isChecked(0) && m_form->DataColsCCBX->isChecked(1));
    QVERIFY(!QFile::exists(SoftIniFile));
    QVERIFY(m_form->SearchLayout->isHidden());
    QCOMPARE(whichButton, QString());
    QCOMPARE(m_form->startupProblem(), QString());
    QVERIFY(m_messages->shown.isEmpty());
}

void TestDataForm::settingsWithoutKeyGetTicksWritten()
{
    writeFile(SoftIniFile, "[SETTINGS]\nWorkingDir=/tmp/\n");
    makeForm();
    QVERIFY(m_form->DataColsCCBX->isChecked(0) && m_form->DataColsCCBX->isChecked(1));
    QVERIFY(readFile(SoftIniFile).contains("DataColsCCBX=1,1,"));
}

void TestDataForm::storedTicksAreNotWritten()
{
    const QByteArray settings("[SETTINGS]\nDataColsCCBX=0,1,\n");
    writeFile(SoftIniFile, settings);
    makeForm();
    QVERIFY(!m_form->DataColsCCBX->isChecked(0));
    QVERIFY(m_form->DataColsCCBX->isChecked(1));
    QCOMPARE(readFile(SoftIniFile), settings);
}

void TestDataForm::addAndItsWarnings()
{
    writeFile(dataFile(), gridBytes({}));
    makeForm()->open();
    QTest::keyClicks(m_form->GroupEdit, QStringLiteral(" Shoes "));
    QTest::keyClicks(m_form->WordEdit, QStringLiteral("  sale  "));
    QTest::mouseClick(m_form->AddWordBtn, Qt::LeftButton);
    QCOMPARE(shown(), QStringList{"Shoes|sale"});
    QCOMPARE(m_form->TotalSavedLabel->text(), QStringLiteral("Total saved searches: 1"));
    QCOMPARE(m_form->TotalGroupsLabel->text(), QStringLiteral("Total groups: 1"));
    QCOMPARE(readFile(dataFile()), gridBytes(phrases({"Shoes|sale"})));
    QCOMPARE(m_form->WordEdit->text(), QStringLiteral("  sale  "));

    m_form->WordEdit->setText(QStringLiteral("sale"));
    QTest::mouseClick(m_form->AddWordBtn, Qt::LeftButton);
    m_form->WordEdit->setText(QStringLiteral("Sale"));
    QTest::mouseClick(m_form->AddWordBtn, Qt::LeftButton);
    m_form->WordEdit->setText(QStringLiteral("   "));
    QTest::mouseClick(m_form->AddWordBtn, Qt::LeftButton);
    QCOMPARE(m_messages->texts(),
             (QStringList{"That search phrase has already been saved", "Enter a search phrase"}));
    QCOMPARE(shown(), (QStringList{"Shoes|sale", "Shoes|Sale"}));
    QVERIFY(m_form->isVisible());
}

void TestDataForm::enterInEitherFieldAdds()
{
    writeFile(dataFile(), gridBytes({}));
    makeForm()->open();
    m_form->WordEdit->setText(QStringLiteral("first"));
    QTest::keyClick(m_form->GroupEdit, Qt::Key_Return);
    m_form->WordEdit->setText(QStringLiteral("second"));
    QTest::keyClick(m_form->WordEdit, Qt::Key_Enter);
    QTest::keyClick(m_form->WordEdit, Qt::Key_A);
    QCOMPARE(shown(), (QStringList{"|first", "|second"}));
    QVERIFY(m_form->isVisible());
}

void TestDataForm::enterFromAnotherWindowDoesNotAdd()
{
    writeFile(dataFile(), gridBytes({}));
    makeForm()->open();
    // The Enter that closes the "Enter a search phrase" box is released over
    // the phrase field: no second Add, no second box.
    QTest::keyRelease(m_form->WordEdit, Qt::Key_Return);
    QVERIFY(m_messages->shown.isEmpty());
    QTest::keyClick(m_form->WordEdit, Qt::Key_Return);
    QCOMPARE(m_messages->texts(), QStringList{"Enter a search phrase"});
}

void TestDataForm::deleteAndClear()
{
    writeFile(dataFile(), gridBytes(phrases({"a", "b", "c", "d", "e"})));
    makeForm()->open();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    QTest::mouseClick(m_form->DataGrid->viewport(), Qt::LeftButton, {}, cellCenter(0, 2));
    QTest::mouseClick(m_form->DataGrid->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      cellCenter(1, 3));
    m_form->WordDeleteSelectedMI->trigger();
    QCOMPARE(shown(), (QStringList{"|a", "|d", "|e"}));
    QCOMPARE(readFile(dataFile()), gridBytes(phrases({"a", "b", "c", "d", "e"})));

    m_messages->answers = {false};
    m_form->ClearAllMI->trigger();
    QCOMPARE(m_form->table()->RowCount(), 4);
    m_messages->answers = {true};
    m_form->ClearAll2MI->trigger();
    QCOMPARE(shown(), QStringList{"|"});
    QCOMPARE(m_messages->texts(),
             QStringList(2, "Clear and delete all saved searches, this cannot be undone?"));
    m_form->ClearAllMI->trigger();
    QCOMPARE(m_messages->shown.size(), 2);
}

void TestDataForm::copy()
{
    writeFile(dataFile(), gridBytes(phrases({"g|a", "h|", "b"})));
    makeForm()->open();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    m_form->CopyAllMI->trigger();
    QCOMPARE(m_clipboard->text, QStringLiteral("a\r\nb"));
    QTest::mouseClick(m_form->DataGrid->viewport(), Qt::LeftButton, {}, cellCenter(0, 2));
    m_form->CopySelectedMI->trigger();
    QCOMPARE(m_clipboard->writes, 1);
    QTest::mouseClick(m_form->DataGrid->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      cellCenter(0, 3));
    m_form->CopySelectedMI->trigger();
    QCOMPARE(m_clipboard->text, QStringLiteral("b"));
}

void TestDataForm::filterAndCounts()
{
    writeFile(dataFile(), gridBytes(phrases({"Shoes|x1", "shoes|x2", "c|x3", "d|y", "e|y1", "f|y2",
                                             "g|y3", "h|y4", "i|y5", "j|sh"})));
    makeForm()->open();
    QTest::mouseClick(m_form->SearchBtn, Qt::LeftButton);
    QTest::keyClicks(m_form->SearchEdit, QStringLiteral("X"));
    QCOMPARE(m_form->TotalSavedLabel->text(), QStringLiteral("Total saved searches: 3"));
    QCOMPARE(m_form->TotalGroupsLabel->text(), QStringLiteral("Total groups: 2"));
    const QColor green = QColor::fromRgba(myLightGreen);
    QCOMPARE(m_form->table()->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), green);
    QCOMPARE(m_form->table()->headerData(1, Qt::Horizontal, Qt::BackgroundRole).value<QColor>(),
             green);

    // Only the group column: "sh" then finds the two shoe groups, not the phrase "sh".
    m_form->SearchEdit->clear();
    QTest::keyClicks(m_form->SearchEdit, QStringLiteral("sh"));
    QCOMPARE(shown(), (QStringList{"Shoes|x1", "shoes|x2", "j|sh"}));
    m_form->DataColsCCBX->showPopup();
    QTest::mouseClick(m_form->DataColsCCBX->box(1), Qt::LeftButton);
    QCOMPARE(shown(), (QStringList{"Shoes|x1", "shoes|x2"}));
    QVERIFY(readFile(SoftIniFile).contains("DataColsCCBX=1,0,"));
    QVERIFY(!m_form->table()->index(0, 1).data(Qt::BackgroundRole).isValid());

    m_form->SearchEdit->selectAll();
    QTest::keyClick(m_form->SearchEdit, Qt::Key_Backspace);
    QCOMPARE(m_form->table()->RowCount(), 11);
    QVERIFY(!m_form->table()->index(0, 0).data(Qt::BackgroundRole).isValid());
}

void TestDataForm::searchButtonTogglesPanel()
{
    makeForm()->open();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    const int tall = m_form->DataGrid->height();
    QTest::mouseClick(m_form->SearchBtn, Qt::LeftButton);
    QVERIFY(m_form->SearchLayout->isVisible());
    QTRY_COMPARE(m_form->DataGrid->height(), tall - 50);
    QTest::keyClicks(m_form->SearchEdit, QStringLiteral("amazon"));
    QTest::mouseClick(m_form->SearchBtn, Qt::LeftButton);
    QVERIFY(!m_form->SearchLayout->isVisible());
    QTRY_COMPARE(m_form->DataGrid->height(), tall);
    QCOMPARE(m_form->table()->RowCount(), 2);
}

void TestDataForm::headerClicksSort()
{
    writeFile(dataFile(), gridBytes(phrases({"b|cherry", "|Banana", "a|apple"})));
    makeForm()->open();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    QHeaderView* header = m_form->DataGrid->horizontalHeader();
    const QPoint second(header->sectionViewportPosition(1) + 20, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, second);
    QCOMPARE(shown(), (QStringList{"a|apple", "|Banana", "b|cherry"}));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, second);
    QCOMPARE(shown(), (QStringList{"b|cherry", "|Banana", "a|apple"}));
    const QPoint first(header->sectionViewportPosition(0) + 20, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, first);
    QCOMPARE(shown(), (QStringList{"a|apple", "b|cherry", "|Banana"}));
}

void TestDataForm::saveToDataFile()
{
    writeFile(dataFile(), gridBytes(phrases({"g|red", "blue"})));
    makeForm()->open();
    m_dialogs->answers = {path(QStringLiteral("backup.2024.tvns"))};
    m_form->SaveToDataFileMI->trigger();
    QCOMPARE(m_dialogs->asked.size(), 1);
    QCOMPARE(m_dialogs->asked[0].dir, m_dir->path() + u'/');
    QCOMPARE(m_dialogs->asked[0].fileName, QStringLiteral("saved-searches.tvns"));
    QVERIFY(m_dialogs->asked[0].filter.contains(QStringLiteral("*.tvns")));
    QCOMPARE(readFile(path(QStringLiteral("backup.tvns"))), gridBytes(phrases({"g|red", "blue"})));
    QVERIFY(!QFile::exists(path(QStringLiteral("backup.2024.tvns"))));
    QCOMPARE(WorkingDir, m_dir->path() + u'/');
    QVERIFY(readFile(SoftIniFile).contains(QByteArray("WorkingDir=" + WorkingDir.toUtf8())));

    // Cancelled: nothing happens.
    QFile::remove(SoftIniFile);
    m_form->SaveToDataFileMI->trigger();
    QCOMPARE(m_dialogs->asked.size(), 2);
    QVERIFY(!QFile::exists(SoftIniFile));

    // Under a filter only the shown rows are saved.
    m_form->SearchEdit->setText(QStringLiteral("blue"));
    m_dialogs->answers = {path(QStringLiteral("only.tvns"))};
    m_form->SaveToDataFileMI->trigger();
    QCOMPARE(readFile(path(QStringLiteral("only.tvns"))), gridBytes(phrases({"blue"})));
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
    writeFile(dataFile(), gridBytes(phrases({"a"})));
    makeForm()->open();
    WorkingDir = m_dir->filePath(QStringLiteral("work/"));
    auto* action = m_form->findChild<QAction*>(item);
    QVERIFY(action);
    action->trigger();
    QCOMPARE(m_dialogs->asked.size(), 1);
    QCOMPARE(m_dialogs->asked[0].save, save);
    QCOMPARE(m_dialogs->asked[0].dir, WorkingDir);
    QVERIFY(m_dialogs->asked[0].filter.contains(filter));
    QVERIFY(m_messages->shown.isEmpty());
    QCOMPARE(shown(), QStringList{"|a"});
    QCOMPARE(WorkingDir, m_dir->filePath(QStringLiteral("work/")));
    QVERIFY(!QFile::exists(SoftIniFile));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{"searchesdata.tvnd"});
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
    writeFile(dataFile(), gridBytes(phrases({"red"})));
    writeFile(path(QStringLiteral("backup.tvns")), "old");
    makeForm()->open();
    m_dialogs->answers = {path(QStringLiteral("backup.2024.tvns"))};
    m_messages->answers = {replace};
    m_form->SaveToDataFileMI->trigger();
    QCOMPARE(m_messages->texts(),
             QStringList{"backup.tvns already exists. Do you want to replace it?"});
    QCOMPARE(readFile(path(QStringLiteral("backup.tvns"))),
             replace ? gridBytes(phrases({"red"})) : QByteArray("old"));
}

void TestDataForm::saveAndLoadRefusals()
{
    writeFile(dataFile(), gridBytes({}));
    makeForm()->open();
    m_form->SaveToDataFileMI->trigger();
    m_form->SaveToTextFileMI->trigger();
    QCOMPARE(m_messages->texts(), QStringList(2, "The data table is empty"));
    QVERIFY(m_dialogs->asked.isEmpty());

    m_messages->shown.clear();
    const QString before = WorkingDir;
    m_dialogs->answers = {QStringLiteral("/elsewhere/notes.csv"),
                          QStringLiteral("/x/list.tvns.txt")};
    m_form->LoadFromTextFileMI->trigger();
    m_form->LoadFromDataFileMI->trigger();
    QCOMPARE(m_messages->texts(),
             (QStringList{
                 "Unrecognized file. You must load a file with the following extention: txt",
                 "Unrecognized file. You must load a file with the following extention: tvns"}));

    m_messages->shown.clear();
    const QString corrupt = path(QStringLiteral("zero.tvns"));
    writeFile(corrupt, gridBytes({}).replace("2\0,\0", "0\0,\0"));
    m_dialogs->answers = {corrupt};
    m_form->LoadFromDataFileMI->trigger();
    QCOMPARE(m_messages->shown.size(), 1);
    QCOMPARE(m_messages->shown[0].kind, MessageKind::Error);
    QCOMPARE(m_messages->shown[0].text, "File contains no data or corrupt file " + corrupt + ".");
    QCOMPARE(shown(), QStringList{"|"});
    QCOMPARE(WorkingDir, before);
}

void TestDataForm::loadFromDataFileAppends()
{
    writeFile(dataFile(), gridBytes({}));
    const QString file = path(QStringLiteral("sub/list.TVNS"));
    QDir().mkpath(path(QStringLiteral("sub")));
    writeFile(file, gridBytes(phrases({"g|one", "| two "})));
    makeForm()->open();
    m_dialogs->answers = {file, file};
    m_form->LoadFromDataFileMI->trigger();
    QCOMPARE(shown(), (QStringList{"g|one", "| two "}));
    m_form->LoadFromDataFileMI->trigger();
    QCOMPARE(shown(), (QStringList{"g|one", "| two ", "g|one", "| two "}));
    QCOMPARE(WorkingDir, path(QStringLiteral("sub")) + u'/');
    QCOMPARE(readFile(dataFile()), gridBytes({}));
}

void TestDataForm::textExportAndImport()
{
    writeFile(dataFile(), gridBytes(phrases({"g| x ", "y"})));
    makeForm()->open();
    m_dialogs->answers = {path(QStringLiteral("out"))};
    m_form->SaveToTextFileMI->trigger();
    QCOMPARE(m_dialogs->asked[0].fileName, QStringLiteral("saved-searches.txt"));
    QCOMPARE(readFile(path(QStringLiteral("out.txt"))), QByteArray("x\r\ny\r\n"));

    m_messages->answers = {true};
    m_form->ClearAllMI->trigger();
    writeFile(path(QStringLiteral("in.txt")), "a, b\r\nA\r\n\"a\",\"b\",\"c\"\r\nshops|sale\r\n");
    m_dialogs->answers = {path(QStringLiteral("in.txt"))};
    m_form->LoadFromTextFileMI->trigger();
    QCOMPARE(shown(), (QStringList{"|a", "|b", "|c", "|shops|sale"}));

    // A filter that shows no row passes the empty test, writes no file and
    // still remembers the folder.
    m_form->SearchEdit->setText(QStringLiteral("nothing like it"));
    QFile::remove(SoftIniFile);
    m_dialogs->answers = {path(QStringLiteral("none.txt"))};
    m_form->SaveToTextFileMI->trigger();
    QVERIFY(!QFile::exists(path(QStringLiteral("none.txt"))));
    QVERIFY(QFile::exists(SoftIniFile));
}

void TestDataForm::loadDefaultsTwice()
{
    writeFile(dataFile(), gridBytes({}));
    makeForm()->open();
    m_form->LoadDefaultsMI->trigger();
    m_form->LoadDefaultsMI->trigger();
    QCOMPARE(m_form->table()->RowCount(), 35);
    QCOMPARE(readFile(dataFile()), gridBytes({}));
}

void TestDataForm::folderCommands()
{
    makeForm()->open();
    WorkingDir = QStringLiteral("/some/work/");
    m_form->OpenInstallMI->trigger();
    m_form->OpenWorkingMI->trigger();
    QCOMPARE(m_opener->opened, (QStringList{CurDir, QStringLiteral("/some/work/")}));
}

void TestDataForm::okHandsBack_data()
{
    QTest::addColumn<QString>("which");
    QTest::newRow("first field") << "SEARCH";
    QTest::newRow("second field") << "SITE";
}

void TestDataForm::okHandsBack()
{
    QFETCH(QString, which);
    writeFile(dataFile(), gridBytes(phrases({"a", "b"})));
    makeForm();
    QSignalSpy chosen(m_form, &TDataForm::phraseChosen);
    m_form->WordEdit->setText(QStringLiteral("  red shoes "));
    whichButton = which;
    m_form->open();
    m_form->table()->deleteRows(1, 1);
    QTest::mouseClick(m_form->OkBtn, Qt::LeftButton);
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen[0][0].toString(), which);
    QCOMPARE(chosen[0][1].toString(), QStringLiteral("red shoes"));
    QVERIFY(!m_form->isVisible());
    QCOMPARE(readFile(dataFile()), gridBytes(phrases({"b"})));
}

void TestDataForm::okWithBlankPhrase()
{
    writeFile(dataFile(), gridBytes(phrases({"a", "b"})));
    makeForm();
    QSignalSpy chosen(m_form, &TDataForm::phraseChosen);
    m_form->WordEdit->setText(QStringLiteral("   "));
    m_form->open();
    m_form->table()->deleteRows(1, 1);
    QTest::mouseClick(m_form->OkBtn, Qt::LeftButton);
    QCOMPARE(m_messages->texts(),
             QStringList{"Enter a search phrase, or double-click one in the list"});
    QVERIFY(m_form->isVisible());
    QCOMPARE(chosen.size(), 0);
    QCOMPARE(readFile(dataFile()), gridBytes(phrases({"a", "b"})));
}

void TestDataForm::cancelWritesNothing()
{
    writeFile(dataFile(), gridBytes(phrases({"a", "b"})));
    makeForm();
    QSignalSpy chosen(m_form, &TDataForm::phraseChosen);
    m_form->WordEdit->setText(QStringLiteral("typed"));
    m_form->open();
    m_form->table()->deleteRows(1, 1);
    QTest::mouseClick(m_form->CloseBtn, Qt::LeftButton);
    QVERIFY(!m_form->isVisible());
    QCOMPARE(chosen.size(), 0);
    QCOMPARE(readFile(dataFile()), gridBytes(phrases({"a", "b"})));
    QCOMPARE(m_form->table()->RowCount(), 2);
}

void TestDataForm::clickFillsFields()
{
    writeFile(dataFile(), gridBytes(phrases({"shops|sale", "boots"})));
    makeForm()->open();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    QTest::mouseClick(m_form->DataGrid->viewport(), Qt::LeftButton, {}, cellCenter(1, 1));
    QCOMPARE(m_form->GroupEdit->text(), QStringLiteral("shops"));
    QCOMPARE(m_form->WordEdit->text(), QStringLiteral("sale"));
    QTest::mouseClick(m_form->DataGrid->viewport(), Qt::LeftButton, {}, cellCenter(0, 2));
    QCOMPARE(m_form->GroupEdit->text(), QStringLiteral("shops"));
    QCOMPARE(m_form->WordEdit->text(), QStringLiteral("boots"));
}

void TestDataForm::doubleClickHandsBack()
{
    writeFile(dataFile(), gridBytes(phrases({"shops|sale", "boots"})));
    makeForm();
    QSignalSpy chosen(m_form, &TDataForm::phraseChosen);
    whichButton = QStringLiteral("SITE");
    m_form->open();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    QHeaderView* header = m_form->DataGrid->horizontalHeader();
    QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, QPoint(30, header->height() / 2));
    QVERIFY(m_form->isVisible());
    QCOMPARE(chosen.size(), 0);
    QTest::mouseDClick(m_form->DataGrid->viewport(), Qt::LeftButton, {}, cellCenter(0, 2));
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen[0][0].toString(), QStringLiteral("SITE"));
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
    m_main->setGeometry(0, -200, 500, 500);
    makeForm()->open();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    QTest::mouseClick(m_form->FileBtn, button);
    QVERIFY(m_form->FilePopup->isVisible());
    QCOMPARE(m_form->FilePopup->pos(),
             m_form->FileBtn->mapToGlobal(QPoint(0, m_form->FileBtn->height())));
    QStringList items;
    for (QAction* action : m_form->FilePopup->actions()) {
        items << action->objectName();
        QVERIFY(action->isSeparator() || !action->icon().isNull());
    }
    QCOMPARE(items, (QStringList{"SaveToDataFileMI", "LoadFromDataFileMI", "", "SaveToTextFileMI",
                                 "LoadFromTextFileMI", "", "LoadDefaultsMI", "", "OpenWorkingMI",
                                 "OpenInstallMI", "", "ClearAll2MI"}));
    m_form->FilePopup->hide();
}

void TestDataForm::centredAtEveryShow()
{
    makeForm()->open();
    const auto centred = [this] {
        const QRect main = m_main->geometry();
        return QPoint(main.x() + main.width() / 2 - m_form->width() / 2,
                      main.y() + main.height() / 2 - m_form->height() / 2);
    };
    QCOMPARE(m_form->geometry().topLeft(), centred());
    m_form->move(5, 5);
    m_form->reject();
    m_main->setGeometry(300, 200, 801, 655);
    m_form->open();
    QCOMPARE(m_form->geometry().topLeft(), centred());
}

void TestDataForm::blockedDataFileAtAdd()
{
    writeFile(dataFile(), gridBytes({}));
    makeForm()->open();
    QVERIFY(QFile::remove(dataFile()));
    QVERIFY(QDir().mkdir(dataFile()));
    m_form->WordEdit->setText(QStringLiteral("kept"));
    QTest::mouseClick(m_form->AddWordBtn, Qt::LeftButton);
    QCOMPARE(m_messages->shown.size(), 1);
    QCOMPARE(m_messages->shown[0].kind, MessageKind::Error);
    const QString text = m_messages->shown[0].text;
    QVERIFY2(text.startsWith("Cannot create file \"" + dataFile() + "\". ") && text.endsWith(u'.'),
             qPrintable(text));
    QCOMPARE(shown(), QStringList{"|kept"});
    QVERIFY(m_form->isVisible());
}

void TestDataForm::blockedDataFileAtOk()
{
    writeFile(dataFile(), gridBytes(phrases({"a"})));
    makeForm();
    QSignalSpy chosen(m_form, &TDataForm::phraseChosen);
    m_form->WordEdit->setText(QStringLiteral("a"));
    m_form->open();
    QVERIFY(QFile::remove(dataFile()));
    QVERIFY(QDir().mkdir(dataFile()));
    QTest::mouseClick(m_form->OkBtn, Qt::LeftButton);
    QCOMPARE(m_messages->shown.size(), 1);
    QVERIFY(m_messages->shown[0].text.startsWith("Cannot create file \"" + dataFile()));
    QVERIFY(m_form->isVisible());
    QCOMPARE(chosen.size(), 0);
}

void TestDataForm::refusedDataFileAtStart()
{
    const QByteArray corrupt = gridBytes(phrases({"precious"}))
                                   .replace("2\0,\0"
                                            "2",
                                            "0\0,\0"
                                            "2");
    writeFile(dataFile(), corrupt);
    makeForm();
    QVERIFY(m_messages->shown.isEmpty());
    const QString aside = QFileInfo(dataFile()).dir().filePath("searchesdata (unreadable).tvnd");
    const QString problem = m_form->startupProblem();
    QVERIFY2(problem.startsWith("File contains no data or corrupt file " + dataFile()),
             qPrintable(problem));
    QVERIFY2(problem.contains(aside) && problem.endsWith(u'.'), qPrintable(problem));
    QCOMPARE(shown(), QStringList{"|"});
    QCOMPARE(readFile(aside), corrupt);

    m_form->open();
    m_form->WordEdit->setText(QStringLiteral("new"));
    QTest::mouseClick(m_form->AddWordBtn, Qt::LeftButton);
    QCOMPARE(readFile(dataFile()), gridBytes(phrases({"new"})));
    QCOMPARE(readFile(aside), corrupt);
}

QTEST_MAIN(TestDataForm)
#include "tst_dataform.moc"
