/*
 * Builds and runs the window of saved searches, where phrases are added, filtered, copied, loaded,
 * saved and chosen for a field of another window. The rows live in m_table, while m_list reads and
 * writes the files and answers by signals, so a file command only starts work and returns. Until
 * listArrived() the table is disabled, and phrases added or an Ok pressed meanwhile are kept and
 * carried out then. Long work goes through startWork(), showProgress() and endWork(), which swap
 * the counts in the status bar for a progress panel. The constructor must build controls, then
 * menus, then the list, as each step uses what the one before made.
 */
#include "saved/ui/dataform.h"

#include "common/clipboard.h"
#include "common/fileerror.h"
#include "common/gridhelpers.h"
#include "common/inifile.h"
#include "common/messages.h"
#include "common/shellopen.h"
#include "common/text.h"
#include "saved/model/savedtablegrid.h"
#include "saved/savedlist.h"
#include "saved/ui/savedgrid.h"
#include "settings/appglobals.h"
#include "widgets/bandlayout.h"
#include "widgets/checkgrouppicker.h"
#include "widgets/checkmarks.h"
#include "widgets/donenote.h"
#include "widgets/filedialogs.h"
#include "widgets/fonts.h"
#include "widgets/gridview.h"
#include "widgets/icons.h"
#include "widgets/spelledit.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include <new>
#include <utility>

