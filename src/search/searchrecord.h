#pragma once

#include "search/searchrequest.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// One search as it was run, kept in the search history: everything that
// shaped its addresses, so that they can be composed again, exactly, by the
// same function that made them. The addresses themselves are not kept.
struct SearchRecord
{
    // Later formats add fields; a record of an older format simply lacks them.
    // Fields that do not change the addresses (a note, a label) are added
    // without a new number, and readers pass over fields they do not know. The
    // number rises only with a field that changes the addresses, so a reader
    // skips a record of a newer number: it could not compose it exactly.
    //
    // Format 2 added the filters and the split period. A record that uses
    // neither is still written as format 1, so an older version keeps reading
    // it; one that uses them is written as 2, which an older version skips.
    // Format 3 added the address form ("rules"); a record without one was
    // composed with the classic form, and a classic record keeps format 1 or 2.
    static constexpr int kFormat = 3;

    int format = kFormat;
    QDateTime time;        // the local time of the run, with its UTC offset
    QDate today;           // the date the period was resolved against
    SearchRequest request; // both phrases as typed, the post types, the period,
                           // the filters and the split
    QString rules = QString::fromUtf16(kClassicRules); // the address form it was composed with

    bool operator==(const SearchRecord& other) const;
};

// The lowest format that holds everything the request asks for.
int formatFor(const SearchRequest& request,
              const QString& rules = QString::fromUtf16(kClassicRules));

// The record of a search run now, composed with the named address form.
SearchRecord recordOf(const SearchRequest& request, const QDateTime& now,
                      const QString& rules = QString::fromUtf16(kClassicRules));

// The addresses the run opened, composed again with the classic form.
QStringList addressesOf(const SearchRecord& record);

// The first and last day the period resolved to; null dates for Anytime.
struct ResolvedDates
{
    QDate from;
    QDate to;
};
ResolvedDates resolvedDates(const SearchRecord& record);

// The captions of the ticked post types, in table order ("Top, Posts").
QString postTypesText(const SearchRecord& record);

// The caption of a period choice ("This month"), without dates: for a column of
// its own beside the dates, as in the exported table.
QString periodCaption(PeriodChoice choice);

// How a period is split, as a person reads it ("by day"); empty for none.
QString splitCaption(PeriodSplit split);

// The time of the run as the history file writes it, the offset always in
// digits ("2026-12-13T19:30:05-01:00", +00:00 too).
QString recordTimeText(const SearchRecord& record);

// The time of the run as a person reads it, in the run's own local time, with
// English month names whatever the system's language ("30 Dec 2026, 09:12").
QString recordTimeCaption(const SearchRecord& record);

// What one address of the run searches, as a person reads it: its post
// type's caption ("Posts") and, for a split period, its slice
// ("Posts, 2024-03-04 to 2024-03-10").
QString addressCaption(const SearchRecord& record, const SearchAddress& address);

// The period as a person reads it: "Anytime", or the choice's caption and the
// dates it resolved to ("This month, 2026-12-01 to 2026-12-31").
QString periodText(const SearchRecord& record);

// One JSON object, UTF-8, without a line end.
QByteArray recordToJson(const SearchRecord& record);

// The record a line holds; nothing for a line that is not a record this
// program can read (torn, not JSON, missing fields, a newer format it cannot
// compose).
std::optional<SearchRecord> recordFromJson(QByteArrayView line);
