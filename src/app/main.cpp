#include "common/desktopservices.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QtMessageBoxes boxes;
    QtOpener opener;
    QtClipboard clipboard;
    installMessageBoxes(&boxes);
    installOpener(&opener);
    installClipboard(&clipboard);
    QMainWindow window;
    window.show();
    return app.exec();
}
