#pragma once

#include "common/enterkey.h"
#include "search/searchrequest.h"

#include <QWidget>

class QCheckBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class TCheckGroup;
class TRectangle;

// The main window: two phrase fields, the post types, the period and the
// Search button, under a toolbar with Close, About, Help and the maker's site.
class TMainForm : public QWidget
{
    Q_OBJECT

public:
    // Sets the application-wide values first: programDir is the program's own
    // folder, dataDir the per-user folder used when programDir is read-only.
    TMainForm(const QString& programDir, const QString& dataDir, QWidget* parent = nullptr);

    // Runs once when the window is first shown: ticks "Top". The version
    // check follows once the window has been painted.
    void FormShow();

    // What a search would use, read from the window.
    SearchRequest searchRequest() const;

    static void OpenWorkingDir();
    static void SaveWorkingDir();

    QFrame* Rectangle1;
    QToolButton* CloseBtn;
    QToolButton* AboutBtn;
    QToolButton* HelpBtn;
    QToolButton* FacebookAuthBtn;
    QLabel* Label4;
    QLineEdit* Search1Edit;
    QToolButton* WordsBtn1;
    QLabel* Label3;
    QLineEdit* Search2Edit;
    QToolButton* TMSFMXButton1;
    QLabel* Label1;
    QCheckBox* SelectAllCB;
    TCheckGroup* SearchTypeGP;
    QLabel* Label2;
    TRectangle* Rectangle2;
    QRadioButton* AnytimeRB;
    QRadioButton* ThisMonthRB;
    QRadioButton* ThisYearRB;
    QRadioButton* LastMonthRB;
    QRadioButton* LastYearRB;
    QRadioButton* CustomRB;
    QDateEdit* StartDateEdit;
    QLabel* Label10;
    QDateEdit* EndDateEdit;
    QPushButton* SearchBtn;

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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void buildToolbar();
    void buildWorkArea(QWidget* area);
    void buildPeriodPanel();
    void openSavedSearches(QLineEdit* field, const QString& which);

    EnterRelease m_enter;
    bool m_shown = false;
    bool m_versionCheckDue = false;
};

extern TMainForm* MainForm;
