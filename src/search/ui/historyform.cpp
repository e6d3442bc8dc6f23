/*
 * Shows the recorded searches in a table with a filter and acts on the rows selected there.
 * refresh() reads the history file into the model; deleting and clearing change the file first and
 * then call it, so the table follows the file and is not edited itself. Searching again and
 * filling the main window only emit signals carrying the records, while copying and exporting are
 * done here with address rules loaded at the click. updateCounts() sets the count label and the
 * buttons, and has to run after a change of the entries, the filter or the selection.
 */
#include "search/ui/historyform.h"

#include "common/atomicfile.h"
#include "common/clipboard.h"
#include "common/fileerror.h"
#include "common/inifile.h"
#include "common/messages.h"
#include "common/text.h"
#include "search/historyexport.h"
#include "search/historymodel.h"
#include "settings/appglobals.h"
#include "widgets/donenote.h"
#include "widgets/filedialogs.h"
#include "widgets/windowplace.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kSizeSection = QStringLiteral("HistoryWindow");
constexpr QSize kMinimumSize(640, 400);
// Room for every column's usual text at the first opening.
constexpr QSize kFirstSize(820, 440);

// One export format as the menu and the save dialog offer it. The constructor makes an action from
// each entry, and ExportClick() finds the entry again by its format, so a format listed twice
// would always get the first entry's filter.
struct ExportChoice
{
    ExportFormat format;
    const char* objectName;
    QString caption;
    QString filter;
};

const QList<ExportChoice>& exportChoices()
{
    // Built at the first call and returned by reference, so the iterators that ExportClick() takes
    // in separate calls belong to one list.
    static const QList<ExportChoice> choices{
        {ExportFormat::Csv, "ExportCsvMI", QStringLiteral("CSV for spreadsheets..."),
         QStringLiteral("CSV files (*.csv)")},
        {ExportFormat::Html, "ExportHtmlMI", QStringLiteral("Web page..."),
         QStringLiteral("Web pages (*.html)")},
        {ExportFormat::Markdown, "ExportMarkdownMI", QStringLiteral("Markdown..."),
         QStringLiteral("Markdown files (*.md)")},
        {ExportFormat::Addresses, "ExportAddressesMI", QStringLiteral("Addresses only..."),
         QStringLiteral("Text files (*.txt)")},
    };
    return choices;
}

} // namespace

