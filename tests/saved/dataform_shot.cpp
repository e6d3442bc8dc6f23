// Shows the saved-searches window with 40 rows and the search panel open, for
// a look at it on a real display (xvfb-run + import). Not a test.
//   dataform_shot [filter] [milliseconds] [menu | loading]
// "loading" keeps the list from being read, to show the window waiting for it.

#include "saved/files/gridfile.h"
#include "saved/model/savedtable.h"
#include "saved/model/savedtablegrid.h"
#include "saved/ui/dataform.h"
#include "saved/ui/savedgrid.h"
#include "saved/work/backgroundwork.h"
#include "settings/appglobals.h"
#include "widgets/desktopservices.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTimer>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    initAppGlobals(dir.path(), dir.path());
    QWidget main;
    main.setWindowTitle(QStringLiteral("Torvane"));
    main.setGeometry(100, 100, 800, 700);
    main.show();
    QList<SavedSearch> rows;
    for (int i = 0; i < 40; ++i)
        rows.append({i % 3 ? QStringLiteral("shoes") : QString(),
                     QStringLiteral("phrase number %1").arg(i + 1)});
    SavedTable table;
    table.setRows(rows, {});
    writeGridFile(SearchesDataFile, SavedTableGrid(table, SavedTableGrid::Rows::All),
                  table.columnWidths());
    const bool loading = argc > 3 && QByteArray(argv[3]) == "loading";
    QSemaphore held;
    if (loading)
        BackgroundWork::setBeforeRead([&held] { held.acquire(); });
    TDataForm form(&main);
    form.findChild<QPushButton*>(QStringLiteral("SearchBtn"))->click();
    form.findChild<QLineEdit*>(QStringLiteral("SearchEdit"))
        ->setText(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString());
    form.openFor(PhraseField::Search, QStringLiteral("red shoes"));
    if (argc > 3 && QByteArray(argv[3]) == "menu")
        QTimer::singleShot(500, &form, &TDataForm::FileBtnMouseUp);
    QTimer::singleShot(argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 4000, &app,
                       &QApplication::quit);
    const int status = app.exec();
    held.release();
    return status;
}
