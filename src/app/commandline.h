#pragma once

#include <QString>
#include <QStringList>

// The desktop program's own options, --help and --version. They are read
// before Qt's GUI starts, so that answering them needs no display, opens no
// window and takes no lock. Whatever else is on the command line (Qt's own
// -platform, -style and the like) is left to QApplication as before.

enum class InfoRequest
{
    None,
    Help,
    Version
};

// arguments[0] is the program name.
InfoRequest ReadInfoRequest(const QStringList& arguments);

// The help or the version line. The help's usage line names the program that
// the running QCoreApplication was started as.
QString InfoText(InfoRequest request);
