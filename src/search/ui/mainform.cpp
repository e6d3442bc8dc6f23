/*
 * Lays out the main window at fixed pixel positions and turns what its widgets hold into a
 * SearchRequest for the runner. searchRequest() reads the widgets afresh for each search or copy;
 * the filters and the split have no widget here and live in m_filters and m_split. The way back,
 * from a pasted address or a recorded run, writes to the same widgets, so the period buttons'
 * handlers lock and unlock the dates then too. FormShow() has to be called for the first post type
 * to be ticked and the version check to be armed, which the next paint then starts.
 */
#include "search/ui/mainform.h"

#include "common/clipboard.h"
#include "common/clock.h"
#include "common/messages.h"
#include "common/shellopen.h"
#include "common/text.h"
#include "search/addressreader.h"
#include "search/searchrunner.h"
#include "search/ui/filtersform.h"
#include "settings/appglobals.h"
#include "widgets/checkgroup.h"
#include "widgets/donenote.h"
#include "widgets/fitroom.h"
#include "widgets/fonts.h"
#include "widgets/icons.h"
#include "widgets/rectangle.h"
#include "widgets/spelledit.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>

#include <utility>

namespace {

// The work area begins at this height and is 501 high; together they make the window's fixed 551.
constexpr int kToolbarHeight = 50;
// Both date fields start on this fixed day, not on today, and keep it until the user or a
// filled-in search sets another.
const QDate kInitialDate(2019, 9, 11);

// The user's short date format, always with the full year.
QString dateFormat()
{
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    // "yyyy" contains "yy" as well, so without this test a full year would be doubled to eight
    // letters. With it "dd/MM/yy" becomes "dd/MM/yyyy" and "dd/MM/yyyy" stays as it is.
    if (!format.contains(QStringLiteral("yyyy")))
        format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return format;
}

// Returns the widget under its own type, so that creating, naming and placing fit in one
// expression. The position counts from the parent's corner, and no layout moves the widget later:
// a change of one size has to be carried through to its neighbours by hand.
template <typename W> W* place(W* widget, const char* name, int x, int y, int w, int h)
{
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(x, y, w, h);
    return widget;
}

QLabel* label(QWidget* parent, const char* name, const QString& text, int x, int y, int w, int h)
{
    auto* l = place(new QLabel(text, parent), name, x, y, w, h);
    l->setFont(designFont(11));
    return l;
}

} // namespace

