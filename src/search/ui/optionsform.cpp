/*
 * Shows the options for opening addresses, and on OK checks them, writes them to the settings file
 * and announces them. openWith() fills the fields and opens the dialog; options() reads them back,
 * and accept() stores the result. The browser list and m_browsers belong together by position,
 * which the reading, enabling and checking methods all rely on. The address forms come from
 * m_book, which setRuleBook() replaces; fetched rules arrive in takeFetchedRules(), which writes
 * files and signals it, but leaves m_book as it is.
 */
#include "search/ui/optionsform.h"

#include "common/fileerror.h"
#include "common/inifile.h"
#include "common/messages.h"
#include "search/rulebundle.h"
#include "settings/appglobals.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// The combo box's items: the default browser first, the installed ones by
// name, another command last.
constexpr int kDefaultItem = 0;

// The icon may be an absolute path or a name to look up in the desktop's theme. An empty text or
// an unusable path gives an empty icon, and the browser is listed without one.
QIcon browserIcon(const QString& icon)
{
    if (icon.isEmpty())
        return {};
    if (QFileInfo(icon).isAbsolute()) {
        // Only a regular file: reading a FIFO or a device named by an entry
        // would block the window or never end.
        if (!QFileInfo(icon).isFile())
            return {};
        return QIcon(icon);
    }
    return QIcon::fromTheme(icon);
}

const QString kNoFlagsHint = QStringLiteral(
    "Not available: this browser's private window and profile options are not known");

// The address form's items hold the set's name; the items of sets that
// cannot be used are listed, disabled, with their problem as the tooltip.
constexpr int kRuleNameRole = Qt::UserRole;

} // namespace

TOptionsForm::TOptionsForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("OptionsForm"));
    setWindowTitle(QStringLiteral("Options"));

    BrowserCombo = new QComboBox(this);
    BrowserCombo->setObjectName(QStringLiteral("BrowserCombo"));
    CommandEdit = new QLineEdit(this);
    CommandEdit->setObjectName(QStringLiteral("CommandEdit"));
    CommandEdit->setPlaceholderText(QStringLiteral("Command, %u or %U for the addresses"));
    BrowserProblemLabel = new QLabel(this);
    BrowserProblemLabel->setObjectName(QStringLiteral("BrowserProblemLabel"));
    BrowserProblemLabel->setWordWrap(true);
    BrowserProblemLabel->hide();
    PrivateCB = new QCheckBox(QStringLiteral("Private window"), this);
    PrivateCB->setObjectName(QStringLiteral("PrivateCB"));
    ProfileLabel = new QLabel(QStringLiteral("Profile:"), this);
    ProfileEdit = new QLineEdit(this);
    ProfileEdit->setObjectName(QStringLiteral("ProfileEdit"));
    PauseSpin = new QSpinBox(this);
    PauseSpin->setObjectName(QStringLiteral("PauseSpin"));
    // The range also binds values set by code: a pause of 90000 handed to openWith() would show as
    // 60000, and OK would store that.
    PauseSpin->setRange(0, 60000);
    PauseSpin->setSingleStep(100);
    PauseSpin->setSuffix(QStringLiteral(" ms"));
    AskSpin = new QSpinBox(this);
    AskSpin->setObjectName(QStringLiteral("AskSpin"));
    AskSpin->setRange(0, 10000);
    // The special text replaces the lowest value of the range, so the range has to start at 0 for
    // "never ask" to mean 0.
    AskSpin->setSpecialValueText(QStringLiteral("never ask"));
    AskSpin->setSuffix(QStringLiteral(" addresses"));
    KeepHistoryCB = new QCheckBox(QStringLiteral("Keep a search history"), this);
    KeepHistoryCB->setObjectName(QStringLiteral("KeepHistoryCB"));
    RulesCombo = new QComboBox(this);
    RulesCombo->setObjectName(QStringLiteral("RulesCombo"));
    // A long name from the user's folder must not widen the window.
    RulesCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    RulesCombo->setMinimumContentsLength(16);
    RulesCombo->view()->setTextElideMode(Qt::ElideRight);
    RulesProblemLabel = new QLabel(this);
    RulesProblemLabel->setObjectName(QStringLiteral("RulesProblemLabel"));
    RulesProblemLabel->setWordWrap(true);
    RulesProblemLabel->hide();
    NewRulesBtn = new QPushButton(QStringLiteral("Check for new address rules"), this);
    NewRulesBtn->setObjectName(QStringLiteral("NewRulesBtn"));

    // Screen readers name the fields as the eye does: by label or hint.
    ProfileEdit->setAccessibleName(ProfileLabel->text());
    CommandEdit->setAccessibleName(CommandEdit->placeholderText());

    auto* profile = new QHBoxLayout;
    profile->addWidget(PrivateCB);
    profile->addSpacing(12);
    profile->addWidget(ProfileLabel);
    profile->addWidget(ProfileEdit, 1);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Open addresses with:"), BrowserCombo);
    form->addRow(QString(), CommandEdit);
    form->addRow(QString(), BrowserProblemLabel);
    form->addRow(QString(), profile);
    form->addRow(QStringLiteral("Pause between addresses:"), PauseSpin);
    form->addRow(QStringLiteral("Ask before opening more than:"), AskSpin);
    form->addRow(QString(), KeepHistoryCB);
    form->addRow(QStringLiteral("Address form:"), RulesCombo);
    form->addRow(QString(), RulesProblemLabel);
    auto* newRules = new QHBoxLayout;
    newRules->addWidget(NewRulesBtn);
    newRules->addStretch(1);
    form->addRow(QString(), newRules);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("OptionsButtons"));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OkBtn"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelBtn"));
    connect(buttons, &QDialogButtonBox::accepted, this, &TOptionsForm::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TOptionsForm::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch(1);
    layout->addWidget(buttons);
    setMinimumWidth(460);

    connect(BrowserCombo, &QComboBox::currentIndexChanged, this, &TOptionsForm::updateEnabled);
    // The command's first word decides whether the private window and profile can be offered, so
    // each change of the text is checked anew.
    connect(CommandEdit, &QLineEdit::textChanged, this, &TOptionsForm::updateEnabled);
    connect(RulesCombo, &QComboBox::currentIndexChanged, this, &TOptionsForm::showRuleProblem);
    connect(NewRulesBtn, &QPushButton::clicked, this, [this] {
        // One check at a time: the button comes back with the answer.
        NewRulesBtn->setEnabled(false);
        Q_EMIT newRulesRequested();
    });
    // Gives the list a current item before openWith() or setRuleBook() is first called.
    fillRuleSets(OpenOptions().addressRules);
}