// The window flag keeps this a separate window even with a parent, which still deletes it.
THistoryForm::THistoryForm(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("HistoryForm"));
    setWindowTitle(QStringLiteral("Search history"));
    setMinimumSize(kMinimumSize);
    resize(kFirstSize);

    FilterEdit = new QLineEdit(this);
    FilterEdit->setObjectName(QStringLiteral("FilterEdit"));
    FilterEdit->setPlaceholderText(QStringLiteral("Filter"));
    FilterEdit->setClearButtonEnabled(true);
    FilterEdit->setAccessibleName(FilterEdit->placeholderText());

    m_model = new HistoryModel(this);
    HistoryView = new QTableView(this);
    HistoryView->setObjectName(QStringLiteral("HistoryView"));
    HistoryView->setAccessibleName(windowTitle());
    // setModel() gives the view a new selection model, so it has to come before the connection to
    // selectionModel() below. Setting another model later would leave updateCounts() deaf to the
    // selection.
    HistoryView->setModel(m_model);
    HistoryView->setSelectionBehavior(QAbstractItemView::SelectRows);
    HistoryView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    HistoryView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    HistoryView->setWordWrap(false);
    HistoryView->verticalHeader()->hide();
    // A font 15 pixels high gives rows of 21.
    HistoryView->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    HistoryView->horizontalHeader()->setStretchLastSection(true);
    HistoryView->setColumnWidth(HistoryModel::Time, 140);
    HistoryView->setColumnWidth(HistoryModel::Phrase, 160);
    HistoryView->setColumnWidth(HistoryModel::SecondPhrase, 110);
    HistoryView->setColumnWidth(HistoryModel::PostTypes, 140);
    HistoryView->setContextMenuPolicy(Qt::CustomContextMenu);
    // Lets eventFilter() see the table's keys first, before the table can use them in its own way.
    HistoryView->installEventFilter(this);

    const auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    SearchAgainBtn = button("SearchAgainBtn", QStringLiteral("Search again"));
    FillBtn = button("FillBtn", QStringLiteral("Fill the main window"));
    CopyBtn = button("CopyBtn", QStringLiteral("Copy addresses"));
    ExportBtn = button("ExportBtn", QStringLiteral("Export"));
    DeleteBtn = button("DeleteBtn", QStringLiteral("Delete"));
    ClearBtn = button("ClearBtn", QStringLiteral("Clear history"));

    ExportPopup = new QMenu(this);
    ExportPopup->setObjectName(QStringLiteral("ExportPopup"));
    for (const ExportChoice& choice : exportChoices()) {
        QAction* action = ExportPopup->addAction(choice.caption);
        action->setObjectName(QLatin1String(choice.objectName));
        // The lambda keeps its own copy of this number, since choice is gone when the action is
        // triggered.
        const int format = int(choice.format);
        connect(action, &QAction::triggered, this, [this, format] { ExportClick(format); });
    }
    ExportBtn->setMenu(ExportPopup);

    HistoryPopup = new QMenu(this);
    HistoryPopup->setObjectName(QStringLiteral("HistoryPopup"));
    // Adds an entry to the context menu. The keys given here are for display, so a changed key
    // must be changed in eventFilter() too.
    const auto item = [this](const char* name, const QString& text, const QKeySequence& keys,
                             void (THistoryForm::*slot)()) {
        QAction* action = HistoryPopup->addAction(text);
        action->setObjectName(QLatin1String(name));
        action->setShortcut(keys);
        // Shown in the menu; the keys themselves are handled on the table.
        action->setShortcutContext(Qt::WidgetShortcut);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    item("SearchAgainMI", QStringLiteral("Search again"), QKeySequence(Qt::Key_Return),
         &THistoryForm::SearchAgainClick);
    item("FillMI", QStringLiteral("Fill the main window"), {}, &THistoryForm::FillClick);
    item("CopyAddressesMI", QStringLiteral("Copy addresses"), QKeySequence::Copy,
         &THistoryForm::CopyAddressesClick);
    QMenu* exportMenu = HistoryPopup->addMenu(QStringLiteral("Export"));
    // These are the same action objects as in the button's menu, so their one connection to
    // ExportClick() serves both places.
    exportMenu->addActions(ExportPopup->actions());
    HistoryPopup->addSeparator();
    item("DeleteMI", QStringLiteral("Delete"), QKeySequence::Delete, &THistoryForm::DeleteClick);
    item("ClearHistoryMI", QStringLiteral("Clear history"), {}, &THistoryForm::ClearHistoryClick);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(true);
    CountLabel = new QLabel(StatusBar);
    CountLabel->setObjectName(QStringLiteral("CountLabel"));
    StatusBar->addPermanentWidget(CountLabel);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {SearchAgainBtn, FillBtn, CopyBtn, ExportBtn})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(DeleteBtn);
    buttons->addWidget(ClearBtn);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 0);
    layout->addWidget(FilterEdit);
    layout->addWidget(HistoryView, 1);
    layout->addLayout(buttons);
    layout->addWidget(StatusBar);

    connect(FilterEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_model->setFilter(text);
        updateCounts();
    });
    // The lines that could not be read are told again once a note has gone.
    connect(StatusBar, &QStatusBar::messageChanged, this, [this](const QString& text) {
        // showUnreadable() sets a text that is not empty, or none at all, so the signal it causes
        // stops at this test and does not loop.
        if (text.isEmpty())
            showUnreadable();
    });
    connect(HistoryView, &QTableView::doubleClicked, this, &THistoryForm::SearchAgainClick);
    connect(HistoryView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { HistoryPopup->popup(HistoryView->mapToGlobal(at)); });
    connect(HistoryView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &THistoryForm::updateCounts);
    connect(SearchAgainBtn, &QPushButton::clicked, this, &THistoryForm::SearchAgainClick);
    connect(FillBtn, &QPushButton::clicked, this, &THistoryForm::FillClick);
    connect(CopyBtn, &QPushButton::clicked, this, &THistoryForm::CopyAddressesClick);
    connect(DeleteBtn, &QPushButton::clicked, this, &THistoryForm::DeleteClick);
    connect(ClearBtn, &QPushButton::clicked, this, &THistoryForm::ClearHistoryClick);
    // A window of its own, not a dialog: it closes by the keys a dialog has.
    for (const QKeySequence& keys :
         {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)})
        connect(new QShortcut(keys, this), &QShortcut::activated, this, &QWidget::close);
    // Gives the label and the buttons their state for the empty model, as no history has been read
    // yet.
    updateCounts();
}

