/*
 * A dialog for editing the search filters and the split of the period. The constructor builds the
 * widgets, and idEdit ties each ID field to a member of SearchFilters in the list m_ids, which
 * filling, clearing and reading then walk. openWith loads the current values and shows the dialog
 * without waiting for an answer. On OK, accept() checks the input and either keeps the dialog open
 * with a warning or closes it and emits filtersChosen. Cancel emits nothing, so the caller's
 * filters stay as they were.
 */
#include "search/ui/filtersform.h"

#include "common/messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Also points *form at the new box's layout, so the rows added after a call land in the newest
// group.
QGroupBox* group(const QString& title, QWidget* parent, QFormLayout** form)
{
    auto* box = new QGroupBox(title, parent);
    *form = new QFormLayout(box);
    return box;
}

} // namespace

TFiltersForm::TFiltersForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FiltersForm"));
    setWindowTitle(QStringLiteral("Filters"));

    QFormLayout* form = nullptr;
    QGroupBox* postsAndPhotos = group(QStringLiteral("Top, Posts and Photos"), this, &form);
    // The row label is what the user sees; the second text is the name handed to parseFacebookId
    // when the field is checked. The order of the idEdit calls is the order in which accept()
    // checks the fields.
    form->addRow(QStringLiteral("Posts by (ID):"),
                 idEdit("AuthorEdit", QStringLiteral("Posts by"), &SearchFilters::authorId));

    QGroupBox* posts = group(QStringLiteral("Top and Posts"), this, &form);
    PublicCB = new QCheckBox(QStringLiteral("Public posts only"), posts);
    PublicCB->setObjectName(QStringLiteral("PublicCB"));
    form->addRow(PublicCB);
    form->addRow(QStringLiteral("In group (ID):"),
                 idEdit("GroupEdit", QStringLiteral("In group"), &SearchFilters::groupId));
    NewestCB = new QCheckBox(QStringLiteral("Newest first"), posts);
    NewestCB->setObjectName(QStringLiteral("NewestCB"));
    form->addRow(NewestCB);

    QGroupBox* tagged = group(QStringLiteral("Top, Posts, Photos and Videos"), this, &form);
    form->addRow(
        QStringLiteral("Tagged location (ID):"),
        idEdit("LocationEdit", QStringLiteral("Tagged location"), &SearchFilters::locationId));

    QGroupBox* people = group(QStringLiteral("People"), this, &form);
    form->addRow(QStringLiteral("City (ID):"),
                 idEdit("CityEdit", QStringLiteral("City"), &SearchFilters::cityId));
    form->addRow(QStringLiteral("Employer (ID):"),
                 idEdit("EmployerEdit", QStringLiteral("Employer"), &SearchFilters::employerId));
    form->addRow(QStringLiteral("School (ID):"),
                 idEdit("SchoolEdit", QStringLiteral("School"), &SearchFilters::schoolId));
    form->addRow(
        QStringLiteral("Friends of (ID):"),
        idEdit("FriendsOfEdit", QStringLiteral("Friends of"), &SearchFilters::friendsOfId));

    QGroupBox* pages = group(QStringLiteral("Pages"), this, &form);
    VerifiedCB = new QCheckBox(QStringLiteral("Verified pages only"), pages);
    VerifiedCB->setObjectName(QStringLiteral("VerifiedCB"));
    form->addRow(VerifiedCB);
    form->addRow(QStringLiteral("Category (ID):"),
                 idEdit("CategoryEdit", QStringLiteral("Category"), &SearchFilters::categoryId));

    QGroupBox* videos = group(QStringLiteral("Videos"), this, &form);
    VideoSourceCombo = new QComboBox(videos);
    VideoSourceCombo->setObjectName(QStringLiteral("VideoSourceCombo"));
    // The entries must stand in the order of the VideoSource values, because the index is cast to
    // and from that type. A new entry in the wrong place would silently choose another source.
    VideoSourceCombo->addItems({QStringLiteral("Any"), QStringLiteral("Live"),
                                QStringLiteral("Episodes"), QStringLiteral("From your feed")});
    form->addRow(QStringLiteral("Source:"), VideoSourceCombo);

    QGroupBox* events = group(QStringLiteral("Events"), this, &form);
    form->addRow(QStringLiteral("At location (ID):"),
                 idEdit("EventsLocationEdit", QStringLiteral("Events at"),
                        &SearchFilters::eventsLocationId));

    QGroupBox* period = group(QStringLiteral("Period"), this, &form);
    SplitCombo = new QComboBox(period);
    SplitCombo->setObjectName(QStringLiteral("SplitCombo"));
    // Same rule for PeriodSplit: index 2, Weeks, is read back as PeriodSplit::Weeks.
    SplitCombo->addItems({QStringLiteral("None"), QStringLiteral("Days"), QStringLiteral("Weeks"),
                          QStringLiteral("Months")});
    form->addRow(QStringLiteral("Split the period into:"), SplitCombo);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OkBtn"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelBtn"));
    // A button with the reset role triggers neither accepted nor rejected, so the dialog stays
    // open and the click needs its own connection below.
    QPushButton* clear =
        buttons->addButton(QStringLiteral("Clear filters"), QDialogButtonBox::ResetRole);
    clear->setObjectName(QStringLiteral("ClearFiltersBtn"));
    // Leads to the accept() of this class, which closes the dialog only once the input has passed
    // its checks.
    connect(buttons, &QDialogButtonBox::accepted, this, &TFiltersForm::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TFiltersForm::reject);
    connect(clear, &QPushButton::clicked, this, &TFiltersForm::ClearFiltersClick);

    auto* grid = new QGridLayout;
    grid->addWidget(postsAndPhotos, 0, 0);
    grid->addWidget(posts, 1, 0);
    grid->addWidget(tagged, 2, 0);
    grid->addWidget(period, 3, 0);
    // People has the most rows and spans two grid rows, beside the first two groups on the left.
    grid->addWidget(people, 0, 1, 2, 1);
    grid->addWidget(pages, 2, 1);
    grid->addWidget(videos, 3, 1);
    grid->addWidget(events, 4, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
}