TMainForm::TMainForm(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Torvane - v") + SOFTVERSION);
    setFixedSize(319, 551);
    setFont(designFont(11));

    // Made before the widgets because the search, copy and paste slots use it without a null
    // check. The window as its parent is also the mark by which setSearchRunner() knows that it
    // may delete it.
    m_runner = new SearchRunner(this);
    buildToolbar();
    auto* area = place(new QWidget(this), "Layout2", 0, kToolbarHeight, 319, 501);
    buildWorkArea(area);

    // Centred in the part of the screen that panels and docks leave free. Without a screen the
    // window is not moved.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void TMainForm::buildToolbar()
{
    auto* bar = place(new QWidget(this), "Layout1", 0, 0, 319, kToolbarHeight);
    // Created before the buttons, since later siblings are stacked above earlier ones; made after
    // them it would cover them.
    Rectangle1 = place(new QFrame(bar), "Rectangle1", 0, 0, 319, kToolbarHeight);
    // A shade of the palette rather than a grey of its own, so that the bar
    // and its buttons' tool-tips and focus marks follow light and dark desktops.
    Rectangle1->setBackgroundRole(QPalette::Button);
    // The background role is painted by the frame itself just when it fills its own background.
    Rectangle1->setAutoFillBackground(true);

    // The index counts cells of 50 pixels from the left: 4 puts the history button at x = 200, and
    // the six buttons end at 300 of the bar's 319. Tab visits the buttons in the order they are
    // created here. An empty key sequence means no shortcut and a hint without keys.
    const auto tool = [this, bar](const char* name, int index, const QIcon& icon,
                                  const QString& hint, const QKeySequence& keys) {
        auto* b = place(new QToolButton(bar), name, index * 50, 0, 50, 50);
        b->setIcon(icon);
        b->setIconSize(QSize(32, 32));
        b->setAutoRaise(true);
        // The hint is written as the designer's tool-tips are, with "&&"
        // for one "&"; a screen reader reads the one.
        b->setAccessibleName(QString(hint).replace(QStringLiteral("&&"), QStringLiteral("&")));
        b->setToolTip(keys.isEmpty() ? hint
                                     : hint + QStringLiteral(" (") +
                                           keys.toString(QKeySequence::NativeText) + u')');
        // Reached by Tab but not taken by a click, which would move the focus
        // away from the phrase being typed.
        b->setFocusPolicy(Qt::TabFocus);
        if (!keys.isEmpty()) {
            // On the window, not the button, which may be hidden behind
            // another control's own use of the keys.
            auto* shortcut = new QShortcut(keys, this);
            // Going through click() gives the keys the same path as the mouse, and a disabled
            // button ignores both.
            connect(shortcut, &QShortcut::activated, b, &QToolButton::click);
        }
        return b;
    };
    CloseBtn =
        tool("CloseBtn", 0, appIcon(AppIcon::Close), QStringLiteral("Close the software"), {});
    AboutBtn = tool("AboutBtn", 1, appIcon(AppIcon::About), QStringLiteral("Software information"),
                    QKeySequence(Qt::CTRL | Qt::Key_I));
    HelpBtn = tool("HelpBtn", 2, appIcon(AppIcon::Help), QStringLiteral("Help videos && support"),
                   QKeySequence(Qt::Key_F1));
    FacebookAuthBtn =
        tool("FacebookAuthBtn", 3, makerLogo(),
             QStringLiteral("Visit Norvalt, the maker of Torvane, at " TORVANE_MAKER_HOST), {});
    // Has to follow the call of tool(), which gives each button 32 by 32.
    FacebookAuthBtn->setIconSize(QSize(30, 30));
    HistoryBtn = tool("HistoryBtn", 4, appIcon(AppIcon::History), QStringLiteral("Search history"),
                      QKeySequence(Qt::CTRL | Qt::Key_H));
    OptionsBtn = tool("OptionsBtn", 5, appIcon(AppIcon::Options), QStringLiteral("Options"),
                      QKeySequence(Qt::CTRL | Qt::Key_Comma));

    connect(CloseBtn, &QToolButton::clicked, this, &TMainForm::CloseBtnClick);
    connect(AboutBtn, &QToolButton::clicked, this, &TMainForm::AboutBtnClick);
    connect(HelpBtn, &QToolButton::clicked, this, &TMainForm::HelpBtnClick);
    connect(FacebookAuthBtn, &QToolButton::clicked, this, &TMainForm::FacebookAuthBtnClick);
    connect(HistoryBtn, &QToolButton::clicked, this, &TMainForm::HistoryBtnClick);
    connect(OptionsBtn, &QToolButton::clicked, this, &TMainForm::OptionsBtnClick);
}

// The order matters in places: the period panel needs Rectangle2 as its parent, and the badge
// needs the Search button with its width already set.
void TMainForm::buildWorkArea(QWidget* area)
{
    Label4 = label(area, "Label4", QStringLiteral("Search phrase:"), 18, 8, 169, 17);
    Search1Edit = place(new TSpellEdit(area), "Search1Edit", 18, 26, 247, 30);
    WordsBtn1 = place(new QToolButton(area), "WordsBtn1", 269, 26, 30, 30);
    Label3 = label(area, "Label3", QStringLiteral("Website or another search phrase: (optional)"),
                   18, 64, 263, 17);
    Search2Edit = place(new QLineEdit(area), "Search2Edit", 18, 83, 247, 30);
    TMSFMXButton1 = place(new QToolButton(area), "TMSFMXButton1", 269, 83, 30, 30);
    for (QToolButton* b : {WordsBtn1, TMSFMXButton1}) {
        b->setIcon(greenCheckIcon());
        b->setIconSize(QSize(16, 16));
        b->setToolTip(QStringLiteral("Saved searches"));
        b->setAccessibleName(b->toolTip());
    }
    // The two buttons share their hint; the field each serves tells them apart.
    WordsBtn1->setAccessibleDescription(Label4->text());
    TMSFMXButton1->setAccessibleDescription(Label3->text());
    // Named by the labels above them, for screen readers as for the eye.
    Label4->setBuddy(Search1Edit);
    Search1Edit->setAccessibleName(Label4->text());
    Label3->setBuddy(Search2Edit);
    Search2Edit->setAccessibleName(Label3->text());
    for (QLineEdit* edit : std::initializer_list<QLineEdit*>{Search1Edit, Search2Edit}) {
        // The clear button shows only over text, so the look-up of its icon in
        // the desktop's theme waits until there is text to clear.
        connect(
            edit, &QLineEdit::textChanged, edit, [edit] { edit->setClearButtonEnabled(true); },
            Qt::SingleShotConnection);
        // Sends the fields' events through eventFilter(), which starts a search from the keyboard
        // and looks at a paste before the first field gets it.
        edit->installEventFilter(this);
    }

    Label1 = label(area, "Label1", QStringLiteral("Post type:"), 18, 128, 81, 17);
    SelectAllCB =
        place(new QCheckBox(QStringLiteral("select all"), area), "SelectAllCB", 82, 127, 97, 19);
    SearchTypeGP = place(new TCheckGroup(area), "SearchTypeGP", 26, 139, 263, 124);
    // The items follow the order of postTypes(), and the rest of the class addresses them by
    // position: item i belongs to ticked[i] of a request. A list filled in another order would
    // search for the wrong types.
    QList<TCheckGroup::Item> items;
    for (const PostType& type : postTypes())
        items.append({type.caption, type.value});
    SearchTypeGP->setColumns(2);
    SearchTypeGP->setItems(items);

    Label2 = label(area, "Label2", QStringLiteral("Period:"), 18, 275, 81, 17);
    Rectangle2 = place(new TRectangle(QColor(0xDF, 0xDE, 0xD9), QColor(0x97, 0x97, 0x97), 1, area),
                       "Rectangle2", 16, 294, 284, 131);
    Rectangle2->setCornerRadius(5);
    // Comes after Rectangle2 is placed, because the panel's buttons and dates are its children and
    // its width limits their captions.
    buildPeriodPanel();

    SearchBtn =
        place(new QPushButton(QStringLiteral("Search"), area), "SearchBtn", 16, 438, 284, 41);

    connect(WordsBtn1, &QToolButton::clicked, this, &TMainForm::WordsBtn1Click);
    connect(TMSFMXButton1, &QToolButton::clicked, this, &TMainForm::TMSFMXButton1Click);
    connect(SelectAllCB, &QCheckBox::toggled, this, &TMainForm::SelectAllCBChange);
    connect(SearchBtn, &QPushButton::clicked, this, &TMainForm::SearchBtnClick);

    SearchBtnPopup = new QMenu(this);
    SearchBtnPopup->setObjectName(QStringLiteral("SearchBtnPopup"));
    QAction* search = SearchBtnPopup->addAction(QStringLiteral("Search"));
    search->setObjectName(QStringLiteral("SearchMI"));
    QAction* copy = SearchBtnPopup->addAction(QStringLiteral("Copy addresses"));
    copy->setObjectName(QStringLiteral("CopyAddressesMI"));
    // The window holds the action too, so its keys work with the menu closed.
    copy->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    copy->setShortcutContext(Qt::WindowShortcut);
    addAction(copy);
    // The menu item shares the button's slot, so both start the same search.
    connect(search, &QAction::triggered, this, &TMainForm::SearchBtnClick);
    connect(copy, &QAction::triggered, this, &TMainForm::CopyAddressesClick);
    QAction* paste = SearchBtnPopup->addAction(QStringLiteral("Paste a Facebook search address"));
    paste->setObjectName(QStringLiteral("PasteAddressMI"));
    paste->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V));
    paste->setShortcutContext(Qt::WindowShortcut);
    addAction(paste);
    connect(paste, &QAction::triggered, this, &TMainForm::PasteAddressClick);
    SearchBtnPopup->addSeparator();
    QAction* filters = SearchBtnPopup->addAction(QStringLiteral("Filters..."));
    filters->setObjectName(QStringLiteral("FiltersMI"));
    filters->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    filters->setShortcutContext(Qt::WindowShortcut);
    addAction(filters);
    connect(filters, &QAction::triggered, this, &TMainForm::FiltersClick);

    // A small mark in the button's corner, so a narrowed search is seen at a
    // glance without changing the button's text.
    FilterBadge = new QLabel(QStringLiteral("F"), SearchBtn);
    FilterBadge->setObjectName(QStringLiteral("FilterBadge"));
    FilterBadge->setAlignment(Qt::AlignCenter);
    // Measured from the button's right edge: 284 - 24 puts it at x = 260, and its width of 18
    // leaves 6 pixels free beside it.
    FilterBadge->setGeometry(SearchBtn->width() - 24, 4, 18, 18);
    // Without this a click on the badge would not reach the button below it, nor would a right
    // click open its menu.
    FilterBadge->setAttribute(Qt::WA_TransparentForMouseEvents);
    FilterBadge->hide();

    // The custom policy makes the button send a signal instead of handling the menu itself. The
    // point comes in the button's coordinates, while popup() wants those of the screen.
    SearchBtn->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(SearchBtn, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { SearchBtnPopup->popup(SearchBtn->mapToGlobal(at)); });
}