namespace {

// Both the width the bands are laid out for and the least width and height of the window.
constexpr int kClientSize = 500;
// Work done sooner than this shows no progress at all.
constexpr int kWorkShownAfterMs = 400;
// How often a shown progress bar is brought up to date.
constexpr int kWorkFollowedEveryMs = 100;

const QString kDataFileFilter =
    QStringLiteral("Torvane Saved Searches File (*.tvns *.TVNS);;All Files (*)");
const QString kTextFileFilter = QStringLiteral("Text Files (*.txt *.TXT);;All Files (*)");

// Made without a parent: whoever places the label must take it over, or nothing deletes it.
QLabel* makeLabel(const QString& text)
{
    auto* label = new QLabel(text);
    label->setFont(designFont(11));
    return label;
}

QPushButton* makeButton(const QString& text, bool verdana)
{
    auto* button = new QPushButton(text);
    if (verdana)
        button->setFont(designFont(11));
    // Enter in a field adds the phrase; it must not press a button as well.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

// A plain line edit unless another type is named; the group and phrase fields ask for TSpellEdit.
template <typename Edit = QLineEdit> Edit* makeEdit()
{
    auto* edit = new Edit;
    edit->setClearButtonEnabled(false);
    return edit;
}

QAction* addItem(QMenu* menu, const char* name, const QString& text, AppIcon icon)
{
    QAction* action = menu->addAction(text);
    action->setObjectName(QLatin1String(name));
    // Only the icon's number is stored here; giveIconsOnFirstShowing() turns it into a picture
    // later.
    action->setData(int(icon));
    return action;
}

// The menus' icons are read when a menu first opens: most runs open none.
void giveIconsOnFirstShowing(QMenu* menu)
{
    // The connection ends after the first showing, so an item added to the menu after that would
    // get no icon.
    QObject::connect(
        menu, &QMenu::aboutToShow, menu,
        [menu] {
            // A separator carries no number: its empty data would read as 0 and give it whatever
            // icon has that value.
            for (QAction* action : menu->actions()) {
                if (!action->isSeparator())
                    action->setIcon(appIcon(AppIcon(action->data().toInt())));
            }
        },
        Qt::SingleShotConnection);
}

} // namespace

TDataForm::TDataForm(QWidget* parent, ListRead read)
    : TConstrainedForm(parent), m_table(new TSavedGrid(this)), m_workShowing(new QTimer(this)),
      m_workFollowing(new QTimer(this))
{
    setWindowTitle(QStringLiteral("Saved Searches"));
    buildControls();
    buildMenus();
    FormCreate();
    // Needs the m_list that FormCreate() has just made. With any other value of read, the list is
    // read by a later readList(), at the latest when the window shows.
    if (read == ListRead::AtOnce)
        readList();
}

// The signals are cut in the destructor's body, while the members still stand. A signal sent while
// m_list itself is destroyed could otherwise run a handler that uses members already gone.
TDataForm::~TDataForm()
{
    // The list finishes its writes as it goes, with no one left to tell.
    if (m_list)
        m_list->disconnect(this);
}

// The four numbers given with each control are its left, top, width and height in a band
// kClientSize wide. AddWordBtn at 421 with width 70 ends at 491, 9 short of the right edge, and
// WordEdit ends at 189 + 227 = 416, 5 before the button. Moving one control means checking its
// neighbours in the same way.
void TDataForm::buildControls()
{
    using Anchor = Band::Anchor;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* top = new Band("Layout1", 51, kClientSize, this);
    Layout1 = top;
    Label1 =
        top->add(makeLabel(QStringLiteral("Group name (optional):")), "Label1", {14, 1, 145, 17});
    GroupEdit = top->add(makeEdit<TSpellEdit>(), "GroupEdit", {8, 19, 177, 25});
    Label2 = top->add(makeLabel(QStringLiteral("Search phrase:")), "Label2", {200, 1, 145, 17});
    WordEdit = top->add(makeEdit<TSpellEdit>(), "WordEdit", {189, 19, 227, 25}, Anchor::Stretch);
    AddWordBtn = top->add(makeButton(QStringLiteral("Add"), true), "AddWordBtn", {421, 20, 70, 22},
                          Anchor::Right);

    Layout2 = new QWidget(this);
    Layout2->setObjectName(QStringLiteral("Layout2"));
    auto* gridBox = new QHBoxLayout(Layout2);
    gridBox->setContentsMargins(8, 0, 8, 0);
    DataGrid = new TGridView(Layout2);
    DataGrid->setObjectName(QStringLiteral("DataGrid"));
    DataGrid->setModel(m_table);
    // Makes the table send customContextMenuRequested, which is connected below to open
    // DataGridPopup; under the default policy the signal is not sent.
    DataGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    DataGrid->verticalHeader()->setDefaultSectionSize(22);
    // One stop of the Tab chain: the arrows move within the table, and Tab
    // goes on to the buttons.
    DataGrid->setTabKeyNavigation(false);
    DataGrid->setAccessibleName(QStringLiteral("Saved searches"));
    gridBox->addWidget(DataGrid);

    auto* search = new Band("SearchLayout", 50, kClientSize, this);
    SearchLayout = search;
    Label30 = search->add(makeLabel(QStringLiteral("Columns:")), "Label30", {8, 3, 145, 17});
    DataColsCCBX = search->add(new TCheckGroupPicker, "DataColsCCBX", {8, 21, 137, 22});
    DataColsCCBX->setItems({QStringLiteral("Group"), QStringLiteral("Saved Searches")});
    DataColsCCBX->setDropDownSize({175, 60});
    Label3 =
        search->add(makeLabel(QStringLiteral("Search in results:")), "Label3", {157, 2, 145, 17});
    SearchEdit = search->add(makeEdit(), "SearchEdit", {152, 19, 341, 25}, Anchor::Stretch);

    auto* buttons = new Band("Layout3", 38, kClientSize, this);
    Layout3 = buttons;
    FileBtn = buttons->add(makeButton(QStringLiteral("File"), true), "FileBtn", {9, 11, 70, 22});
    SearchBtn =
        buttons->add(makeButton(QStringLiteral("Search"), true), "SearchBtn", {82, 11, 70, 22});
    OkBtn = buttons->add(makeButton(QStringLiteral("Ok"), false), "OkBtn", {349, 11, 70, 22},
                         Anchor::Right);
    CloseBtn = buttons->add(makeButton(QStringLiteral("Cancel"), false), "CloseBtn",
                            {422, 11, 70, 22}, Anchor::Right);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setFixedHeight(22);
    StatusBar1->setSizeGripEnabled(true);
    // White counts need a dark bar under them.
    QPalette dark = StatusBar1->palette();
    dark.setColor(QPalette::Window, QColor(0x3c, 0x46, 0x50));
    dark.setColor(QPalette::WindowText, Qt::white);
    StatusBar1->setPalette(dark);
    // A child widget does not paint its palette's window colour by itself; without this the dark
    // colour could stay unseen under the white text.
    StatusBar1->setAutoFillBackground(true);
    auto* counts = new QWidget;
    CountsPanel = counts;
    TotalGroupsLabel = new QLabel(QStringLiteral("Total groups: 0"), counts);
    TotalGroupsLabel->setObjectName(QStringLiteral("TotalGroupsLabel"));
    TotalGroupsLabel->setFont(designFont(11));
    TotalGroupsLabel->setGeometry(12, 3, 131, 17);
    TotalSavedLabel = new QLabel(QStringLiteral("Total saved searches: 0"), counts);
    TotalSavedLabel->setObjectName(QStringLiteral("TotalSavedLabel"));
    TotalSavedLabel->setFont(designFont(11));
    TotalSavedLabel->setGeometry(157, 3, 179, 17);
    // The labels are placed by hand, so no layout tells the panel's size. The second label ends at
    // 157 + 179 = 336 and both end at 3 + 17 = 20; a wider label needs a larger minimum here.
    counts->setMinimumSize(336, 20);
    StatusBar1->addWidget(counts, 1);

    // The panel joins the status bar the first time it shows: the bar measures
    // what it holds, and measuring the panel opens a face in the smaller type,
    // which a start that never shows the panel does not need.
    WorkPanel = new QWidget(StatusBar1);
    WorkPanel->setObjectName(QStringLiteral("WorkPanel"));
    auto* work = new QHBoxLayout(WorkPanel);
    work->setContentsMargins(12, 0, 4, 0);
    work->setSpacing(8);
    WorkLabel = new QLabel;
    WorkLabel->setObjectName(QStringLiteral("WorkLabel"));
    WorkLabel->setFont(designFont(11));
    WorkProgress = new QProgressBar;
    WorkProgress->setObjectName(QStringLiteral("WorkProgress"));
    // Until the work tells how far it has come, the bar shows that it goes on.
    WorkProgress->setRange(0, 0);
    WorkProgress->setTextVisible(false);
    WorkProgress->setFixedSize(120, 12);
    WorkCancelBtn = new QPushButton(QStringLiteral("Cancel"));
    WorkCancelBtn->setObjectName(QStringLiteral("WorkCancelBtn"));
    WorkCancelBtn->setFont(designFont(10));
    WorkCancelBtn->setAutoDefault(false);
    WorkCancelBtn->setFixedHeight(18);
    work->addWidget(WorkLabel);
    work->addWidget(WorkProgress);
    work->addWidget(WorkCancelBtn);
    work->addStretch(1);
    // The same least size as the counts panel, whose place it takes.
    WorkPanel->setMinimumSize(336, 20);
    WorkPanel->hide();
    // Each startWork() arms the timer anew, and an endWork() that comes before it runs out stops
    // it, so short work never brings up the panel.
    m_workShowing->setSingleShot(true);
    m_workShowing->setInterval(kWorkShownAfterMs);
    connect(m_workShowing, &QTimer::timeout, this, [this] {
        // Work under way says more than the note of the command before.
        StatusBar1->clearMessage();
        // Brought up to date before it shows: the following timer first fires 100 ms later, and
        // until then the bar would show its old state.
        showProgress();
        // Must come after clearMessage(): if a note was showing, clearing it runs the
        // messageChanged handler below, which shows the counts because the work panel is still
        // hidden.
        CountsPanel->hide();
        if (!m_workPanelPlaced) {
            m_workPanelPlaced = true;
            StatusBar1->addWidget(WorkPanel, 1);
        }
        WorkPanel->show();
        m_workFollowing->start();
    });
    m_workFollowing->setInterval(kWorkFollowedEveryMs);
    connect(m_workFollowing, &QTimer::timeout, this, &TDataForm::showProgress);
    connect(WorkCancelBtn, &QPushButton::clicked, this, &TDataForm::cancelWork);
    // A note hides the counts; work that ended under it leaves them hidden.
    connect(StatusBar1, &QStatusBar::messageChanged, this, [this](const QString& text) {
        // isHidden() asks about the panel itself; isVisible() would also be false whenever the
        // whole window is not on screen.
        if (text.isEmpty() && WorkPanel->isHidden())
            CountsPanel->show();
    });

    // Named by the labels above them, for screen readers as for the eye.
    const QList<std::pair<QLabel*, QWidget*>> named{
        {Label1, GroupEdit}, {Label2, WordEdit}, {Label30, DataColsCCBX}, {Label3, SearchEdit}};
    for (const auto& [label, control] : named) {
        label->setBuddy(control);
        control->setAccessibleName(label->text());
    }
    // The order in which the bands lie, whatever order they were made in.
    const QList<QWidget*> tabs{GroupEdit,  WordEdit, AddWordBtn, DataGrid, DataColsCCBX,
                               SearchEdit, FileBtn,  SearchBtn,  OkBtn,    CloseBtn};
    // Each call puts one control right after the one before it, so the chain has to be linked from
    // front to back.
    for (qsizetype i = 1; i < tabs.size(); ++i)
        setTabOrder(tabs[i - 1], tabs[i]);

    column->addWidget(Layout1);
    // The only stretch factor in the column: extra height goes to the table.
    column->addWidget(Layout2, 1);
    column->addWidget(SearchLayout);
    column->addWidget(Layout3);
    column->addWidget(StatusBar1);

    for (QLineEdit* edit : std::initializer_list<QLineEdit*>{GroupEdit, WordEdit})
        edit->installEventFilter(this);
    FileBtn->installEventFilter(this);
    // Key presses arrive at the table but mouse events at its viewport, so eventFilter() has to
    // watch both.
    DataGrid->installEventFilter(this);
    DataGrid->viewport()->installEventFilter(this);

    connect(AddWordBtn, &QPushButton::clicked, this, &TDataForm::AddWordBtnClick);
    connect(SearchBtn, &QPushButton::clicked, this, &TDataForm::SearchBtnClick);
    connect(OkBtn, &QPushButton::clicked, this, &TDataForm::OkBtnClick);
    connect(CloseBtn, &QPushButton::clicked, this, &TDataForm::CloseBtnClick);
    connect(DataGrid, &TGridView::cellClicked, this, &TDataForm::DataGridCellClick);
    // DataGridPopup is made later, in buildMenus(). The lambda reads the member only when a menu
    // is asked for, so connecting here is early enough.
    connect(DataGrid, &QWidget::customContextMenuRequested, this,
            [this](QPoint pos) { DataGridPopup->popup(DataGrid->viewport()->mapToGlobal(pos)); });
    connect(SearchEdit, &QLineEdit::textChanged, this, &TDataForm::SearchEditChangeTracking);
    connect(DataColsCCBX, &TCheckGroupPicker::checkGroupSelected, this,
            &TDataForm::DataColsCCBXCheckGroupSelected);
    // A width the user drags is kept in the model, from where applyColumnWidths() puts it back
    // after a model reset.
    connect(DataGrid->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int section, int, int size) { m_table->setColumnWidth(section, size); });
    // The counts follow the model's own signals, so no command that adds, deletes or loads rows
    // has to refresh them.
    connect(m_table, &QAbstractItemModel::modelReset, this, &TDataForm::updateCounts);
    connect(m_table, &QAbstractItemModel::rowsInserted, this, &TDataForm::updateCounts);
    connect(m_table, &QAbstractItemModel::rowsRemoved, this, &TDataForm::updateCounts);
    connect(m_table, &QAbstractItemModel::modelReset, this, &TDataForm::applyColumnWidths);
}

