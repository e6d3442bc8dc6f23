/*
 * Lets the user edit the open options and stores them. openWith fills the widgets from an
 * OpenOptions and shows the window without waiting; options() reads the widgets back, and accept
 * writes that result to the settings file before announcing it. The combo box and m_browsers are
 * filled together, since both reading and enabling turn a combo index into a list position.
 * SoftIniFile must hold its path before Ok is pressed.
 */
#include "search/ui/optionsform.h"

#include "common/fileerror.h"
#include "common/inifile.h"
#include "common/messages.h"
#include "settings/appglobals.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The combo box's items: the default browser first, the installed ones by
// name, another command last.
constexpr int kDefaultItem = 0;

QIcon browserIcon(const QString& icon)
{
    // An icon is either an absolute file path or a name to look up in the icon theme; an empty one
    // gives a null icon, so the item shows only its text.
    if (icon.isEmpty())
        return {};
    if (QFileInfo(icon).isAbsolute())
        return QIcon(icon);
    return QIcon::fromTheme(icon);
}

const QString kNoFlagsHint = QStringLiteral(
    "Not available: this browser's private window and profile options are not known");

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
    PrivateCB = new QCheckBox(QStringLiteral("Private window"), this);
    PrivateCB->setObjectName(QStringLiteral("PrivateCB"));
    ProfileLabel = new QLabel(QStringLiteral("Profile:"), this);
    ProfileEdit = new QLineEdit(this);
    ProfileEdit->setObjectName(QStringLiteral("ProfileEdit"));
    PauseSpin = new QSpinBox(this);
    PauseSpin->setObjectName(QStringLiteral("PauseSpin"));
    PauseSpin->setRange(0, 60000);
    PauseSpin->setSingleStep(100);
    PauseSpin->setSuffix(QStringLiteral(" ms"));
    AskSpin = new QSpinBox(this);
    AskSpin->setObjectName(QStringLiteral("AskSpin"));
    AskSpin->setRange(0, 10000);
    // The special text replaces the number at the spin box's minimum, so a value of 0 reads "never
    // ask".
    AskSpin->setSpecialValueText(QStringLiteral("never ask"));
    AskSpin->setSuffix(QStringLiteral(" addresses"));
    KeepHistoryCB = new QCheckBox(QStringLiteral("Keep a search history"), this);
    KeepHistoryCB->setObjectName(QStringLiteral("KeepHistoryCB"));

    auto* profile = new QHBoxLayout;
    profile->addWidget(PrivateCB);
    profile->addSpacing(12);
    profile->addWidget(ProfileLabel);
    profile->addWidget(ProfileEdit, 1);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Open addresses with:"), BrowserCombo);
    form->addRow(QString(), CommandEdit);
    form->addRow(QString(), profile);
    form->addRow(QStringLiteral("Pause between addresses:"), PauseSpin);
    form->addRow(QStringLiteral("Ask before opening more than:"), AskSpin);
    form->addRow(QString(), KeepHistoryCB);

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

    // Both signals matter: the combo decides whether a command applies, and the command's text
    // decides which program's options are offered.
    connect(BrowserCombo, &QComboBox::currentIndexChanged, this, &TOptionsForm::updateEnabled);
    connect(CommandEdit, &QLineEdit::textChanged, this, &TOptionsForm::updateEnabled);
}

