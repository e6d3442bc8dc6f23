#pragma once

#include "search/historyexport.h"
#include "search/openoptions.h"
#include "search/searchrecord.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

// The command-line front of the search: turns the arguments of torvane-search
// into the addresses of one search, or of one search for each phrase of a list.

// Where the phrases of a list run come from.
struct PhraseList
{
    enum class Source
    {
        None, // the one phrase of the arguments
        File, // one phrase a line
        SavedAll,
        SavedGroup
    };

    Source source = Source::None;
    QString path;     // File: "-" for standard input
    QString group;    // SavedGroup
    QString dataFile; // Saved: empty for the data file in its usual place
};

struct SearchCommandResult
{
    int exitCode = 0;
    QStringList addresses; // RunSearchCommand: printed one per line
    QString output;        // help or version text for standard output
    QString error;         // one message for standard error
    bool open = false;     // also hand the addresses to the browser
    OpenOptions options;   // how to open them: the stored options, the flags applied
    // What to print: Addresses prints them one per line, as the command always
    // has; the other formats are exportRuns() of record. No history is kept.
    ExportFormat format = ExportFormat::Addresses;
    // The search, with the resolving day as its today. For a list run each
    // phrase takes the place of its first phrase.
    SearchRecord record;
    PhraseList list;
    bool yes = false; // --open opens however many addresses there are
};

// Parses and checks the arguments without composing an address, so that the
// caller can hand them on as they come. arguments[0] is the program name.
SearchCommandResult ParseSearchCommand(const QStringList& arguments, QDate localToday,
                                       const OpenOptions& storedOptions = {});

// arguments[0] is the program name. localToday stands in when --today is absent.
// storedOptions are the Options of the settings file; --browser, --private and
// --profile override them.
// ParseSearchCommand, then every address in memory: of the one phrase, or of
// each phrase of a --phrases-from file. Saved lists are left to the caller.
SearchCommandResult RunSearchCommand(const QStringList& arguments, QDate localToday,
                                     const OpenOptions& storedOptions = {});

// Hands each phrase of a list file to take in order: one a line, blank lines
// left out. "-" reads standard input as it comes, up to the size of the
// largest file the program reads. Throws FileError.
void forEachListedPhrase(const QString& path, const std::function<void(const QString&)>& take);

// Why --open may not open count addresses: more than the Options allow
// without asking, and no --yes. Empty when it may.
QString openRefusal(const SearchCommandResult& command, qsizetype count);
