#include "app/startup.h"

#include "app/rulescheck.h"
#include "common/clock.h"
#include "common/inifile.h"
#include "common/messages.h"
#include "common/spellchecker.h"
#include "saved/ui/dataform.h"
#include "search/addressrulebook.h"
#include "search/openoptions.h"
#include "search/searchhistory.h"
#include "search/searchrunner.h"
#include "search/ui/historyform.h"
#include "search/ui/mainform.h"
#include "search/ui/openingprogress.h"
#include "search/ui/optionsform.h"
#include "settings/appglobals.h"
#include "shell/rulesfetch.h"
#include "shell/ui/aboutform.h"
#include "shell/ui/versionform.h"
#include "shell/versioncheck.h"

#include <QEvent>
#include <QFileInfo>
#include <QLocale>
#include <QTimer>

#include <utility>

TMainForm* MainForm = nullptr;
TVersionForm* VersionForm = nullptr;
TAboutForm* AboutForm = nullptr;
TDataForm* DataForm = nullptr;
THistoryForm* HistoryForm = nullptr;
TOptionsForm* OptionsForm = nullptr;

namespace {

// Why the user's added words could not be read, for showMainWindow to report.
QString wordListProblem;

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
        DataForm->finishSaving();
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

QString historyFile()
{
    return QFileInfo(SearchesDataFile).absolutePath() + u'/' +
           QStringView(kSearchHistoryFileName).toString();
}

void showOptions()
{
    // Made when first asked for: most starts never open it.
    if (!OptionsForm) {
        OptionsForm = new TOptionsForm(MainForm);
        QObject::connect(
            OptionsForm, &TOptionsForm::optionsChanged, MainForm,
            [](const OpenOptions& options) { MainForm->searchRunner()->setOptions(options); });
        connectRulesCheck(OptionsForm, AddressRulesURL, kRulesFetchTimeout);
    }
    showRuleBookIn(OptionsForm);
    OptionsForm->openWith(MainForm->searchRunner()->options());
}

void showHistory()
{
    if (!HistoryForm) {
        HistoryForm = new THistoryForm(MainForm);
        QObject::connect(HistoryForm, &THistoryForm::searchAgainRequested, MainForm,
                         [](const QList<SearchRecord>& runs) {
                             MainForm->searchRunner()->runAgain(runs, currentClock().now());
                         });
        QObject::connect(HistoryForm, &THistoryForm::fillRequested, MainForm,
                         [](const SearchRecord& run) {
                             MainForm->fillFrom(run);
                             bringMainWindowForward();
                         });
    }
    HistoryForm->setHistoryFile(historyFile());
    HistoryForm->setRulesFolder(addressRulesFolder(SoftIniFile));
    HistoryForm->show();
    HistoryForm->raise();
    HistoryForm->activateWindow();
}

} // namespace

void createWindows()
{
    MainForm = new TMainForm;
    VersionForm = new TVersionForm(MainForm);
    AboutForm = new TAboutForm(MainForm);
    // Its list is read once the main window has been painted, below.
    DataForm = new TDataForm(MainForm, TDataForm::ListRead::WhenAsked);

    // One checker for every phrase field, so a word added in one is known in
    // all; none when no dictionary is installed.
    const std::shared_ptr<SpellChecker> spelling =
        SpellChecker::forLocale(systemDictionaryFolders(), QLocale::system().name(), UserWordsFile);
    MainForm->setSpellChecker(spelling);
    DataForm->setSpellChecker(spelling);
    wordListProblem = spelling ? spelling->wordListProblem() : QString();

    QObject::connect(MainForm, &TMainForm::savedSearchesRequested, DataForm, &TDataForm::openFor);
    QObject::connect(DataForm, &TDataForm::phraseChosen, MainForm, &TMainForm::setPhrase);
    // A saved-search list that cannot be read is reported once the main
    // window is up: at once when found after it showed; one found before
    // waits for showMainWindow, which reports every problem known by then.
    QObject::connect(DataForm, &TDataForm::startupProblemFound, MainForm,
                     [](const QString& problem) {
                         if (MainForm->isVisible())
                             ShowErrorMessage(problem);
                     });
    QObject::connect(MainForm, &TMainForm::aboutRequested, AboutForm, &TAboutForm::open);
    // Once the main window has been painted and the loop has come round: the
    // list's reading threads, which a million rows keep busy for a while,
    // would otherwise compete with the window's first paint.
    QObject::connect(MainForm, &TMainForm::versionCheckDue, DataForm, &TDataForm::readList);
    QObject::connect(MainForm, &TMainForm::versionCheckDue, MainForm, &startVersionCheck);

    auto* runner = new SearchRunner(MainForm);
    runner->setOptions(readOpenOptions(IniFile(SoftIniFile)));
    runner->setHistoryFile(historyFile());
    runner->setRulesFolder(addressRulesFolder(SoftIniFile));
    MainForm->setSearchRunner(runner);
    auto* progress = new TOpeningProgress(MainForm);
    QObject::connect(runner, &SearchRunner::openingProgress, progress,
                     &TOpeningProgress::showProgress);
    QObject::connect(runner, &SearchRunner::openingFinished, progress,
                     &TOpeningProgress::runFinished);
    QObject::connect(progress, &TOpeningProgress::stopRequested, runner, &SearchRunner::stop);
    // A browser that cannot be started is shown with the options to change it.
    QObject::connect(runner, &SearchRunner::browserFailed, MainForm, &showOptions);
    QObject::connect(runner, &SearchRunner::recorded, MainForm, [] {
        if (HistoryForm && HistoryForm->isVisible())
            HistoryForm->refresh();
    });
    // The saved-searches window runs its phrases with the rest of the main
    // window's search.
    QObject::connect(DataForm, &TDataForm::searchPhrasesRequested, MainForm,
                     [](const QStringList& phrases) {
                         MainForm->searchRunner()->runList(MainForm->searchRequest(), phrases,
                                                           currentClock().now());
                     });
    QObject::connect(DataForm, &TDataForm::copyPhraseAddressesRequested, MainForm,
                     [](const QStringList& phrases) {
                         DataForm->addressesCopied(MainForm->searchRunner()->copyListAddresses(
                             MainForm->searchRequest(), phrases, currentClock().today()));
                     });
    QObject::connect(MainForm, &TMainForm::historyRequested, MainForm, &showHistory);
    QObject::connect(MainForm, &TMainForm::optionsRequested, MainForm, &showOptions);
    MainForm->installEventFilter(new UnsavedListGuard(MainForm));
}

void showMainWindow()
{
    MainForm->show();
    MainForm->FormShow();
    // A saved-search file that could not be read at start is reported once the
    // main window is up, not from inside the window's creation.
    // Only the problems known now: one found later is reported as it is found.
    for (const QString& problem :
         {DataForm->startupProblem(), std::exchange(wordListProblem, {})}) {
        if (problem.isEmpty())
            continue;
        QTimer::singleShot(0, MainForm, [problem] {
            if (DataForm)
                ShowErrorMessage(problem);
        });
    }
}

void bringMainWindowForward()
{
    if (!MainForm)
        return;
    MainForm->setWindowState(MainForm->windowState() & ~Qt::WindowMinimized);
    MainForm->show();
    MainForm->raise();
    MainForm->activateWindow();
}

void destroyWindows()
{
    // The other windows are children of the main window.
    delete MainForm;
    MainForm = nullptr;
    VersionForm = nullptr;
    AboutForm = nullptr;
    DataForm = nullptr;
    HistoryForm = nullptr;
    OptionsForm = nullptr;
}