void THistoryForm::setHistoryFile(const QString& path)
{
    m_path = path;
    refresh();
}

void THistoryForm::refresh()
{
    // Without a path, or when reading throws, the entries stay empty and the table is emptied
    // below instead of keeping the old rows.
    HistoryContent content;
    if (!m_path.isEmpty()) {
        try {
            content = SearchHistory(m_path).read();
        } catch (const FileError& error) {
            StatusBar->showMessage(error.message());
        }
    }
    m_unreadable = content.unreadable;
    m_model->setEntries(std::move(content.entries));
    showUnreadable();
    updateCounts();
}

void THistoryForm::showUnreadable()
{
    // Shown without a timeout, so it stays until another message replaces it or clearMessage()
    // removes it; in the second case messageChanged brings it back.
    if (m_unreadable > 0)
        StatusBar->showMessage(
            countText(m_unreadable, QStringLiteral("entry"), QStringLiteral("entries")) +
            QStringLiteral(" could not be read"));
}

QList<HistoryEntry> THistoryForm::selectedEntries() const
{
    QList<int> rows;
    for (const QModelIndex& index : HistoryView->selectionModel()->selectedRows())
        rows.append(index.row());
    // selectedRows() promises no order. Rows picked as 5, 1, 3 are handled as 1, 3, 5, so runs are
    // searched, copied and exported in the order of the table. The numbers are rows of the model
    // as it is filtered now, which is what entry() is given everywhere here.
    std::sort(rows.begin(), rows.end());
    QList<HistoryEntry> entries;
    for (int row : rows)
        entries.append(m_model->entry(row));
    return entries;
}

QList<SearchRecord> THistoryForm::selectedRuns() const
{
    QList<SearchRecord> runs;
    for (const HistoryEntry& entry : selectedEntries())
        runs.append(entry.record);
    return runs;
}

QList<SearchRecord> THistoryForm::runsToWrite() const
{
    // A selection wins over the filter's result. With 12 of 80 runs shown and none selected, the
    // 12 are returned; the 68 hidden ones are not.
    QList<SearchRecord> runs = selectedRuns();
    if (runs.isEmpty()) {
        for (int row = 0; row < m_model->rowCount(); ++row)
            runs.append(m_model->entry(row).record);
    }
    return runs;
}

void THistoryForm::SearchAgainClick()
{
    const QList<SearchRecord> runs = selectedRuns();
    // Return and a double click lead here too, whatever the state of the button, so an empty
    // selection has to be handled.
    if (!runs.isEmpty())
        Q_EMIT searchAgainRequested(runs);
}

void THistoryForm::FillClick()
{
    const QList<SearchRecord> runs = selectedRuns();
    // The main window holds one search, so of several selected runs the topmost is taken.
    if (!runs.isEmpty())
        Q_EMIT fillRequested(runs.first());
}