// Clear all, the search of selected phrases and the copying of their addresses stand in both
// menus, as separate actions connected to the same slot. A change to one action, such as its text,
// has to be made to its twin as well.
void TDataForm::buildMenus()
{
    DataGridPopup = new QMenu(this);
    DataGridPopup->setObjectName(QStringLiteral("DataGridPopup"));
    CopySelectedMI =
        addItem(DataGridPopup, "CopySelectedMI", QStringLiteral("Copy selected"), AppIcon::Copy);
    CopyAllMI = addItem(DataGridPopup, "CopyAllMI", QStringLiteral("Copy all"), AppIcon::Copy);
    DataGridPopup->addSeparator();
    WordDeleteSelectedMI = addItem(DataGridPopup, "WordDeleteSelectedMI",
                                   QStringLiteral("Delete selected row(s)"), AppIcon::Delete);
    // The key works on the table, and the menu shows it.
    WordDeleteSelectedMI->setShortcut(QKeySequence::Delete);
    // The key works only while the table has the focus, so Delete in a text field still deletes
    // text there. For this the action must also belong to the table, which the next line sees to.
    WordDeleteSelectedMI->setShortcutContext(Qt::WidgetShortcut);
    DataGrid->addAction(WordDeleteSelectedMI);
    ClearAllMI = addItem(DataGridPopup, "ClearAllMI", QStringLiteral("Clear all"), AppIcon::Clear);
    DataGridPopup->addSeparator();
    SearchSelectedMI = addItem(DataGridPopup, "SearchSelectedMI",
                               QStringLiteral("Search selected phrases"), AppIcon::Search);
    CopySelectedAddressesMI =
        addItem(DataGridPopup, "CopySelectedAddressesMI",
                QStringLiteral("Copy addresses of selected phrases"), AppIcon::Copy);

    FilePopup = new QMenu(this);
    FilePopup->setObjectName(QStringLiteral("FilePopup"));
    SaveToDataFileMI =
        addItem(FilePopup, "SaveToDataFileMI", QStringLiteral("Save to data file"), AppIcon::Save);
    LoadFromDataFileMI = addItem(FilePopup, "LoadFromDataFileMI",
                                 QStringLiteral("Load from data file"), AppIcon::Open);
    FilePopup->addSeparator();
    SaveToTextFileMI =
        addItem(FilePopup, "SaveToTextFileMI", QStringLiteral("Save to txt file"), AppIcon::Save);
    LoadFromTextFileMI = addItem(FilePopup, "LoadFromTextFileMI",
                                 QStringLiteral("Import from txt file"), AppIcon::Open);
    FilePopup->addSeparator();
    LoadDefaultsMI =
        addItem(FilePopup, "LoadDefaultsMI", QStringLiteral("Load defaults"), AppIcon::Defaults);
    FilePopup->addSeparator();
    OpenWorkingMI = addItem(FilePopup, "OpenWorkingMI", QStringLiteral("Open last working folder"),
                            AppIcon::Folder);
    OpenInstallMI =
        addItem(FilePopup, "OpenInstallMI", QStringLiteral("Open install folder"), AppIcon::Folder);
    FilePopup->addSeparator();
    ClearAll2MI = addItem(FilePopup, "ClearAll2MI", QStringLiteral("Clear all"), AppIcon::Clear);
    FilePopup->addSeparator();
    SearchSelected2MI = addItem(FilePopup, "SearchSelected2MI",
                                QStringLiteral("Search selected phrases"), AppIcon::Search);
    CopySelectedAddresses2MI =
        addItem(FilePopup, "CopySelectedAddresses2MI",
                QStringLiteral("Copy addresses of selected phrases"), AppIcon::Copy);

    giveIconsOnFirstShowing(DataGridPopup);
    giveIconsOnFirstShowing(FilePopup);

    connect(CopySelectedMI, &QAction::triggered, this, &TDataForm::CopySelectedMIClick);
    connect(CopyAllMI, &QAction::triggered, this, &TDataForm::CopyAllMIClick);
    connect(WordDeleteSelectedMI, &QAction::triggered, this, &TDataForm::WordDeleteSelectedMIClick);
    connect(ClearAllMI, &QAction::triggered, this, &TDataForm::ClearAllMIClick);
    connect(SaveToDataFileMI, &QAction::triggered, this, &TDataForm::SaveToDataFileMIClick);
    connect(LoadFromDataFileMI, &QAction::triggered, this, &TDataForm::LoadFromDataFileMIClick);
    connect(SaveToTextFileMI, &QAction::triggered, this, &TDataForm::SaveToTextFileMIClick);
    connect(LoadFromTextFileMI, &QAction::triggered, this, &TDataForm::LoadFromTextFileMIClick);
    connect(LoadDefaultsMI, &QAction::triggered, this, &TDataForm::LoadDefaultsMIClick);
    connect(OpenWorkingMI, &QAction::triggered, this, &TDataForm::OpenWorkingMIClick);
    connect(OpenInstallMI, &QAction::triggered, this, &TDataForm::OpenInstallMIClick);
    connect(ClearAll2MI, &QAction::triggered, this, &TDataForm::ClearAllMIClick);
    for (QAction* search : {SearchSelectedMI, SearchSelected2MI})
        connect(search, &QAction::triggered, this, &TDataForm::SearchSelectedMIClick);
    for (QAction* copy : {CopySelectedAddressesMI, CopySelectedAddresses2MI})
        connect(copy, &QAction::triggered, this, &TDataForm::CopySelectedAddressesMIClick);
}

