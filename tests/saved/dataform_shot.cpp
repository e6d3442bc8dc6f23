// Shows the saved-searches window with 40 rows and the search panel open, for
// a look at it on a real display (xvfb-run + import). Not a test.

#include "saved/ui/dataform.h"
#include "saved/ui/savedgrid.h"
#include "settings/appglobals.h"
#include "widgets/desktopservices.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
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
    TDataForm form(&main);
    QList<SavedSearch> rows;
    for (int i = 0; i < 40; ++i)
        rows.append({i % 3 ? QStringLiteral("shoes") : QString(),
                     QStringLiteral("phrase number %1").arg(i + 1)});
    form.table()->setRows(rows, {});
    form.findChild<QPushButton*>(QStringLiteral("SearchBtn"))->click();
    form.findChild<QLineEdit*>(QStringLiteral("SearchEdit"))
        ->setText(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString());
    form.openFor(PhraseField::Search, QStringLiteral("red shoes"));
    if (argc > 3 && QByteArray(argv[3]) == "menu")
        QTimer::singleShot(500, &form, &TDataForm::FileBtnMouseUp);
    QTimer::singleShot(argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 4000, &app,
                       &QApplication::quit);
    return app.exec();
}