void THistoryForm::CopyAddressesClick()
{
    // Removes the note of an earlier copy or export, so it does not stand beside a failure of this
    // one.
    StatusBar->clearMessage();
    const QList<SearchRecord> runs = runsToWrite();
    if (runs.isEmpty())
        return;
    // One book serves the check, the count and the composing, so a file changed in the rules
    // folder meanwhile cannot make them disagree.
    const AddressRuleBook book = AddressRuleBook::load(m_rulesFolder);
    if (const QString problem = runsProblem(runs, book); !problem.isEmpty()) {
        ShowWarningMessage(problem);
        return;
    }
    // Counted before composing, so a copy over the limit is refused without building its text.
    const qint64 count = countRunAddresses(runs, book);
    if (count > kMostAddressesCopied) {
        ShowWarningMessage(QStringLiteral("These runs make %1 addresses, more than the %2 that "
                                          "can be copied at once. Export them to a file instead.")
                               .arg(count)
                               .arg(kMostAddressesCopied));
        return;
    }
    const QByteArray addresses = exportRuns(runs, ExportFormat::Addresses, book);
    if (addresses.isEmpty())
        return;
    // chopped(2) needs at least two bytes to cut, so an empty result has to return before this
    // line.
    CopyToClip(QString::fromUtf8(addresses.chopped(2)));
    showDoneNote(StatusBar, countText(count, QStringLiteral("address copied"),
                                      QStringLiteral("addresses copied")));
}

void THistoryForm::ExportClick(int format)
{
    StatusBar->clearMessage();
    const QList<SearchRecord> runs = runsToWrite();
    if (runs.isEmpty()) {
        ShowWarningMessage(QStringLiteral("The search history is empty"));
        return;
    }
    const auto choice =
        std::find_if(exportChoices().begin(), exportChoices().end(),
                     [format](const ExportChoice& c) { return int(c.format) == format; });
    // A number that matches no entry ends here without a message.
    if (choice == exportChoices().end())
        return;
    // The runs are checked before the save dialog opens, so nobody chooses a file name for an
    // export that is then refused.
    const AddressRuleBook book = AddressRuleBook::load(m_rulesFolder);
    if (const QString problem = runsProblem(runs, book); !problem.isEmpty()) {
        ShowWarningMessage(problem);
        return;
    }
    const QString extension = exportExtension(choice->format);
    const QString path = askSaveFileName(
        this, WorkingDir, QStringLiteral("search-history.") + extension, choice->filter, extension);
    // No path means no export, and the working folder stays as it was.
    if (path.isEmpty())
        return;
    try {
        // Written as composed: a long split never stands in memory whole.
        writeFileAtomically(path, [&](QIODevice& out) {
            writeRuns(runs, choice->format, book, [&out, &path](const QByteArray& bytes) {
                // A short write throws through writeRuns() and writeFileAtomically() to the catch
                // below. That skips the done note and the change of the working folder.
                if (out.write(bytes) != bytes.size())
                    throw FileError(
                        describeFileProblem("Cannot create file", path, out.errorString()));
            });
        });
        // absolutePath() gives a folder such as /home/exports without a closing slash, so one is
        // added.
        WorkingDir = QFileInfo(path).absolutePath() + u'/';
        SaveWorkingDir();
        showDoneNote(StatusBar,
                     QStringLiteral("Exported %1 to %2")
                         .arg(countText(runs.size(), QStringLiteral("run"), QStringLiteral("runs")),
                              QFileInfo(path).fileName()));
    } catch (const FileError& error) {
        ShowErrorMessage(error.message() + u'.');
    }
}

void THistoryForm::DeleteClick()
{
    const QList<HistoryEntry> entries = selectedEntries();
    if (entries.isEmpty())
        return;
    // An entry is named by its line in the file, not by its row: with a filter on, the first row
    // may come from a much later line. All lines go in one call, because removing them one at a
    // time could shift those still to be removed.
    QList<qint64> lines;
    for (const HistoryEntry& entry : entries)
        lines.append(entry.line);
    try {
        SearchHistory(m_path).remove(lines);
    } catch (const FileError& error) {
        ShowErrorMessage(error.message() + u'.');
    }
    // Runs after a failure as well. The table then shows what the file holds now, and the entries
    // get fresh line numbers for the next deletion.
    refresh();
}