// Creates an ID field and registers it with the member it edits. This one call is enough for the
// field to be filled, cleared and read, so a new ID filter needs no change in those methods.
QLineEdit* TFiltersForm::idEdit(const char* objectName, const QString& name,
                                QString SearchFilters::*member)
{
    // The dialog is only the first parent; adding the field to a form row moves it into that
    // group's box.
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QLatin1String(objectName));
    edit->setPlaceholderText(QStringLiteral("numeric ID or its address"));
    m_ids.append({edit, name, member});
    return edit;
}

// Sets every input anew, so edits left over from a cancelled visit do not reappear.
void TFiltersForm::openWith(const SearchFilters& filters, PeriodSplit split, bool canSplit)
{
    for (const IdField& field : std::as_const(m_ids))
        field.edit->setText(filters.*field.member);
    PublicCB->setChecked(filters.publicOnly);
    NewestCB->setChecked(filters.newestFirst);
    VerifiedCB->setChecked(filters.verifiedOnly);
    VideoSourceCombo->setCurrentIndex(int(filters.videoSource));
    // Without a period to split, the choice is forced to None and locked. Pressing OK then reports
    // None, even if split held something else.
    SplitCombo->setCurrentIndex(canSplit ? int(split) : 0);
    SplitCombo->setEnabled(canSplit);
    SplitCombo->setToolTip(canSplit ? QString()
                                    : QStringLiteral("Anytime cannot be split; choose a period"));
    // open() returns at once and the dialog blocks only its parent window; the result arrives
    // later through filtersChosen.
    open();
}

// Changes the inputs only, the split included. Nothing is reported until OK, so Cancel still
// undoes the clearing.
void TFiltersForm::ClearFiltersClick()
{
    for (const IdField& field : std::as_const(m_ids))
        field.edit->clear();
    for (QCheckBox* box : {PublicCB, NewestCB, VerifiedCB})
        box->setChecked(false);
    VideoSourceCombo->setCurrentIndex(0);
    SplitCombo->setCurrentIndex(0);
}

void TFiltersForm::accept()
{
    // Values are collected in a fresh object, so a check that fails halfway leaves nothing partly
    // applied.
    SearchFilters filters;
    for (const IdField& field : std::as_const(m_ids)) {
        // A blank field means no filter: its member keeps the default of the fresh object and the
        // text is not parsed.
        if (field.edit->text().trimmed().isEmpty())
            continue;
        const ParsedId id = parseFacebookId(field.edit->text(), field.name);
        if (!id.ok()) {
            // Stops at the first field that fails, so one warning appears at a time. The text is
            // selected so that typing replaces it, and the dialog stays open because
            // QDialog::accept() has not been reached.
            ShowWarningMessage(id.message);
            field.edit->setFocus();
            field.edit->selectAll();
            return;
        }
        // Stores the digits the parser returned rather than the typed text, which may be a whole
        // address.
        filters.*field.member = id.digits;
    }
    filters.publicOnly = PublicCB->isChecked();
    filters.newestFirst = NewestCB->isChecked();
    filters.verifiedOnly = VerifiedCB->isChecked();
    filters.videoSource = VideoSource(VideoSourceCombo->currentIndex());
    // Tests the filters against each other, which makes sense only when all of them have been
    // read. No single field is at fault, so the focus stays where it is.
    if (const QString clash = checkFilters(filters); !clash.isEmpty()) {
        ShowWarningMessage(clash);
        return;
    }
    // The base class closes the dialog before the signal goes out, so a receiver that opens a
    // window of its own does not do so on top of this one.
    QDialog::accept();
    Q_EMIT filtersChosen(filters, PeriodSplit(SplitCombo->currentIndex()));
}
