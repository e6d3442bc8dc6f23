#pragma once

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
};

// arguments[0] is the program name. localToday stands in when --today is absent.
SearchCommandResult RunSearchCommand(const QStringList& arguments, QDate localToday);
