#pragma once

#include "search/searchhistory.h"

#include <QList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStatusBar;
class QTableView;
class HistoryModel;

// The search history window: the runs, newest first, a filter over their
// texts, and the commands on the selected runs. It reads and changes the
// history file; what the other windows should do it says through signals.
class THistoryForm : public QWidget
{
    Q_OBJECT

public:
    explicit THistoryForm(QWidget* parent = nullptr);

    // The file the window shows; read again now.
    void setHistoryFile(const QString& path);
    // The folder of the user's own address forms, which Copy addresses and
    // Export compose the runs with; empty: the built-in forms alone.
    void setRulesFolder(const QString& folder) { m_rulesFolder = folder; }

    // Reads the file again, keeping the filter.
    void refresh();

    // The runs selected, newest first; all shown runs when none is selected
    // only where a command says so.
    QList<SearchRecord> selectedRuns() const;

Q_SIGNALS:
    void searchAgainRequested(const QList<SearchRecord>& runs);
    void fillRequested(const SearchRecord& run);

public Q_SLOTS:
    void SearchAgainClick();
    void FillClick();
    void CopyAddressesClick();
    void ExportClick(int format);
    void DeleteClick();
    void ClearHistoryClick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<HistoryEntry> selectedEntries() const;
    // The runs Copy addresses and Export write out: the selected ones, or
    // every shown run when none is selected.
    QList<SearchRecord> runsToWrite() const;
    void updateCounts();
    void showUnreadable();
    void restoreSize();
    void saveSize();

    QLineEdit* FilterEdit;
    QTableView* HistoryView;
    QPushButton* SearchAgainBtn;
    QPushButton* FillBtn;
    QPushButton* CopyBtn;
    QPushButton* ExportBtn;
    QPushButton* DeleteBtn;
    QPushButton* ClearBtn;
    QMenu* HistoryPopup;
    QMenu* ExportPopup;
    QStatusBar* StatusBar;
    QLabel* CountLabel;
    HistoryModel* m_model;
    QString m_path;
    QString m_rulesFolder;
    int m_unreadable = 0;
    bool m_sizeRestored = false;
};
