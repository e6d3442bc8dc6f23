/*
 * Prints the help or version text and returns 0, or hands over to RunTorvane.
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
    if (const InfoRequest request = ReadInfoRequest(arguments); request != InfoRequest::None) {
        // Must exist before InfoText runs, whose help takes the program name from it.
        const QCoreApplication core(argc, argv);
        std::fputs(InfoText(request).toLocal8Bit().constData(), stdout);
        return 0;
    }
    return RunTorvane(argc, argv);
}