void TMainForm::buildPeriodPanel()
{
    // The group is exclusive: ticking one button unticks the old one, and both send toggled. The
    // old button reports first and the new one second, an order the handlers rely on when they
    // lock and unlock the dates.
    auto* group = new QButtonGroup(this);
    const auto radio = [this, group](const char* name, const QString& text, int x, int y, int w) {
        auto* b = place(new QRadioButton(text, Rectangle2), name, x, y, w, 19);
        group->addButton(b);
        return b;
    };
    AnytimeRB = radio("AnytimeRB", QStringLiteral("Anytime"), 13, 14, 81);
    ThisMonthRB = radio("ThisMonthRB", QStringLiteral("This month"), 85, 14, 97);
    ThisYearRB = radio("ThisYearRB", QStringLiteral("This year"), 191, 14, 97);
    LastMonthRB = radio("LastMonthRB", QStringLiteral("Last month"), 86, 40, 97);
    LastYearRB = radio("LastYearRB", QStringLiteral("Last year"), 191, 40, 97);
    CustomRB = radio("CustomRB", QStringLiteral("Custom time frame:"), 13, 70, 241);
    AnytimeRB->setChecked(true);

    StartDateEdit = place(new QDateEdit(kInitialDate, Rectangle2), "StartDateEdit", 35, 93, 95, 22);
    Label10 = label(Rectangle2, "Label10", QStringLiteral("to"), 142, 95, 25, 17);
    EndDateEdit = place(new QDateEdit(kInitialDate, Rectangle2), "EndDateEdit", 167, 93, 95, 22);
    for (QDateEdit* edit : {StartDateEdit, EndDateEdit}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(dateFormat());
        // Locked by hand to match the ticked Anytime, as the handlers that do this later are not
        // connected yet.
        edit->setEnabled(false);
        fitSpinBox(edit);
    }
    StartDateEdit->setAccessibleName(QStringLiteral("Start date"));
    EndDateEdit->setAccessibleName(QStringLiteral("End date"));

    // Each button's caption ends before the next button of its row begins,
    // whatever size the style draws the round indicator.
    const auto roomTo = [this](QWidget* button, const QWidget* next) {
        // The room runs from the button's own left edge to the next one's. Anytime gets 85 - 13 =
        // 72, less than the 81 it was placed with; the last button of a row gets what is left of
        // the panel, as in 284 - 191 = 93 for This year.
        return WidgetRoom{button, (next ? next->x() : Rectangle2->width()) - button->x()};
    };
    shrinkToRoom({roomTo(AnytimeRB, ThisMonthRB), roomTo(ThisMonthRB, ThisYearRB),
                  roomTo(ThisYearRB, nullptr), roomTo(LastMonthRB, LastYearRB),
                  roomTo(LastYearRB, nullptr), roomTo(CustomRB, nullptr)});

    // Connected after the initial tick, so that only the user's changes run the rules.
    connect(AnytimeRB, &QRadioButton::toggled, this, &TMainForm::AnytimeRBChange);
    // Each connection keeps its own copy of b, which RBChange() needs to tell a button being
    // ticked from one being unticked.
    for (QRadioButton* b : {ThisMonthRB, ThisYearRB, LastMonthRB, LastYearRB})
        connect(b, &QRadioButton::toggled, this, [this, b] { RBChange(b); });
    connect(CustomRB, &QRadioButton::toggled, this, &TMainForm::CustomRBChange);
}