void TOptionsForm::openWith(const OpenOptions& options)
{
    // Read at each opening and then left alone until the next, because item i + 1 of the list
    // stands for m_browsers[i]. Changing one without the other would store the wrong browser.
    m_browsers = installedBrowsers();
    BrowserCombo->clear();
    BrowserCombo->addItem(QStringLiteral("Default browser"));
    // Stays on the default browser when the stored one is no longer installed.
    int current = kDefaultItem;
    for (const DesktopBrowser& browser : std::as_const(m_browsers)) {
        // The count before the item is added is the index it will get. With two browsers they
        // become 1 and 2, and "Another command" becomes 3.
        if (options.browser == OpenOptions::Browser::Installed && browser.id == options.desktopId)
            current = BrowserCombo->count();
        BrowserCombo->addItem(browserIcon(browser.icon), browser.name);
    }
    BrowserCombo->addItem(QStringLiteral("Another command"));
    if (options.browser == OpenOptions::Browser::Command)
        current = BrowserCombo->count() - 1;
    BrowserCombo->setCurrentIndex(current);
    // Filled in even when another browser is chosen, so that a stored command is not lost by
    // pressing OK.
    CommandEdit->setText(options.command);
    PrivateCB->setChecked(options.privateWindow);
    ProfileEdit->setText(options.profile);
    PauseSpin->setValue(options.pauseMs);
    AskSpin->setValue(options.askAbove);
    KeepHistoryCB->setChecked(options.keepHistory);
    fillRuleSets(options.addressRules);
    // Called directly because the signals report changes alone. If the default browser stays
    // chosen, the last signal may have come while the list held just that one item.
    updateEnabled();
    // Returns at once; the outcome arrives through accept() or reject().
    open();
}

void TOptionsForm::setRuleBook(const AddressRuleBook& book)
{
    m_book = book;
    // The name is taken from the current item before the list is cleared, so a choice not yet
    // confirmed with OK survives a new rule book.
    fillRuleSets(RulesCombo->currentData(kRuleNameRole).toString());
}