void TDataForm::FormCreate()
{
    Constraints().MinWidth = kClientSize;
    Constraints().MinHeight = kClientSize;
    resize(kClientSize, kClientSize);
    // Done before m_list exists, so the list cannot take this reset of the table for a change by
    // the user.
    SetDataGrid();
    SearchLayout->hide();
    // The labels stay blank until the model next changes, so the window does not claim a count of
    // 0 for a list not yet read.
    TotalGroupsLabel->clear();
    TotalSavedLabel->clear();
    readColumnTicks();
    // Until the list is in, nothing may change the table: a change would be
    // saved over the file being read.
    DataGrid->setEnabled(false);
    FileBtn->setEnabled(false);
    SearchBtn->setEnabled(false);
    SearchLayout->setEnabled(false);
    m_list = std::make_unique<SavedList>(SearchesDataFile, *m_table);
    connect(m_list.get(), &SavedList::workEnded, this, &TDataForm::endWork);
    connect(m_list.get(), &SavedList::listArrived, this, &TDataForm::listArrived);
    // Problems are gathered one to a line, after any that readColumnTicks() left, and also sent on
    // one by one as they come.
    connect(m_list.get(), &SavedList::listProblem, this, [this](const QString& problem) {
        m_startupProblem +=
            (m_startupProblem.isEmpty() ? QString() : QStringLiteral("\n")) + problem;
        Q_EMIT startupProblemFound(problem);
    });
    connect(m_list.get(), &SavedList::done, this,
            [this](const QString& fileName, const QString& note) {
                // The folder is stored before the note shows: if storing it fails with a
                // FileError, the error message takes the note's place.
                reportFileErrors([&] {
                    setWorkingDirFrom(fileName);
                    showDoneNote(StatusBar1, note);
                });
            });
    connect(m_list.get(), &SavedList::failed, this, &ShowErrorMessage);
    // A long write shows in the status bar like any other long work, unless
    // a read is showing there already.
    connect(m_list.get(), &SavedList::saveStarted, this, [this] {
        if (!m_list->busy())
            startWork(QStringLiteral("Saving saved searches..."), false);
        Q_EMIT saveStarted();
    });
    connect(m_list.get(), &SavedList::saveFinished, this, [this] {
        // A save that ends during other work must not take down that work's panel; the list's
        // workEnded does that when the work is over.
        if (!m_list->busy())
            endWork();
        Q_EMIT saveFinished();
    });
}

