#include "app/startup.h"

#include "common/text.h"
#include "saved/dataform.h"
#include "search/mainform.h"
#include "shell/aboutform.h"
#include "shell/versionform.h"

#include <QLineEdit>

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
