#pragma once

#include "search/addressrulebook.h"
#include "search/searchfilters.h"
#include "search/searchrequest.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// Reads a Facebook search address back into the search that would write it:
// the reverse of forEachSearchAddress, for an address pasted from a browser,
// a link builder or the program's own history. The address comes from outside
// and is read as hostile text: nothing in it is trusted, and every piece the
// rule sets do not describe is reported rather than dropped.

// Longer addresses are not read: no form the rule sets write comes near it.
inline constexpr qsizetype kMaxReadAddressLength = 64 * 1024;

struct ReadAddress
{
    QString problem;   // why this is not a Facebook search address; the rest is empty then
    QString rules;     // the name of the set whose form fits the address best
    int postType = -1; // index into postTypes()
    QString phrase;    // decoded and trimmed
    std::optional<DateSlice> period; // nothing: Anytime
    SearchFilters filters;           // by the program's own names
    QStringList unknown;             // the keys of the pieces no set describes

    bool ok() const { return problem.isEmpty(); }
    // A Facebook search address whose every piece the sets describe.
    bool complete() const { return ok() && unknown.isEmpty(); }
};

// Reads address with the usable sets of book. The host must be facebook.com or
// a name under it and the path a search of one post type; anything else is a
// problem. Query parameters other than the set's phrase and filter object (and
// "epa"), members of the filter object that map to no filter of any usable
// set, and a filter object that is not Base64 of a JSON object are listed in
// unknown by their keys. Days may be plain (2024-3-1) or padded (2024-03-01).
ReadAddress readSearchAddress(const QString& address, const AddressRuleBook& book);

// The reading as one compact JSON object in UTF-8:
//   {"rules":"current","postType":"posts","phrase":"free shipping",
//    "period":"anytime" or {"from":"2024-03-01","to":"2024-03-31"},
//    "filters":{"author":"123","newest-first":true},"unknown":["sde"]}
// with the filters named as ruleFilterNames() names them, IDs as texts and
// flags as true. An address that could not be read gives {"problem":"..."}.
QByteArray explainToJson(const ReadAddress& read);

// The search of one address: the phrase in the first field, its post type
// alone ticked, its days as a custom period (Anytime without them) and its
// filters.
SearchRequest requestFromAddress(const ReadAddress& read);
