/*
 * Answers --help, --version and a missing display on the terminal, and only otherwise starts the
 * desktop program, whose exit status it returns.
 */
#include "app/application.h"
#include "app/commandline.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (const InfoRequest request = readInfoRequest(arguments); request != InfoRequest::None) {
        // The help's usage line takes its program name from a running application; a core one
        // gives it without a display.
        const QCoreApplication core(argc, argv);
        std::fputs(infoText(request).toLocal8Bit().constData(), stdout);
        return 0;
    }
    // Before QApplication, which ends the program with an abort when it finds
    // no display.
    if (const QString missing = missingDisplay(arguments, QProcessEnvironment::systemEnvironment());
        !missing.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(missing));
        return 1;
    }
    return runTorvane(argc, argv);
}