void TMainForm::FormShow()
{
    // Later calls must not tick the first post type again over what the user has chosen since.
    if (m_shown)
        return;
    m_shown = true;
    SearchTypeGP->setChecked(0, true);
    // The version check waits for the window's first paint, so nothing here
    // has to pump events to let the window appear first.
    m_versionCheckDue = true;
    // Asks for a paint, so that the flag is noticed even if the window had been painted before
    // this call.
    update();
}

void TMainForm::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    // Reads the flag and clears it in one step, so the repaints that follow do not start the check
    // again. A paint that comes before FormShow() finds it unset and starts nothing.
    if (!std::exchange(m_versionCheckDue, false))
        return;
    // The check loads the network stack and TLS, which the window must not
    // wait for: it starts once the loop has handled what the first paint left
    // pending and come round again.
    QTimer::singleShot(0, this,
                       [this] { QTimer::singleShot(0, this, &TMainForm::versionCheckDue); });
}

SearchRequest TMainForm::searchRequest() const
{
    SearchRequest request;
    // The phrases go along as typed, not trimmed; the signals for the saved searches trim theirs.
    request.firstPhrase = Search1Edit->text();
    request.secondPhrase = Search2Edit->text();
    for (int i = 0; i < kPostTypeCount; ++i)
        request.ticked[i] = SearchTypeGP->isChecked(i);
    // Anytime has no branch of its own: with it ticked none matches, and the request keeps the
    // period it was created with.
    if (ThisMonthRB->isChecked())
        request.period = PeriodChoice::ThisMonth;
    else if (ThisYearRB->isChecked())
        request.period = PeriodChoice::ThisYear;
    else if (LastMonthRB->isChecked())
        request.period = PeriodChoice::LastMonth;
    else if (LastYearRB->isChecked())
        request.period = PeriodChoice::LastYear;
    else if (CustomRB->isChecked())
        request.period = PeriodChoice::Custom;
    // The dates are filled in whatever the period is, even while their fields are locked, so
    // period has to be looked at before they are used.
    request.dtStart = StartDateEdit->date();
    request.dtEnd = EndDateEdit->date();
    request.filters = m_filters;
    // Anytime cannot be split: the split waits for a period to be chosen.
    if (request.period != PeriodChoice::Anytime)
        request.split = m_split;
    return request;
}

