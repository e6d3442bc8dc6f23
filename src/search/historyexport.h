#pragma once

#include "search/searchrecord.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Writing runs out for notes and reports, always as UTF-8.
enum class ExportFormat
{
    Csv,       // with a byte-order mark; one row per address
    Html,      // one standalone page, every address a link
    Markdown,  // a section per run, addresses as links
    Addresses, // one address per line
    Json       // one JSON object per run, with its addresses (the command line's output)
};

// The file's bytes for the runs, in the order given.
QByteArray exportRuns(const QList<SearchRecord>& runs, ExportFormat format);

// The file extension of a format, without the dot ("csv").
QString exportExtension(ExportFormat format);
