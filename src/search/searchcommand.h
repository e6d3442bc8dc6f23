#pragma once

#include "search/historyexport.h"
#include "search/openoptions.h"
#include "search/searchrecord.h"

#include <QDate>
#include <QIODevice>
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

// What the command does besides searching.
enum class CommandAction
{
    Search,
    ListRules,  // --list-rules
    ShowRules,  // --show-rules NAME
    CheckRules, // --check-rules FILE
    Explain     // --explain ADDRESS
};

struct SearchCommandResult
{
    int exitCode = 0;
    QString output;      // help or version text for standard output
    QString error;       // one message for standard error
    bool open = false;   // also hand the addresses to the browser
    OpenOptions options; // how to open them: the stored options, the flags applied
    // What to print: Addresses prints them one per line, as the command always
    // has; the other formats are exportRuns() of record. No history is kept.
    ExportFormat format = ExportFormat::Addresses;
    // The search, with the resolving day as its today. For a list run each
    // phrase takes the place of its first phrase.
    SearchRecord record;
    PhraseList list;
    bool yes = false; // --open opens however many addresses there are
    // --rules: a set's name or a rule file's path; empty: the one Options chose.
    QString rules;
    CommandAction action = CommandAction::Search;
    QString actionArgument; // the NAME, FILE or ADDRESS of the action
};

// Parses and checks the arguments without composing an address, so that the
// caller can hand them on as they come. arguments[0] is the program name.
SearchCommandResult parseSearchCommand(const QStringList& arguments, QDate localToday,
                                       const OpenOptions& storedOptions = {});

// What a run of the command needs from the program around it.
struct CommandPlace
{
    // The folder of the settings file, whose address-rules/ holds the user's
    // own address forms.
    QString dataFolder;
    // Hands each phrase of the saved list that list names to take, in order;
    // throws FileError. The saved list's files are the program's to read.
    std::function<void(const PhraseList& list, const std::function<void(const QString&)>& take)>
        forEachSavedPhrase;
    // Opens the addresses with options and returns the exit status.
    std::function<int(const OpenOptions& options, const QStringList& addresses)> open;
    // Whether a desktop is there to open a browser on.
    bool graphicalSession = false;
};

// Runs a parsed command: the addresses or their export go to out as they are
// composed, messages to err. Returns the exit status: 0, 1 when the browser
// could not be started, 2 for a command that cannot be run as given.
int runSearchCommand(const SearchCommandResult& command, const CommandPlace& place, QIODevice& out,
                     QIODevice& err);

// Hands each phrase of a list file to take in order: one a line, blank lines
// left out. Files and "-" (standard input) are read a line at a time, so a
// long list never lies in memory whole; a file holds at most the largest file
// the program reads. Throws FileError.
void forEachListedPhrase(const QString& path, const std::function<void(const QString&)>& take);

// Why --open may not open count addresses: more than the Options allow
// without asking, and no --yes. Empty when it may.
QString openRefusal(const SearchCommandResult& command, qsizetype count);