// The Search button, its menu's first item and the keyboard in either phrase field all end here.
void TMainForm::SearchBtnClick()
{
    m_runner->run(searchRequest(), currentClock().now());
}

void TMainForm::CopyAddressesClick()
{
    const qint64 copied = m_runner->copyAddresses(searchRequest(), currentClock().today());
    // A result of zero or less shows no note, so the note stands for addresses that were really
    // copied.
    if (copied > 0)
        showDoneNote(SearchBtn, countText(copied, QStringLiteral("address copied"),
                                          QStringLiteral("addresses copied")));
}

void TMainForm::FiltersClick()
{
    // Created at the first use and then kept, which also makes the connection below happen once.
    // The window is its parent and deletes it.
    if (!m_filtersForm) {
        m_filtersForm = new TFiltersForm(this);
        connect(m_filtersForm, &TFiltersForm::filtersChosen, this, &TMainForm::setFilters);
    }
    // The last argument tells whether a period is chosen, since a split has nothing to divide
    // under Anytime.
    m_filtersForm->openWith(m_filters, m_split, !AnytimeRB->isChecked());
}

// The one place that changes the filters and the split, so that the badge and the tooltip stay in
// step with them. The Filters window, a pasted address and a recorded run all come through here.
// The split is stored whatever the period; searchRequest() leaves it out under Anytime.
void TMainForm::setFilters(const SearchFilters& filters, PeriodSplit split)
{
    m_filters = filters;
    m_split = split;
    QStringList shown;
    if (!filters.isEmpty())
        shown << filtersText(filters);
    if (split != PeriodSplit::None)
        shown << QStringLiteral("Period split ") + splitCaption(split);
    // Its style sheet is set when it first shows: a sheet brings Qt's
    // style-sheet machinery to the main window's creation.
    if (!shown.isEmpty() && FilterBadge->styleSheet().isEmpty()) {
        // A radius of 9 is half the badge's 18 pixels and makes it a circle.
        FilterBadge->setStyleSheet(QStringLiteral(
            "background: #2a6fdb; color: white; border-radius: 9px; font-weight: bold;"));
    }
    FilterBadge->setVisible(!shown.isEmpty());
    // The parts stand on lines of their own, and with neither filter nor split the empty text
    // takes the tooltip away.
    SearchBtn->setToolTip(shown.isEmpty() ? QString()
                                          : QStringLiteral("Filters: ") + shown.join(u'\n'));
}

