#include "app/startup.h"

#include "common/messages.h"
#include "common/spellchecker.h"
#include "saved/ui/dataform.h"
#include "search/ui/mainform.h"
#include "settings/appglobals.h"
#include "shell/ui/aboutform.h"
#include "shell/ui/versionform.h"
#include "shell/versioncheck.h"

#include <QEvent>
#include <QLocale>
#include <QTimer>

TMainForm* MainForm = nullptr;
TVersionForm* VersionForm = nullptr;
TAboutForm* AboutForm = nullptr;
TDataForm* DataForm = nullptr;

namespace {

// Asks before the main window closes, and the program ends, while the newest
// change of the saved searches could not be written to the data file.
class UnsavedListGuard final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Close || !DataForm)
            return QObject::eventFilter(watched, event);
        const QString problem = DataForm->unsavedChanges();
        if (!problem.isEmpty() &&
            !ConfirmMessage(problem +
                            QStringLiteral(".\n\nThe latest changes to the saved searches are "
                                           "not in that file. Quit anyway?"))) {
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

void startVersionCheck()
{
    try {
        VersionChecker* checker = CheckVersion();
        QObject::connect(checker, &VersionChecker::newerVersionFound, VersionForm,
                         &TVersionForm::open);
    } catch (...) {
        // The version check must never stop the program from being used.
    }
}

} // namespace

void CreateWindows()
{
    MainForm = new TMainForm;
    VersionForm = new TVersionForm(MainForm);
    AboutForm = new TAboutForm(MainForm);
    DataForm = new TDataForm(MainForm);

    // One checker for every phrase field, so a word added in one is known in
    // all; none when no dictionary is installed.
    const std::shared_ptr<SpellChecker> spelling =
        SpellChecker::forLocale(systemDictionaryFolders(), QLocale::system().name(), UserWordsFile);
    MainForm->setSpellChecker(spelling);
    DataForm->setSpellChecker(spelling);

    QObject::connect(MainForm, &TMainForm::savedSearchesRequested, DataForm, &TDataForm::openFor);
    QObject::connect(DataForm, &TDataForm::phraseChosen, MainForm, &TMainForm::setPhrase);
    QObject::connect(MainForm, &TMainForm::aboutRequested, AboutForm, &TAboutForm::open);
    QObject::connect(MainForm, &TMainForm::versionCheckDue, MainForm, &startVersionCheck);
    MainForm->installEventFilter(new UnsavedListGuard(MainForm));
}

void ShowMainWindow()
{
    MainForm->show();
    MainForm->FormShow();
    // A saved-search file that could not be read at start is reported once the
    // main window is up, not from inside the window's creation.
    if (!DataForm->startupProblem().isEmpty()) {
        QTimer::singleShot(0, MainForm, [] {
            if (DataForm)
                ShowErrorMessage(DataForm->startupProblem());
        });
    }
}

void BringMainWindowForward()
{
    if (!MainForm)
        return;
    MainForm->setWindowState(MainForm->windowState() & ~Qt::WindowMinimized);
    MainForm->show();
    MainForm->raise();
    MainForm->activateWindow();
}

void DestroyWindows()
{
    // The other windows are children of the main window.
    delete MainForm;
    MainForm = nullptr;
    VersionForm = nullptr;
    AboutForm = nullptr;
    DataForm = nullptr;
}
