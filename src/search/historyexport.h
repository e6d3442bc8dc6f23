#pragma once

#include "search/addressrulebook.h"
#include "search/searchrecord.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

// Writing runs out for notes and reports, always as UTF-8.
enum class ExportFormat
{
    Csv,       // with a byte-order mark; one row per address
    Html,      // one standalone page, every address a link
    Markdown,  // a section per run, addresses as links
    Addresses, // one address per line
    Json       // one JSON object per run, with its addresses (the command line's output)
};

// Writes runs out one at a time, each address as it is composed, so that a
// long list or a period split into many slices takes no more memory than one
// address. Every address is labelled with its post type and, for a split
// period, its slice.
class RunWriter
{
public:
    using Sink = std::function<void(const QByteArray&)>;

    RunWriter(ExportFormat format, Sink sink);

    // The file's head; once, before the first run.
    void begin();
    // One run, composed with rules (the set its record names); also, when
    // given, sees each address after it is written.
    void add(const SearchRecord& run, const AddressRules& rules,
             const std::function<void(const SearchAddress&)>& also = {});
    // The file's tail; once, after the last run.
    void end();

private:
    void write(const QString& text);

    ExportFormat m_format;
    Sink m_sink;
};

// Writes the runs, in the order given, each composed with the set of the book
// its record names, to sink as they are composed; a run whose set is not in
// the book has no addresses.
void writeRuns(const QList<SearchRecord>& runs, ExportFormat format, const AddressRuleBook& book,
               const RunWriter::Sink& sink);

// The file's bytes of writeRuns(), for runs known to be few.
QByteArray exportRuns(const QList<SearchRecord>& runs, ExportFormat format,
                      const AddressRuleBook& book = AddressRuleBook());

// How many addresses the runs compose with the book, counted without
// composing them.
qint64 countRunAddresses(const QList<SearchRecord>& runs, const AddressRuleBook& book);

// Why the runs cannot be written out or run again: the warning of the first
// run whose address form is not in the book (ruleSetProblem()) or that
// composes no address to use (searchProblem()); empty when every run composes
// some.
QString runsProblem(const QList<SearchRecord>& runs, const AddressRuleBook& book);

// The most addresses put on the clipboard at once; more go to a file.
inline constexpr qint64 kMostAddressesCopied = 100000;

// The file extension of a format, without the dot ("csv").
QString exportExtension(ExportFormat format);