void THistoryForm::ClearHistoryClick()
{
    // Counts all runs, not only those shown, since clearing also takes what the filter hides. A
    // file with nothing but unreadable entries can be cleared too.
    if (m_model->totalCount() == 0 && m_unreadable == 0)
        return;
    // No is the default answer, so a stray Return keeps the history.
    if (!ConfirmMessage(QStringLiteral("Clear the whole search history?"), DefaultAnswer::No))
        return;
    try {
        SearchHistory(m_path).clear();
    } catch (const FileError& error) {
        ShowErrorMessage(error.message() + u'.');
    }
    refresh();
}

bool THistoryForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == HistoryView && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Key_Return is the main key and Key_Enter the one on the keypad; both have to be named.
        // Returning true keeps the key from the table.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            SearchAgainClick();
            return true;
        }
        if (key->matches(QKeySequence::Delete)) {
            DeleteClick();
            return true;
        }
        // matches() knows every key the platform has for copying, not only the one shown in the
        // menu.
        if (key->matches(QKeySequence::Copy)) {
            CopyAddressesClick();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void THistoryForm::updateCounts()
{
    // With 80 runs, 12 of them shown and 2 selected, the label reads "12 of 80 runs, 2 selected";
    // without filter and selection it reads "80 runs".
    const int shown = m_model->rowCount();
    const int total = m_model->totalCount();
    const int selected = int(HistoryView->selectionModel()->selectedRows().size());
    QString text = shown == total ? QStringLiteral("%1 runs").arg(total)
                                  : QStringLiteral("%1 of %2 runs").arg(shown).arg(total);
    if (selected > 0)
        text += QStringLiteral(", %1 selected").arg(selected);
    CountLabel->setText(text);
    for (QPushButton* b : {SearchAgainBtn, FillBtn, DeleteBtn})
        b->setEnabled(selected > 0);
    // Both write out every shown run when none is selected.
    CopyBtn->setEnabled(shown > 0);
    ExportBtn->setEnabled(shown > 0);
    ClearBtn->setEnabled(total > 0 || m_unreadable > 0);
}

void THistoryForm::restoreSize()
{
    const IniFile ini(SoftIniFile);
    // toInt() gives 0 for a missing or unreadable value, so the test below keeps the first size
    // unless both numbers are usable. A stored 500 by 600 is raised to 640 by 600 before it is
    // fitted to the screen.
    const int width = ini.ReadString(kSizeSection, QStringLiteral("Width"), QString()).toInt();
    const int height = ini.ReadString(kSizeSection, QStringLiteral("Height"), QString()).toInt();
    if (width > 0 && height > 0)
        resize(sizeOnScreen(this, QSize(width, height).expandedTo(kMinimumSize)));
}

void THistoryForm::saveSize()
{
    try {
        const IniFile ini(SoftIniFile);
        ini.WriteString(kSizeSection, QStringLiteral("Width"), QString::number(width()));
        ini.WriteString(kSizeSection, QStringLiteral("Height"), QString::number(height()));
    } catch (const FileError&) {
        // The size is a convenience; the window works the same without it.
    }
}

void THistoryForm::showEvent(QShowEvent* event)
{
    // exchange() returns the old flag and sets it, so this happens at the first showing only and
    // later ones keep the place the user chose. The size is restored before the move because the
    // position is worked out from it.
    if (!std::exchange(m_sizeRestored, true)) {
        restoreSize();
        move(placeOnScreen(this, centredOnParent(this, size()), size()));
    }
    QWidget::showEvent(event);
}

void THistoryForm::closeEvent(QCloseEvent* event)
{
    // Saved at every close but read once per window, so the stored size takes effect when the
    // window is next created.
    saveSize();
    QWidget::closeEvent(event);
}