void TOptionsForm::fillRuleSets(const QString& current)
{
    const QIcon warning = style()->standardIcon(QStyle::SP_MessageBoxWarning);
    // Clearing and filling would otherwise run showRuleProblem() on a half-built list. It is
    // called by hand at the end instead.
    QSignalBlocker blocker(RulesCombo);
    RulesCombo->clear();
    // The combo box has no method to disable a single item; its default model, a
    // QStandardItemModel, has.
    auto* model = qobject_cast<QStandardItemModel*>(RulesCombo->model());
    const auto addUnusable = [&](const QString& text, const QString& name, const QString& problem) {
        // The third argument is stored under Qt::UserRole, which is kRuleNameRole, so the plain
        // name can be read back whatever the shown text says.
        RulesCombo->addItem(warning, text, name);
        RulesCombo->setItemData(RulesCombo->count() - 1, problem, Qt::ToolTipRole);
        // A disabled item cannot be picked by the user, but setCurrentIndex() can still make it
        // the current one, as it may below.
        model->item(RulesCombo->count() - 1)->setEnabled(false);
    };
    int chosen = -1;
    for (const RuleSetEntry& entry : m_book.entries()) {
        if (entry.usable()) {
            // A usable set takes the choice even if an unusable one of the same name came earlier
            // in the list.
            if (entry.name == current)
                chosen = RulesCombo->count();
            RulesCombo->addItem(entry.name, entry.name);
            RulesCombo->setItemData(RulesCombo->count() - 1, entry.rules->description,
                                    Qt::ToolTipRole);
        } else {
            // An unusable entry is chosen when find() has nothing for the name, and then the first
            // such entry is kept.
            if (entry.name == current && chosen < 0 && !m_book.find(current))
                chosen = RulesCombo->count();
            // The problem names the file first, which the item's name already says.
            QString problem = entry.problem;
            const QString file = QFileInfo(entry.path).fileName() + QStringLiteral(": ");
            if (!entry.builtIn() && problem.startsWith(file))
                problem.remove(0, file.size());
            addUnusable(entry.name + QStringLiteral(" \u2014 ") + problem, entry.name,
                        entry.problem);
        }
    }
    // A stored name stays chosen until the user chooses another, so a set
    // that is back later is used again.
    if (chosen < 0) {
        chosen = RulesCombo->count();
        addUnusable(current + QStringLiteral(" (missing)"), current,
                    QStringLiteral("No address form named \"%1\" exists any more").arg(current));
    }
    RulesCombo->setCurrentIndex(chosen);
    showRuleProblem();
}

void TOptionsForm::showRuleProblem()
{
    const int index = RulesCombo->currentIndex();
    const auto* model = qobject_cast<QStandardItemModel*>(RulesCombo->model());
    // The index is tested first, since there is no item at -1 to ask.
    const bool usable = index >= 0 && model->item(index)->isEnabled();
    // The tooltip holds a description for a usable set and the problem for any other, so it is
    // shown here for the disabled items alone.
    RulesProblemLabel->setText(usable ? QString()
                                      : RulesCombo->itemData(index, Qt::ToolTipRole).toString());
    RulesProblemLabel->setVisible(!usable);
}

// Takes the answer to newRulesRequested(). The bundle is parsed as a whole, compared with the
// present book and confirmed by the user before a file is written.
void TOptionsForm::takeFetchedRules(bool reached, const QByteArray& body)
{
    // Done before the first return, so that each outcome leaves the button ready for another
    // check.
    NewRulesBtn->setEnabled(true);
    if (!reached) {
        ShowWarningMessage(QStringLiteral(
            "The published address rules could not be fetched: the maker's server did not "
            "answer in time or could not prove who it is. Nothing was changed."));
        return;
    }
    const RuleBundle bundle = parseRuleBundle(body);
    if (!bundle.problem.isEmpty()) {
        ShowErrorMessage(QStringLiteral("The published address rules were refused, and nothing "
                                        "was changed: ") +
                         bundle.problem + u'.');
        return;
    }
    const QList<RuleSetChange> changes = ruleSetChanges(m_book, bundle);
    if (changes.isEmpty()) {
        ShowInfoMessage(QStringLiteral("Your address forms match the published ones."));
        return;
    }
    const QString folder = addressRulesFolder(SoftIniFile);
    if (!ConfirmMessage(describeRuleSetChanges(changes, folder)))
        return;
    try {
        writeRuleSets(folder, changes);
    } catch (const FileError& error) {
        ShowErrorMessage(error.message() + u'.');
    }
    // Some files may have been written before one failed.
    Q_EMIT ruleSetsWritten();
}