void TOptionsForm::openWith(const OpenOptions& options)
{
    // Read afresh at each opening and kept until the next, because combo index n stands for
    // m_browsers[n - 1]. With three browsers, 0 is the default, 1 to 3 are the browsers and 4 is
    // the command.
    m_browsers = installedBrowsers();
    BrowserCombo->clear();
    BrowserCombo->addItem(QStringLiteral("Default browser"));
    // Stays at the default item when the stored desktop id matches none of the installed browsers;
    // pressing Ok then stores the default browser.
    int current = kDefaultItem;
    for (const DesktopBrowser& browser : std::as_const(m_browsers)) {
        // Taken before the item is added, so the count is the index the item is about to get.
        if (options.browser == OpenOptions::Browser::Installed && browser.id == options.desktopId)
            current = BrowserCombo->count();
        BrowserCombo->addItem(browserIcon(browser.icon), browser.name);
    }
    BrowserCombo->addItem(QStringLiteral("Another command"));
    if (options.browser == OpenOptions::Browser::Command)
        current = BrowserCombo->count() - 1;
    BrowserCombo->setCurrentIndex(current);
    CommandEdit->setText(options.command);
    PrivateCB->setChecked(options.privateWindow);
    ProfileEdit->setText(options.profile);
    // The spin box clamps to its range: a stored pause of 70000 shows, and is later saved, as
    // 60000.
    PauseSpin->setValue(options.pauseMs);
    AskSpin->setValue(options.askAbove);
    KeepHistoryCB->setChecked(options.keepHistory);
    // Needed even with the signals connected: setting an index or a text equal to the present one
    // emits nothing, so the enabled state could otherwise be left from before.
    updateEnabled();
    open();
}

OpenOptions TOptionsForm::options() const
{
    OpenOptions options;
    const int index = BrowserCombo->currentIndex();
    // The last item is the command, but only when it isn't also the first: an empty combo has
    // index -1, and one holding just the default has index 0, so both fall through to the default
    // browser.
    if (index == BrowserCombo->count() - 1 && index > kDefaultItem) {
        options.browser = OpenOptions::Browser::Command;
    } else if (index > kDefaultItem && index - 1 < m_browsers.size()) {
        options.browser = OpenOptions::Browser::Installed;
        options.desktopId = m_browsers[index - 1].id;
    }
    // Command, private window and profile are read whichever browser is chosen, even from disabled
    // widgets, so switching browsers doesn't lose them.
    options.command = CommandEdit->text().trimmed();
    options.privateWindow = PrivateCB->isChecked();
    options.profile = ProfileEdit->text().trimmed();
    options.pauseMs = PauseSpin->value();
    options.askAbove = AskSpin->value();
    options.keepHistory = KeepHistoryCB->isChecked();
    return options;
}

void TOptionsForm::accept()
{
    const OpenOptions chosen = options();
    // Checked after trimming, so a command of blanks alone is refused too. The window stays open
    // with the cursor in the field.
    if (chosen.browser == OpenOptions::Browser::Command && chosen.command.isEmpty()) {
        ShowWarningMessage(QStringLiteral("Enter the command that opens the addresses"));
        CommandEdit->setFocus();
        return;
    }
    try {
        // Writing comes before closing: when it throws, the window stays open with the user's
        // input and optionsChanged isn't emitted.
        writeOpenOptions(IniFile(SoftIniFile), chosen);
    } catch (const FileError& error) {
        ShowErrorMessage(error.message() + u'.');
        return;
    }
    QDialog::accept();
    Q_EMIT optionsChanged(chosen);
}

void TOptionsForm::updateEnabled()
{
    // Also runs while openWith is filling the combo, when the item count is still growing; the
    // index tests here and the size test below keep a half-filled list from being misread.
    const int index = BrowserCombo->currentIndex();
    const bool command = index == BrowserCombo->count() - 1 && index > kDefaultItem;
    CommandEdit->setEnabled(command);
    bool flags = false;
    if (command) {
        const std::optional<QStringList> words = splitExec(CommandEdit->text());
        // Text that can't be split, or that holds no words, counts as a program without known
        // options; the order of the tests keeps first() off an empty list.
        flags = words && !words->isEmpty() && familyHasFlags(familyOfProgram(words->first()));
    } else if (index > kDefaultItem && index - 1 < m_browsers.size()) {
        flags = familyHasFlags(m_browsers[index - 1].family);
    }
    // The casts give the braced list one element type, which the loop needs because the three
    // widgets are of different classes.
    for (QWidget* w : {static_cast<QWidget*>(PrivateCB), static_cast<QWidget*>(ProfileLabel),
                       static_cast<QWidget*>(ProfileEdit)}) {
        w->setEnabled(flags);
        w->setToolTip(flags ? QString() : kNoFlagsHint);
    }
}