// Called by the constructor and at every showing; the test lets only the first call start the read
// and its progress display.
void TDataForm::readList()
{
    if (m_list->listAsked())
        return;
    startWork(QStringLiteral("Loading saved searches..."), false);
    m_list->readList();
}

void TDataForm::listArrived()
{
    // From now on the data file follows every change of the rows, so that
    // Cancel or quitting loses nothing the table shows.
    DataGrid->setEnabled(true);
    FileBtn->setEnabled(true);
    SearchBtn->setEnabled(true);
    SearchLayout->setEnabled(true);
    // The queue is emptied before it is walked, so the loop works on a list of its own that no
    // handler can change. The duplicate test runs only now, phrase by phrase in the order of
    // adding, so each one is also tested against those added just before it.
    for (const SavedSearch& add : std::exchange(m_waitingAdds, {}))
        addPhrase(add.group, add.phrase);
    // Comes after the waiting adds, so the phrase handed back can be in the table already. The
    // flag is cleared even if the window has been closed meanwhile, and OkBtnClick() reads
    // WordEdit as it stands now, not as it was when Ok was pressed.
    if (std::exchange(m_okWaiting, false) && isVisible())
        OkBtnClick();
}

bool TDataForm::busy() const
{
    return m_list->busy();
}

// Shows nothing yet: it prepares the panel and starts the delay, after which the m_workShowing
// handler brings the panel up. The range 0 to 0 wipes out the figure of earlier work and makes the
// bar a moving one. A second call while the delay runs starts it over.
void TDataForm::startWork(const QString& what, bool cancellable)
{
    WorkLabel->setText(what);
    WorkCancelBtn->setVisible(cancellable);
    WorkProgress->setRange(0, 0);
    m_workShowing->start();
}

void TDataForm::showProgress()
{
    // Saves tell nothing: their bar only shows that they go on.
    const int permille = m_list->progress();
    if (permille < 0) {
        WorkProgress->setRange(0, 0);
        return;
    }
    WorkProgress->setRange(0, 1000);
    WorkProgress->setValue(permille);
}

// Both timers are stopped first, so that a delay still running cannot bring up the panel after the
// work is over. It may be called with no panel showing, or twice for one piece of work, as when
// cancelWork() has already called it.
void TDataForm::endWork()
{
    m_workShowing->stop();
    m_workFollowing->stop();
    WorkPanel->hide();
    // While a note is showing the counts stay hidden; the messageChanged handler shows them once
    // the note goes.
    if (StatusBar1->currentMessage().isEmpty())
        CountsPanel->show();
    // Work can end before the first list is in, and then the File button has to stay disabled;
    // listArrived() enables it.
    if (m_list->listIn())
        FileBtn->setEnabled(true);
}

// The test covers a click that arrives when the work is already over or has reached a point where
// it cannot be cancelled. The panel goes at once, without waiting for the list to report the end.
void TDataForm::cancelWork()
{
    if (!m_list->cancellable())
        return;
    m_list->cancel();
    endWork();
}

void TDataForm::keyPressEvent(QKeyEvent* event)
{
    // Escape stops an import or load, as in any progress display, and
    // leaves the window open; with no work under way it closes the window.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier &&
        m_list->cancellable()) {
        cancelWork();
        return;
    }
    TConstrainedForm::keyPressEvent(event);
}

