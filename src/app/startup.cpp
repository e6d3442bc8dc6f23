#include "app/startup.h"

#include "common/messages.h"
#include "saved/dataform.h"
#include "search/mainform.h"
#include "shell/aboutform.h"
#include "shell/versionform.h"

#include <QLineEdit>
#include <QTimer>

void CreateWindows(const QString& programDir, const QString& dataDir)
{
    MainForm = new TMainForm(programDir, dataDir);
    VersionForm = new TVersionForm(MainForm);
    AboutForm = new TAboutForm(MainForm);
    DataForm = new TDataForm(MainForm);

    QObject::connect(DataForm, &TDataForm::phraseChosen, MainForm,
                     [](const QString& which, const QString& phrase) {
                         QLineEdit* field = which == u"SEARCH" ? MainForm->Search1Edit
                                                                : MainForm->Search2Edit;
                         field->setText(phrase);
                     });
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

void DestroyWindows()
{
    // The other windows are children of the main window.
    delete MainForm;
    MainForm = nullptr;
    VersionForm = nullptr;
    AboutForm = nullptr;
    DataForm = nullptr;
}
