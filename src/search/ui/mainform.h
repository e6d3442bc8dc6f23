#pragma once

#include "common/phrasefield.h"
#include "search/searchrecord.h"
#include "search/searchrequest.h"
#include "widgets/enterkey.h"

#include <QWidget>

#include <memory>

struct ReadAddress;
class QCheckBox;
class QMenu;
class SearchRunner;
class TFiltersForm;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class SpellChecker;
class TCheckGroup;
class TRectangle;
class TSpellEdit;

// The main window: two phrase fields, the post types, the period and the
// Search button, under a toolbar with Close, About, Help, the maker's site,
// the search history and the options. It runs searches through its runner;
// what it needs of other windows it asks for through its signals.
class TMainForm : public QWidget
{
    Q_OBJECT

public:
    explicit TMainForm(QWidget* parent = nullptr);

    // Runs once when the window is first shown: ticks "Top". The version
    // check is due once the window has been painted.
    void FormShow();

    // What a search would use, read from the window.
    SearchRequest searchRequest() const;

    // Puts a phrase chosen elsewhere into one of the two phrase fields.
    void setPhrase(PhraseField field, const QString& phrase);

    // Sets every input as the recorded search had them, the period as the
    // dates it resolved to: "Custom time frame:" with them, or "Anytime".
    void fillFrom(const SearchRecord& record);

    // The runner that opens and records the searches; the window starts with
    // one of its own (the default browser, no history).
    SearchRunner* searchRunner() const { return m_runner; }
    void setSearchRunner(SearchRunner* runner);

    // The targeting filters and the split of the period, set in the Filters
    // window; they hold until changed or cleared, for this run of the program.
    void setFilters(const SearchFilters& filters, PeriodSplit split);

    // Spell checks the search phrase field; nullptr turns it off.
    void setSpellChecker(std::shared_ptr<SpellChecker> checker);

    // Kept under the window's own names; nothing calls them: the
    // saved-searches window calls ::OpenWorkingDir and ::SaveWorkingDir itself.
    static void OpenWorkingDir();
    static void SaveWorkingDir();

Q_SIGNALS:
    // A green-check button asks for a saved phrase for its field; phrase is
    // the field's text, trimmed.
    void savedSearchesRequested(PhraseField field, const QString& phrase);
    void aboutRequested();
    void historyRequested();
    void optionsRequested();
    // The window has been painted and the loop has come round again: the
    // version check may start without holding up the window.
    void versionCheckDue();

public Q_SLOTS:
    void SearchBtnClick();
    void WordsBtn1Click();
    void TMSFMXButton1Click();
    void SelectAllCBChange();
    void AnytimeRBChange();
    void RBChange(QRadioButton* sender);
    void CustomRBChange();
    void HelpBtnClick();
    void FacebookAuthBtnClick();
    void CloseBtnClick();
    void AboutBtnClick();
    void HistoryBtnClick();
    void OptionsBtnClick();
    // Puts the search's addresses on the clipboard instead of opening them.
    void CopyAddressesClick();
    void FiltersClick();
    // Reads the clipboard's Facebook search address into the window.
    void PasteAddressClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void buildToolbar();
    void buildWorkArea(QWidget* area);
    void buildPeriodPanel();
    // Fills the window from a pasted text that is a Facebook search address;
    // false when it is none, and the text is left to paste as it is.
    bool takeAddress(const QString& text);
    // A read address: fills the window from it, or names the pieces it
    // cannot map and changes nothing.
    void takeAddress(const ReadAddress& read);
    void fillFromAddress(const ReadAddress& read);

    QFrame* Rectangle1; // the toolbar's grey background
    QToolButton* CloseBtn;
    QToolButton* AboutBtn;
    QToolButton* HelpBtn;
    QToolButton* FacebookAuthBtn; // the maker's logo, opening the maker's site
    QToolButton* HistoryBtn;
    QToolButton* OptionsBtn;
    QLabel* Label4; // "Search phrase:"
    TSpellEdit* Search1Edit;
    QToolButton* WordsBtn1; // saved searches for the first field
    QLabel* Label3;         // "Website or another search phrase: (optional)"
    QLineEdit* Search2Edit;
    QToolButton* TMSFMXButton1; // saved searches for the second field
    QLabel* Label1;             // "Post type:"
    QCheckBox* SelectAllCB;
    TCheckGroup* SearchTypeGP;
    QLabel* Label2;         // "Period:"
    TRectangle* Rectangle2; // the rounded panel around the period
    QRadioButton* AnytimeRB;
    QRadioButton* ThisMonthRB;
    QRadioButton* ThisYearRB;
    QRadioButton* LastMonthRB;
    QRadioButton* LastYearRB;
    QRadioButton* CustomRB;
    QDateEdit* StartDateEdit;
    QLabel* Label10; // "to", between the dates
    QDateEdit* EndDateEdit;
    QPushButton* SearchBtn;
    QMenu* SearchBtnPopup; // "Search", "Copy addresses", "Paste a Facebook search
                           // address" and "Filters..."
    QLabel* FilterBadge;   // on the Search button while a filter or split is on
    TFiltersForm* m_filtersForm = nullptr;
    SearchFilters m_filters;
    PeriodSplit m_split = PeriodSplit::None;
    SearchRunner* m_runner = nullptr;

    EnterRelease m_enter;
    bool m_shown = false;
    bool m_versionCheckDue = false;
};