// Reads the fields as they stand, without checking them; accept() does that. With the first item
// chosen, browser keeps the value a new OpenOptions has.
OpenOptions TOptionsForm::options() const
{
    OpenOptions options;
    const int index = BrowserCombo->currentIndex();
    if (index == BrowserCombo->count() - 1 && index > kDefaultItem) {
        options.browser = OpenOptions::Browser::Command;
    } else if (index > kDefaultItem && index - 1 < m_browsers.size()) {
        options.browser = OpenOptions::Browser::Installed;
        options.desktopId = m_browsers[index - 1].id;
    }
    // The command and the profile are kept even while their fields are disabled, so that they are
    // there again after a later change of browser.
    options.command = CommandEdit->text().trimmed();
    options.privateWindow = PrivateCB->isChecked();
    options.profile = ProfileEdit->text().trimmed();
    options.pauseMs = PauseSpin->value();
    options.askAbove = AskSpin->value();
    options.keepHistory = KeepHistoryCB->isChecked();
    // The name comes from the item's data, as the shown text may end in "(missing)" or a problem.
    options.addressRules = RulesCombo->currentData(kRuleNameRole).toString();
    return options;
}

// Each failed check returns with the dialog still open and the input kept. An address form that
// cannot be used does not hold up OK: its name is stored as it is.
void TOptionsForm::accept()
{
    const OpenOptions chosen = options();
    // browserProblem() passes over an empty command, so that no warning shows before the user has
    // typed; it has to be caught here.
    if (chosen.browser == OpenOptions::Browser::Command && chosen.command.isEmpty()) {
        ShowWarningMessage(QStringLiteral("Enter the command that opens the addresses"));
        CommandEdit->setFocus();
        return;
    }
    if (const QString problem = browserProblem(); !problem.isEmpty()) {
        ShowWarningMessage(problem);
        return;
    }
    try {
        writeOpenOptions(IniFile(SoftIniFile), chosen);
    } catch (const FileError& error) {
        ShowErrorMessage(error.message() + u'.');
        // When writing fails the dialog stays open and optionsChanged() is not sent, so nobody
        // acts on options that were not stored.
        return;
    }
    QDialog::accept();
    // Sent last, when the file is written and the dialog is closed.
    Q_EMIT optionsChanged(chosen);
}

void TOptionsForm::updateEnabled()
{
    const int index = BrowserCombo->currentIndex();
    // With just the default item in the list, index 0 is also the last one, and the second test
    // keeps it from counting as the command. An empty list gives -1 on both sides and is turned
    // away by the same test.
    const bool command = index == BrowserCombo->count() - 1 && index > kDefaultItem;
    CommandEdit->setEnabled(command);
    bool flags = false;
    if (command) {
        const std::optional<QStringList> words = splitExec(CommandEdit->text());
        // A command that cannot be split, or has no words, counts as a browser without known
        // options.
        flags = words && !words->isEmpty() && familyHasFlags(familyOfProgram(words->first()));
    } else if (index > kDefaultItem && index - 1 < m_browsers.size()) {
        flags = familyHasFlags(m_browsers[index - 1].family);
    }
    const QString problem = browserProblem();
    BrowserProblemLabel->setText(problem);
    BrowserProblemLabel->setVisible(!problem.isEmpty());
    // A shown window grows to the wrapped warning rather than clip it.
    if (isVisible() && !problem.isEmpty()) {
        // Makes the layout take in the label just shown before it is asked for its height.
        layout()->activate();
        // The height of wrapped text depends on the width, so it is asked for at the present one.
        // The window grows here but does not shrink when the warning goes.
        const int needed = layout()->totalHeightForWidth(width());
        if (needed > height())
            resize(width(), needed);
    }
    for (QWidget* w : {static_cast<QWidget*>(PrivateCB), static_cast<QWidget*>(ProfileLabel),
                       static_cast<QWidget*>(ProfileEdit)}) {
        // Disabling leaves the tick and the text in place, and they return with a browser that
        // supports them.
        w->setEnabled(flags);
        w->setToolTip(flags ? QString() : kNoFlagsHint);
    }
}

// Empty means that nothing speaks against the choice. updateEnabled() shows the text under the
// field, and accept() refuses to store the options while there is one.
QString TOptionsForm::browserProblem() const
{
    const int index = BrowserCombo->currentIndex();
    if (index == BrowserCombo->count() - 1 && index > kDefaultItem) {
        const QString command = CommandEdit->text().trimmed();
        const QString problem = command.isEmpty() ? QString() : execLineProblem(command);
        return problem.isEmpty() ? QString()
                                 : QStringLiteral("This command cannot be used: ") + problem;
    }
    if (index > kDefaultItem && index - 1 < m_browsers.size()) {
        const QString& problem = m_browsers[index - 1].problem;
        return problem.isEmpty()
                   ? QString()
                   : QStringLiteral("This browser's desktop entry cannot be used: ") + problem;
    }
    return {};
}
