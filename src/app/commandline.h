#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// The desktop program's own options, --help and --version. They are read
// before Qt's GUI starts, so that answering them needs no display, opens no
// window and takes no lock. Qt's own options (-platform, -style and the
// like) are QApplication's; whatever neither it nor the program takes is an
// error.

enum class InfoRequest
{
    None,
    Help,
    Version
};

// arguments[0] is the program name.
InfoRequest readInfoRequest(const QStringList& arguments);

// The help or the version line. The help's usage line names the program that
// the running QCoreApplication was started as.
QString infoText(InfoRequest request);

// A line saying that the program has no display to open its window on, or
// empty when it has one: the platform the arguments (-platform) or
// QT_QPA_PLATFORM choose, X11 or Wayland when neither does, must find its
// display in DISPLAY (or -display) or WAYLAND_DISPLAY.
QString missingDisplay(const QStringList& arguments, const QProcessEnvironment& environment);

// A line naming the first option that is not the program's, or empty. The
// arguments are those QApplication leaves once it has taken its own.
QString unknownOption(const QStringList& arguments);