void TDataForm::readColumnTicks()
{
    // Without a settings file both columns are searched, and nothing is
    // written until the user changes a tick.
    if (!QFile::exists(SoftIniFile)) {
        for (int i = 0; i < DataColsCCBX->count(); ++i)
            DataColsCCBX->setChecked(i, true);
        return;
    }
    const QString ticks = IniFile(SoftIniFile)
                              .ReadString(QStringView(kSettingsSection).toString(),
                                          QStringLiteral("DataColsCCBX"), QString());
    // Ticks stored earlier are taken as they are. A settings file without any falls through: both
    // columns are ticked and that choice is written to the file.
    if (!ticks.isEmpty()) {
        SetCheckmarksFromString(DataColsCCBX, ticks);
        return;
    }
    for (int i = 0; i < DataColsCCBX->count(); ++i)
        DataColsCCBX->setChecked(i, true);
    try {
        SaveCheckmarksToINI(DataColsCCBX, IniFile(SoftIniFile));
    } catch (const FileError& error) {
        // Kept, not shown, because this runs inside the constructor. Plain assignment loses
        // nothing: FormCreate() calls this before m_list exists, and the list's problems are
        // appended afterwards.
        m_startupProblem = error.message() + u'.';
    }
}

// Runs a command and turns a file error or lack of memory into a message. True means that the
// command ran to its end; a caller with more to do must stop on false. Any other exception passes
// through.
template <typename Command> bool TDataForm::reportFileErrors(Command&& command)
{
    try {
        command();
        return true;
    } catch (const FileError& error) {
        ShowErrorMessage(error.message() + u'.');
        return false;
    } catch (const std::bad_alloc&) {
        // Files are read whole before the table takes their rows: it is unchanged.
        ShowErrorMessage(QStringLiteral("Not enough memory: the file is too large."));
        return false;
    }
}

void TDataForm::SetDataGrid()
{
    m_table->SetDataGrid();
}

void TDataForm::applyColumnWidths()
{
    for (int col = 0; col < 2; ++col)
        DataGrid->setColumnWidth(col, m_table->columnWidth(col));
}

void TDataForm::updateCounts()
{
    TotalSavedLabel->setText(QStringLiteral("Total saved searches: ") +
                             QString::number(m_table->savedCount()));
    TotalGroupsLabel->setText(QStringLiteral("Total groups: ") +
                              QString::number(m_table->groupCount()));
}

void TDataForm::showEvent(QShowEvent* event)
{
    // Shown before start-up asked for the list: it is read now, and the
    // window says so meanwhile.
    readList();
    TConstrainedForm::showEvent(event);
    FormShow();
}

// Centres the window over its parent. With a parent at x = 100 that is 800 wide and this window
// 500 wide, the left edge goes to 100 + 400 - 250 = 250. Without a parent the window stays where
// it is.
void TDataForm::FormShow()
{
    const QWidget* main = parentWidget();
    if (!main)
        return;
    const QRect over = main->geometry();
    SetBounds(over.x() + over.width() / 2 - width() / 2,
              over.y() + over.height() / 2 - height() / 2, width(), height());
}

// True is returned only for events dealt with here in full, Enter on a row and a double-click in
// the table; all others go on to the base class and the control.
bool TDataForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == WordEdit || watched == GroupEdit) {
        if (m_enter.completes(watched, event))
            AddWordBtnClick();
    } else if (watched == FileBtn && event->type() == QEvent::MouseButtonRelease) {
        // The release still goes on to the button, which has to see it to come up again.
        FileBtnMouseUp();
    } else if (watched == DataGrid && event->type() == QEvent::KeyPress) {
        // Enter on a row chooses it, as a double-click does.
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            DataGrid->currentIndex().isValid()) {
            // The view counts its rows from 0, while the grid's row 0 is the heading, so view row
            // 0 is grid row 1.
            DataGridRowChosen(DataGrid->currentIndex().row() + 1);
            return true;
        }
    } else if (watched == DataGrid->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        DataGridDblClick(static_cast<QMouseEvent*>(event)->position().toPoint());
        return true;
    }
    return TConstrainedForm::eventFilter(watched, event);
}

void TDataForm::AddWordBtnClick()
{
    const QString kw = Trim(WordEdit->text());
    if (kw.isEmpty()) {
        ShowWarningMessage(QStringLiteral("Enter a search phrase"));
        return;
    }
    const QString group = Trim(GroupEdit->text());
    // The duplicate test needs every row: the phrase waits for them.
    if (!m_list->listIn()) {
        // Group and phrase are stored as they are now, so the user can go on typing the next one
        // while the list is read.
        m_waitingAdds.append({group, kw});
        return;
    }
    addPhrase(group, kw);
}

// Shared by the Add button and listArrived(). The test and the append belong together, and both
// need the whole list in the table.
void TDataForm::addPhrase(const QString& group, const QString& kw)
{
    if (m_table->hasPhrase(kw)) {
        ShowWarningMessage(QStringLiteral("That search phrase has already been saved"));
        return;
    }
    m_table->append(group, kw);
}

