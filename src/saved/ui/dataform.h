#pragma once

#include "common/phrasefield.h"
#include "saved/savedsearch.h"
#include "widgets/constrainedform.h"
#include "widgets/enterkey.h"

#include <QList>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTimer;
class QWidget;
class SavedList;
class SpellChecker;
class TCheckGroupPicker;
class TGridView;
class TSavedGrid;
class TSpellEdit;

// The saved searches: a table of phrases with optional groups, kept in the
// automatic data file, from which the user picks a phrase for one of the main
// window's fields. Created once at start, after the application values are
// set, with the main window as parent; shown with openFor() and centred on the
// main window at every showing. The list is read off the window's thread, so
// that a big one does not hold up the start; the window shows every row once it is
// in, and an Add or Ok meanwhile waits for it.
class TDataForm : public TConstrainedForm
{
    Q_OBJECT

public:
    // When the data file is read: at once, or once readList() is called or
    // the window is first shown. Start-up reads it once the main window has
    // been painted, so that the reading threads do not compete with it.
    enum class ListRead
    {
        AtOnce,
        WhenAsked
    };

    explicit TDataForm(QWidget* parent = nullptr, ListRead read = ListRead::AtOnce);
    ~TDataForm() override;

    // Starts reading the data file into the table, unless that has begun.
    void readList();

    // The error box text for a data file that could not be read or written at
    // start, complete with its final "."; empty when there was no problem.
    // The main window shows it once it is up; one found later, when the list
    // has been read, comes by startupProblemFound().
    QString startupProblem() const { return m_startupProblem; }

    // True while a list is read off the window's thread, or waits to be: the saved
    // searches at start, or a file being imported or loaded.
    bool busy() const;

    TSavedGrid* table() const { return m_table; }

    // Why the data file lacks the newest change of the list, which a write
    // could not store (the error's message); empty when it holds the list or
    // a write of it is under way.
    QString unsavedChanges() const;

    // Waits for the data file to hold the newest change of the list, writing
    // it if need be; before quitting. A write that fails shows no box here:
    // unsavedChanges() tells why, for the question whether to quit anyway.
    void finishSaving();

    // Shows the window for a phrase for field, with phrase in the phrase field.
    void openFor(PhraseField field, const QString& phrase);

    // Spell checks the group and phrase fields; nullptr turns it off.
    void setSpellChecker(const std::shared_ptr<SpellChecker>& checker);

    // Says in the status bar how many addresses "Copy addresses of selected
    // phrases" put on the clipboard; nothing for 0 (a warning stopped it).
    void addressesCopied(qint64 count);

    void SetDataGrid();
    void LoadDefaults();
    void ClearFilters();

Q_SIGNALS:
    // Ok hands the phrase back for the field the window was opened for.
    void phraseChosen(PhraseField field, const QString& phrase);
    // The selected shown phrases, to be searched, or their addresses copied,
    // with the rest of the main window's search.
    void searchPhrasesRequested(const QStringList& phrases);
    void copyPhraseAddressesRequested(const QStringList& phrases);
    // The data file is being written off the window's thread, and the write
    // has ended (written or not; a failure is shown as an error).
    void saveStarted();
    void saveFinished();
    // The list, read after the window was made, could not be read: the text
    // of the error box, which startupProblem() now ends with.
    void startupProblemFound(const QString& problem);

public Q_SLOTS:
    void AddWordBtnClick();
    void OkBtnClick();
    void CloseBtnClick();
    void DataGridCellClick(int ACol, int ARow);
    void DataGridDblClick(QPoint viewportPos);
    // A data row chosen by a double-click or Enter: its phrase is handed back.
    void DataGridRowChosen(int ARow);
    void FileBtnMouseUp();
    void SearchBtnClick();
    void WordDeleteSelectedMIClick();
    void ClearAllMIClick();
    void CopySelectedMIClick();
    void CopyAllMIClick();
    void SearchSelectedMIClick();
    void CopySelectedAddressesMIClick();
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
    void keyPressEvent(QKeyEvent* event) override;

private:
    QStringList selectedPhrases() const;
    void FormCreate();
    void FormShow();
    void buildControls();
    void buildMenus();
    void readColumnTicks();
    void updateCounts();
    // Shows the work under way in the status bar, after a moment so
    // that quick work does not flicker; cancellable work gets a Cancel button.
    void startWork(const QString& what, bool cancellable);
    void endWork();
    void showProgress();
    void cancelWork();
    // The list read at start is in the table; Adds made meanwhile follow.
    void listArrived();
    // Adds the phrase under group unless a row holds it already.
    void addPhrase(const QString& group, const QString& phrase);
    void applyColumnWidths();
    // Asks for a file name to save under; empty when the user cancels or
    // declines to replace a file the forced extension names.
    QString askSaveName(const QString& fileName, const QString& filter, const QString& ext);
    void setWorkingDirFrom(const QString& fileName);
    // Shows doing and the file's name in the status bar while a command
    // reads or writes it ("Saving list.tvns...").
    void startCommand(const QString& doing, const QString& fname, bool cancellable);
    void phrasesCopied(qint64 count);
    // Before a save: warns and answers true when there is nothing to save.
    bool warnIfTableEmpty() const;
    // Runs a command; a FileError it raises ends it and is shown here, the
    // window's one place for reporting them. Returns false after an error.
    template <typename Command> bool reportFileErrors(Command&& command);

    QWidget* Layout1; // the band with the group and phrase fields and Add
    QLabel* Label1;   // "Group name (optional):"
    TSpellEdit* GroupEdit;
    QLabel* Label2; // "Search phrase:"
    TSpellEdit* WordEdit;
    QPushButton* AddWordBtn;
    QWidget* Layout2; // around the grid
    TGridView* DataGrid;
    QWidget* SearchLayout; // the filter panel, shown by Search
    QLabel* Label30;       // "Columns:"
    TCheckGroupPicker* DataColsCCBX;
    QLabel* Label3; // "Search in results:"
    QLineEdit* SearchEdit;
    QWidget* Layout3; // the band with File, Search, Ok and Cancel
    QPushButton* FileBtn;
    QPushButton* SearchBtn;
    QPushButton* OkBtn;
    QPushButton* CloseBtn; // "Cancel"
    QStatusBar* StatusBar1;
    QLabel* TotalGroupsLabel;
    QLabel* TotalSavedLabel;
    QWidget* CountsPanel;
    QWidget* WorkPanel; // over the counts while a list is read or written
    QLabel* WorkLabel;
    QProgressBar* WorkProgress;
    QPushButton* WorkCancelBtn;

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
    QAction* ClearAll2MI; // the File menu's "Clear all"
    QAction* SearchSelectedMI;
    QAction* CopySelectedAddressesMI;
    QAction* SearchSelected2MI; // the same two in the File menu
    QAction* CopySelectedAddresses2MI;

    // The main-window field the window was opened for: set by openFor(), read
    // by Ok. Until the window is opened for a field, Ok hands to the second.
    PhraseField whichButton = PhraseField::Site;
    TSavedGrid* m_table;
    std::unique_ptr<SavedList> m_list; // goes before the table, finishing its saves
    QTimer* m_workShowing;             // shows the work panel once work has taken a moment
    QTimer* m_workFollowing;           // brings its progress bar up to date meanwhile
    bool m_workPanelPlaced = false;    // WorkPanel is in the status bar
    QList<SavedSearch> m_waitingAdds;  // Adds made before the list read at start was in
    bool m_okWaiting = false;          // Ok was pressed before it was
    EnterRelease m_enter;
    QString m_startupProblem;
};