// The explicit command reports each failure in a message, whereas a plain paste into the first
// field falls back to pasting the text.
void TMainForm::PasteAddressClick()
{
    const QString text = clipboardText();
    // A blank clipboard is caught here to get a message of its own instead of the reader's.
    if (Trim(text).isEmpty()) {
        ShowWarningMessage(QStringLiteral("The clipboard holds no Facebook search address"));
        return;
    }
    // The address is read with the runner's own rule book, the same object that runs the searches.
    const ReadAddress read = readSearchAddress(Trim(text), m_runner->ruleBook());
    if (!read.ok())
        ShowWarningMessage(read.problem);
    else
        takeAddress(read);
}

bool TMainForm::takeAddress(const QString& text)
{
    const ReadAddress read = readSearchAddress(Trim(text), m_runner->ruleBook());
    if (!read.ok())
        return false;
    takeAddress(read);
    // True even when the overload refused the address for its unknown pieces: the user has been
    // warned by then, and eventFilter() must still keep the text out of the phrase field.
    return true;
}

void TMainForm::takeAddress(const ReadAddress& read)
{
    if (!read.unknown.isEmpty()) {
        // The pieces come from outside: each is cut short and only the first
        // few are named, so that a crafted address cannot fill the screen.
        constexpr int kNamed = 10;
        QStringList named;
        // With 13 unknown pieces the first ten are named and "3 more" follows; with ten or fewer
        // all are named. A piece of more than 40 characters is cut to 40 and an ellipsis.
        for (const QString& key : read.unknown.first(qMin(read.unknown.size(), kNamed))) {
            const QString shown = key.size() > 40 ? QString(key.left(40) + u'\u2026') : key;
            named << u'"' + shown + u'"';
        }
        if (read.unknown.size() > kNamed)
            named << QStringLiteral("%1 more").arg(read.unknown.size() - kNamed);
        ShowWarningMessage(
            QStringLiteral("The address holds pieces Torvane cannot read: %1. Nothing was changed.")
                .arg(named.join(QStringLiteral(", "))));
        // Leaves before a widget is touched, so an address is taken over as a whole or not at all.
        return;
    }
    fillFromAddress(read);
}

void TMainForm::fillFromAddress(const ReadAddress& read)
{
    const SearchRequest request = requestFromAddress(read);
    Search1Edit->setText(request.firstPhrase);
    // A phrase left here from before would otherwise become part of the next search.
    Search2Edit->clear();
    for (int i = 0; i < kPostTypeCount; ++i)
        SearchTypeGP->setChecked(i, request.ticked[i]);
    // The split in force is handed back unchanged, while fillFrom() takes over the one of the
    // record.
    setFilters(request.filters, m_split);
    if (request.period == PeriodChoice::Anytime) {
        AnytimeRB->setChecked(true);
        return;
    }
    // Ticked before the dates are set; if it was not ticked yet, CustomRBChange() now unlocks
    // their fields. If it was, they are unlocked already.
    CustomRB->setChecked(true);
    StartDateEdit->setDate(request.dtStart);
    EndDateEdit->setDate(request.dtEnd);
}

void TMainForm::setSearchRunner(SearchRunner* runner)
{
    // Deletes the runner the window made for itself. One handed in belongs to its giver as long as
    // it has another parent, and it must not be null, since the slots use it unchecked.
    if (m_runner->parent() == this)
        delete m_runner;
    m_runner = runner;
}