void TDataForm::OkBtnClick()
{
    const QString kw = Trim(WordEdit->text());
    if (kw.isEmpty()) {
        ShowWarningMessage(
            QStringLiteral("Enter a search phrase, or double-click one in the list"));
        return;
    }
    // Adds made while the list is read follow it in: the phrase is handed
    // back once they are in the table.
    if (!m_list->listIn()) {
        m_okWaiting = true;
        return;
    }
    // Sent before the window closes, with the field that openFor() was given, so that the receiver
    // knows where the phrase belongs.
    Q_EMIT phraseChosen(whichButton, kw);
    accept();
}

QString TDataForm::unsavedChanges() const
{
    return m_list->unsavedChanges();
}

void TDataForm::finishSaving()
{
    m_list->finishSaving();
}

// Returns at once, as open() does not wait for the window to close; the answer comes later as
// phraseChosen, or not at all after Cancel. The first showing also starts the read of the list,
// through showEvent().
void TDataForm::openFor(PhraseField field, const QString& phrase)
{
    WordEdit->setText(phrase);
    whichButton = field;
    // An Ok from an earlier showing, left by Cancel, is not this one's.
    m_okWaiting = false;
    open();
}

// Both fields share the one checker.
void TDataForm::setSpellChecker(const std::shared_ptr<SpellChecker>& checker)
{
    GroupEdit->setSpellChecker(checker);
    WordEdit->setSpellChecker(checker);
}

void TDataForm::CloseBtnClick()
{
    reject();
}

// Either column fills both fields from the clicked row. An empty cell leaves its field alone, so a
// group typed before stays when the row has none.
void TDataForm::DataGridCellClick(int ACol, int ARow)
{
    Q_UNUSED(ACol);
    const SavedTableGrid grid(*m_table);
    const QString group = Trim(grid.Cells(SavedTable::GroupColumn, ARow));
    const QString phrase = Trim(grid.Cells(SavedTable::PhraseColumn, ARow));
    if (!group.isEmpty())
        GroupEdit->setText(group);
    if (!phrase.isEmpty())
        WordEdit->setText(phrase);
}

void TDataForm::DataGridDblClick(QPoint viewportPos)
{
    const QPoint cell = DataGrid->cellAt(viewportPos);
    // Row 0 is the heading, so only a double-click on a row from 1 up chooses a phrase.
    if (cell.y() < 1)
        return;
    DataGridRowChosen(cell.y());
}

// The phrase goes through WordEdit, so a chosen row takes the same way as a typed phrase: an empty
// one brings the warning, and one chosen too early waits for the list.
void TDataForm::DataGridRowChosen(int ARow)
{
    WordEdit->setText(SavedTableGrid(*m_table).Cells(SavedTable::PhraseColumn, ARow));
    OkBtnClick();
}

void TDataForm::FileBtnMouseUp()
{
    FilePopup->popup(FileBtn->mapToGlobal(QPoint(0, FileBtn->height())));
}

// Only shows or hides the band: the search text and the filter it set stay as they are.
void TDataForm::SearchBtnClick()
{
    SearchLayout->setVisible(!SearchLayout->isVisible());
}

void TDataForm::WordDeleteSelectedMIClick()
{
    const auto [top, bottom] = DataGrid->selectedRowRange();
    // Grid rows count the heading and the table's rows do not, so both ends go through tableRow().
    // Everything between them is deleted as one range.
    m_table->deleteRows(SavedTableGrid::tableRow(top), SavedTableGrid::tableRow(bottom));
}

// With nothing to clear there is no question. No is the default answer, so a stray Enter deletes
// nothing; after a Yes the data file follows the emptied table, which is why the question says it
// cannot be undone.
void TDataForm::ClearAllMIClick()
{
    if (m_table->hasNoPhrases())
        return;
    if (ConfirmMessage(
            QStringLiteral("Clear and delete all saved searches, this cannot be undone?"),
            DefaultAnswer::No))
        SetDataGrid();
}

void TDataForm::CopySelectedMIClick()
{
    const auto [top, bottom] = DataGrid->selectedRowRange();
    const int first = SavedTableGrid::tableRow(top);
    const int last = SavedTableGrid::tableRow(bottom);
    const QString text = m_table->phraseLines(first, last);
    if (text.isEmpty())
        return;
    CopyToClip(text);
    // Counted from the phrases and not from the lines of the text: a phrase may hold a line break,
    // so the two phrases "a" and "b\nc" make three lines but count as two.
    phrasesCopied(m_table->phrases(first, last).size());
}

void TDataForm::phrasesCopied(qint64 count)
{
    showDoneNote(StatusBar1, countText(count, QStringLiteral("phrase copied"),
                                       QStringLiteral("phrases copied")));
}

void TDataForm::addressesCopied(qint64 count)
{
    // With nothing copied there is no note, and whatever the status bar shows stays.
    if (count > 0)
        showDoneNote(StatusBar1, countText(count, QStringLiteral("address copied"),
                                           QStringLiteral("addresses copied")));
}

QStringList TDataForm::selectedPhrases() const
{
    const auto [top, bottom] = DataGrid->selectedRowRange();
    // Item by item: a phrase may hold a line break of its own.
    return m_table->phrases(SavedTableGrid::tableRow(top), SavedTableGrid::tableRow(bottom));
}

void TDataForm::SearchSelectedMIClick()
{
    const QStringList phrases = selectedPhrases();
    if (phrases.isEmpty())
        ShowWarningMessage(QStringLiteral("Select the phrases to search"));
    else
        Q_EMIT searchPhrasesRequested(phrases);
}

