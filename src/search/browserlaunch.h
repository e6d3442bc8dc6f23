#pragma once

#include "search/openoptions.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Finding the installed web browsers the freedesktop way and turning a choice
// of browser and a list of addresses into programs to start. Nothing here
// goes through a shell: a launch is a program and its arguments.

enum class BrowserFamily
{
    Unknown,
    Firefox,  // --private-window, -P NAME
    Chromium, // Chromium, Chrome, Brave: --incognito, --profile-directory=NAME
    Edge      // --inprivate, --profile-directory=NAME
};

struct DesktopBrowser
{
    QString id;   // the desktop file id, "firefox.desktop"
    QString name; // the entry's Name
    QString icon; // the entry's Icon, a theme name or an absolute path
    QString exec; // the entry's Exec line, unexpanded
    BrowserFamily family = BrowserFamily::Unknown;
    QString path; // the entry's file, for %k
    // Terminal=true: the entry wants a terminal emulator around it, which a
    // browser started for addresses does not get.
    bool terminal = false;
    // Why its Exec line cannot be used (execLineProblem); empty when it can.
    QString problem;
};

// Desktop entries under the applications folders of $XDG_DATA_HOME and
// $XDG_DATA_DIRS (in that order of precedence, the first of an id winning)
// whose MimeType lists x-scheme-handler/https, and which are neither hidden
// nor NoDisplay, nor meant for a terminal; sorted by name.
QList<DesktopBrowser> installedBrowsers();

// The installed browser whose id (with or without ".desktop") or Name is
// name, case-insensitively; an entry meant for a terminal too, so that a
// launch can say why it does not start it.
std::optional<DesktopBrowser> findBrowser(const QString& name);

// Splits an Exec value into arguments by the Desktop Entry rules (quoting
// with double quotes, the escapes inside them). Nothing when it is malformed.
std::optional<QStringList> splitExec(const QString& exec);

// Why an Exec line or command cannot be used, as a sentence for the user;
// empty when it can. The line must be readable, and no field code may stand
// inside a quoted argument (or one with a backslash escape): there an
// address would become part of a longer text, such as the script of
// sh -c, instead of an argument of its own.
QString execLineProblem(const QString& exec);

// Whether the family's private window and profile flags are known.
bool familyHasFlags(BrowserFamily family);
BrowserFamily familyOfProgram(const QString& program);

struct Launch
{
    QString program;
    QStringList arguments;

    bool operator==(const Launch&) const = default;
};

// The launches that open the addresses in order: one launch with all of them
// where the arguments hold %U (or %F), one per address where they hold %u (or
// %f). Where they hold neither, all the addresses are appended to one launch,
// as with %U: a command that wants one address per launch says so with %u.
// The family's private and profile flags go right after the program (profile
// first). The program itself is taken as written. Other field codes are
// expanded or dropped as the Desktop Entry rules say (%i, %c and %k have no
// entry here, so they give nothing); an unknown code, a lone % or %U inside a
// longer argument make the line malformed. Nothing for a malformed line or an
// empty program; no launch for no addresses.
std::optional<QList<Launch>> planLaunches(const QStringList& execArguments, BrowserFamily family,
                                          bool privateWindow, const QString& profile,
                                          const QStringList& addresses);

// The same for an installed entry's Exec line: %i gives "--icon" and the
// entry's icon, %c its name, %k its file. Nothing for a line that
// execLineProblem() refuses.
std::optional<QList<Launch>> planEntryLaunches(const DesktopBrowser& entry, bool privateWindow,
                                               const QString& profile,
                                               const QStringList& addresses);

// The launches for the options' browser (an installed entry or a command);
// nothing for the default browser, or when the entry cannot be found, is
// meant for a terminal, or its line cannot be used; then problem, when
// given, says why.
std::optional<QList<Launch>> launchesFor(const OpenOptions& options, const QStringList& addresses,
                                         QString* problem = nullptr);

// The name to show for the options' browser in messages ("Firefox", or the
// command's program).
QString browserDisplayName(const OpenOptions& options);
