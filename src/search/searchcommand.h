#pragma once

#include "search/historyexport.h"
#include "search/openoptions.h"
#include "search/searchrecord.h"

#include <QDate>
#include <QString>
#include <QStringList>

// The command-line front of the search: turns the arguments of torvane-search
// into the addresses of one search.

struct SearchCommandResult
{
    int exitCode = 0;
    QStringList addresses; // printed one per line
    QString output;        // help or version text for standard output
    QString error;         // one message for standard error
    bool open = false;     // also hand the addresses to the browser
    OpenOptions options;   // how to open them: the stored options, the flags applied
    // What to print: Addresses prints them one per line, as the command always
    // has; the other formats are exportRuns() of record. No history is kept.
    ExportFormat format = ExportFormat::Addresses;
    SearchRecord record;
};

// arguments[0] is the program name. localToday stands in when --today is absent.
// storedOptions are the Options of the settings file; --browser, --private and
// --profile override them.
SearchCommandResult RunSearchCommand(const QStringList& arguments, QDate localToday,
                                     const OpenOptions& storedOptions = {});