void TDataForm::CopySelectedAddressesMIClick()
{
    const QStringList phrases = selectedPhrases();
    if (phrases.isEmpty())
        ShowWarningMessage(QStringLiteral("Select the phrases to search"));
    else
        Q_EMIT copyPhraseAddressesRequested(phrases);
}

void TDataForm::CopyAllMIClick()
{
    const QString text = m_table->phraseLines();
    if (text.isEmpty())
        return;
    CopyToClip(text);
    // The last row is included in the range, hence the count less one.
    phrasesCopied(m_table->phrases(0, m_table->rowCount() - 1).size());
}

// Runs at each change of the text, and again when a column tick changes while there is text. Blank
// text, spaces included, means no filter.
void TDataForm::SearchEditChangeTracking()
{
    if (Trim(SearchEdit->text()).isEmpty()) {
        ClearFilters();
        return;
    }
    QList<int> columns;
    // Ticked captions are turned into column numbers by looking them up in the grid, so the items
    // given to DataColsCCBX in buildControls() must match the grid's headings. With no tick the
    // list of columns stays empty.
    for (int i = 0; i < DataColsCCBX->count(); ++i) {
        if (DataColsCCBX->isChecked(i))
            columns.append(GetColIndex(SavedTableGrid(*m_table), DataColsCCBX->caption(i)));
    }
    m_table->applyFilter(SearchEdit->text(), columns);
}

void TDataForm::ClearFilters()
{
    m_table->ClearFilters();
    // Clearing the field would send textChanged, and SearchEditChangeTracking() would call this
    // method again. The signals stay blocked until the method returns.
    const QSignalBlocker quiet(SearchEdit);
    SearchEdit->clear();
}

void TDataForm::DataColsCCBXCheckGroupSelected(int Index)
{
    Q_UNUSED(Index);
    // The new ticks are stored first. If that fails, the message has been shown and the filter is
    // left as it was.
    if (!reportFileErrors([this] { SaveCheckmarksToINI(DataColsCCBX, IniFile(SoftIniFile)); }))
        return;
    if (!Trim(SearchEdit->text()).isEmpty())
        SearchEditChangeTracking();
}

QString TDataForm::askSaveName(const QString& fileName, const QString& filter, const QString& ext)
{
    return askSaveFileName(this, WorkingDir, fileName, filter, ext);
}

void TDataForm::setWorkingDirFrom(const QString& fileName)
{
    // The folder is kept with a slash at its end: "C:/lists/a.txt" gives "C:/lists/".
    WorkingDir = QFileInfo(fileName).absolutePath() + u'/';
    SaveWorkingDir();
}

// True means that the warning has been shown and the caller must stop, before it asks for a file
// name.
bool TDataForm::warnIfTableEmpty() const
{
    if (!m_table->showsNoPhrase())
        return false;
    ShowWarningMessage(QStringLiteral("The data table is empty"));
    return true;
}

void TDataForm::SaveToDataFileMIClick()
{
    if (warnIfTableEmpty())
        return;
    const QString fname =
        askSaveName(QStringLiteral("saved-searches.tvns"), kDataFileFilter, QStringLiteral("tvns"));
    if (fname.isEmpty())
        return;
    startCommand(QStringLiteral("Saving "), fname, false);
    m_list->saveGrid(fname);
}

// Must be called before the list is asked to work: if the list reported the end at once, endWork()
// would come first, and this would then leave the File button disabled and the delay running. The
// button stays disabled until endWork(), so the File menu cannot start a second command meanwhile.
void TDataForm::startCommand(const QString& doing, const QString& fname, bool cancellable)
{
    FileBtn->setEnabled(false);
    startWork(doing + QFileInfo(fname).fileName() + QStringLiteral("..."), cancellable);
}

void TDataForm::LoadFromDataFileMIClick()
{
    const QString fname = fileDialogs().getOpenFileName(this, WorkingDir, kDataFileFilter);
    // An empty name means that the dialog was cancelled. Both tests come before startCommand(), as
    // nothing would end the work it announces if no load followed.
    if (fname.isEmpty() || !CheckFileExtention(fname, QStringLiteral("tvns")))
        return;
    // Loads and imports can be cancelled, by the panel's button or Escape; saves and exports pass
    // false and show no button.
    startCommand(QStringLiteral("Loading "), fname, true);
    m_list->loadGrid(fname);
}

void TDataForm::SaveToTextFileMIClick()
{
    if (warnIfTableEmpty())
        return;
    const QString fname =
        askSaveName(QStringLiteral("saved-searches.txt"), kTextFileFilter, QStringLiteral("txt"));
    if (fname.isEmpty())
        return;
    startCommand(QStringLiteral("Exporting to "), fname, false);
    m_list->exportText(fname);
}

void TDataForm::LoadFromTextFileMIClick()
{
    const QString fname = fileDialogs().getOpenFileName(this, WorkingDir, kTextFileFilter);
    if (fname.isEmpty() || !CheckFileExtention(fname, QStringLiteral("txt")))
        return;
    startCommand(QStringLiteral("Importing "), fname, true);
    m_list->importText(fname);
}

void TDataForm::LoadDefaultsMIClick()
{
    LoadDefaults();
}

void TDataForm::LoadDefaults()
{
    m_table->appendDefaults(defaultSaved());
}

void TDataForm::OpenWorkingMIClick()
{
    OpenWorkingDir();
}

void TDataForm::OpenInstallMIClick()
{
    ShellOpen(CurDir);
}
