#pragma once

#include "common/constrainedform.h"
#include "common/enterkey.h"

#include <memory>

class DataFile;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStatusBar;
class QWidget;
class TCheckGroupPicker;
class TGridView;
class TSavedGrid;

// Which main-window field opened the saved searches: "SEARCH" or "SITE".
extern QString whichButton;

// The saved searches: a table of phrases with optional groups, kept in the
// automatic data file, from which the user picks a phrase for the main
// window. Created once at start, after the application values are set, with
// the main window as parent; shown with open() and centred on the main window
// at every showing.
class TDataForm : public TConstrainedForm
{
    Q_OBJECT

public:
    explicit TDataForm(QWidget* parent = nullptr);
    ~TDataForm() override;

    // The error box text for a data file that could not be read or written at
    // start, complete with its final "."; empty when there was no problem.
    // The main window shows it once it is up.
    QString startupProblem() const { return m_startupProblem; }

    TSavedGrid* table() const { return m_table; }

    QWidget* Layout1;
    QLabel* Label1;
    QLineEdit* GroupEdit;
    QLabel* Label2;
    QLineEdit* WordEdit;
    QPushButton* AddWordBtn;
    QWidget* Layout2;
    TGridView* DataGrid;
    QWidget* SearchLayout;
    QLabel* Label30;
    TCheckGroupPicker* DataColsCCBX;
    QLabel* Label3;
    QLineEdit* SearchEdit;
    QWidget* Layout3;
    QPushButton* FileBtn;
    QPushButton* SearchBtn;
    QPushButton* OkBtn;
    QPushButton* CloseBtn;
    QStatusBar* StatusBar1;
    QLabel* TotalGroupsLabel;
    QLabel* TotalSavedLabel;

    QMenu* DataGridPopup;
    QAction* CopySelectedMI;
    QAction* CopyAllMI;
    QAction* WordDeleteSelectedMI;
    QAction* ClearAllMI;

    QMenu* FilePopup;
    QAction* SaveToDataFileMI;
    QAction* LoadFromDataFileMI;
    QAction* SaveToTextFileMI;
    QAction* LoadFromTextFileMI;
    QAction* LoadDefaultsMI;
    QAction* OpenWorkingMI;
    QAction* OpenInstallMI;
    QAction* ClearAll2MI;

    void SetDataGrid();
    void LoadDefaults();
    void ClearFilters();

Q_SIGNALS:
    // Ok hands the phrase back to the main-window field named by which.
    void phraseChosen(const QString& which, const QString& phrase);

public Q_SLOTS:
    void AddWordBtnClick();
    void OkBtnClick();
    void CloseBtnClick();
    void DataGridCellClick(int ACol, int ARow);
    void DataGridDblClick(QPoint viewportPos);
    void FileBtnMouseUp();
    void SearchBtnClick();
    void WordDeleteSelectedMIClick();
    void ClearAllMIClick();
    void CopySelectedMIClick();
    void CopyAllMIClick();
    void SearchEditChangeTracking();
    void DataColsCCBXCheckGroupSelected(int Index);
    void SaveToDataFileMIClick();
    void LoadFromDataFileMIClick();
    void SaveToTextFileMIClick();
    void LoadFromTextFileMIClick();
    void LoadDefaultsMIClick();
    void OpenWorkingMIClick();
    void OpenInstallMIClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void buildControls();
    void buildMenus();
    void readColumnTicks();
    void updateCounts();
    void applyColumnWidths();
    // Asks for a file name to save under; empty when the user cancels or
    // declines to replace a file the forced extension names.
    QString askSaveName(const QString& fileName, const QString& filter, const QString& ext);
    void setWorkingDirFrom(const QString& fileName);
    // Before a save: warns and answers true when there is nothing to save.
    bool warnIfTableEmpty() const;
    // Runs a command; a FileError it raises ends it and is shown here, the
    // window's one place for reporting them. Returns false after an error.
    template <typename Command> bool reportFileErrors(Command&& command);

    TSavedGrid* m_table;
    std::unique_ptr<DataFile> m_dataFile;
    EnterRelease m_enter;
    QString m_startupProblem;
};

extern TDataForm* DataForm;