void TMainForm::fillFrom(const SearchRecord& record)
{
    const SearchRequest& request = record.request;
    Search1Edit->setText(request.firstPhrase);
    Search2Edit->setText(request.secondPhrase);
    for (int i = 0; i < kPostTypeCount; ++i)
        SearchTypeGP->setChecked(i, request.ticked[i]);
    setFilters(request.filters, request.split);
    // The dates the run resolved to are put back, not its choice. A "Last month" run from March
    // returns as a custom period in February; ticking Last month again in April would search
    // March.
    const ResolvedDates dates = resolvedDates(record);
    // Without a valid first date there is nothing to put into the fields, so the period falls back
    // to Anytime.
    if (request.period == PeriodChoice::Anytime || !dates.from.isValid()) {
        AnytimeRB->setChecked(true);
        return;
    }
    CustomRB->setChecked(true);
    StartDateEdit->setDate(dates.from);
    EndDateEdit->setDate(dates.to);
}

// Returning true swallows the key press, and that happens when the clipboard's text was taken as
// an address. Any other paste goes on to the field. The clipboard is read last, after the field
// and the keys have matched.
bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    // The edit would paste the address as a phrase; the window reads it first.
    if (watched == Search1Edit && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste) &&
        takeAddress(clipboardText()))
        return true;
    // One m_enter serves both fields and is told with each event which of them it came from. The
    // event still goes on to the field after the search was started.
    if ((watched == Search1Edit || watched == Search2Edit) && m_enter.completes(watched, event))
        SearchBtnClick();
    return QWidget::eventFilter(watched, event);
}

void TMainForm::WordsBtn1Click()
{
    Q_EMIT savedSearchesRequested(PhraseField::Search, Trim(Search1Edit->text()));
}

void TMainForm::TMSFMXButton1Click()
{
    Q_EMIT savedSearchesRequested(PhraseField::Site, Trim(Search2Edit->text()));
}

void TMainForm::setPhrase(PhraseField field, const QString& phrase)
{
    (field == PhraseField::Search ? Search1Edit : Search2Edit)->setText(phrase);
}

void TMainForm::setSpellChecker(std::shared_ptr<SpellChecker> checker)
{
    Search1Edit->setSpellChecker(std::move(checker));
}

// Unticking the box also clears the types the user had ticked one by one.
void TMainForm::SelectAllCBChange()
{
    // The box does not follow the items: it ticks or unticks them all.
    if (SelectAllCB->isChecked())
        SearchTypeGP->checkAll();
    else
        SearchTypeGP->uncheckAll();
}

// Runs when Anytime is ticked and when it is unticked. From Anytime to This month it first unlocks
// the dates, and RBChange() for This month, which reports second, locks them again.
void TMainForm::AnytimeRBChange()
{
    const bool on = AnytimeRB->isChecked();
    StartDateEdit->setEnabled(!on);
    EndDateEdit->setEnabled(!on);
}

void TMainForm::RBChange(QRadioButton* sender)
{
    // The button being left reports too; acting on that would lock the dates the newly ticked
    // button may need.
    if (!sender->isChecked())
        return;
    StartDateEdit->setEnabled(false);
    EndDateEdit->setEnabled(false);
}

// While Custom is ticked the four fixed periods are disabled, so the user gets back to them by way
// of Anytime. When Custom is unticked the dates are left alone here, as the button that takes over
// sets them.
void TMainForm::CustomRBChange()
{
    const bool on = CustomRB->isChecked();
    for (QRadioButton* b : {ThisMonthRB, ThisYearRB, LastMonthRB, LastYearRB})
        b->setEnabled(!on);
    // Coming straight from a fixed period the dates would stay locked.
    if (on) {
        StartDateEdit->setEnabled(true);
        EndDateEdit->setEnabled(true);
    }
}

void TMainForm::HelpBtnClick()
{
    ShowWebpage(HelpURL);
}

void TMainForm::FacebookAuthBtnClick()
{
    ShowWebpage(NorvaltURL);
}

void TMainForm::CloseBtnClick()
{
    close();
}

void TMainForm::AboutBtnClick()
{
    Q_EMIT aboutRequested();
}

void TMainForm::HistoryBtnClick()
{
    Q_EMIT historyRequested();
}

void TMainForm::OptionsBtnClick()
{
    Q_EMIT optionsRequested();
}

// The leading :: in the body picks the global function; without it the method would call itself
// without end.
void TMainForm::OpenWorkingDir()
{
    ::OpenWorkingDir();
}

void TMainForm::SaveWorkingDir()
{
    ::SaveWorkingDir();
}
