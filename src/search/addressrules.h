#pragma once

#include "search/posttypes.h"
#include "search/searchfilters.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// How one form of Facebook's search address is written: everything about an
// address that Facebook may change without notice, read from a JSON file so
// that a new form needs no new release. docs/address-rules.md describes the
// file field by field.

// How the phrase becomes the value of the query parameter.
enum class PhraseEncoding
{
    Classic, // blanks as "+"; only "%", "&", "#", "+" and controls percent-encoded
    Percent  // UTF-8, every byte but A-Z a-z 0-9 - . _ ~ percent-encoded; blanks as %20
};

// How the Base64 of the filter object goes into the address.
enum class Base64Form
{
    Cut,    // cut before the first "="
    Whole,  // as it is, padding included
    Percent // whole, with "+", "/" and "=" percent-encoded
};

// How the days of the period are written in the creation-time filter.
enum class DateForm
{
    Plain, // 2024-3-1
    Padded // 2024-03-01
};

// One filter of the program as a member of the filter object.
struct RuleFilter
{
    QString filter;         // the program's own name: "author", "videos-live", ...
    QString key;            // the member's key, before the key suffix
    QString name;           // "name" inside the member
    bool takesId = false;   // "args" holds the ID; otherwise it is empty
    unsigned postTypes = 0; // bit i: postTypes()[i]

    bool operator==(const RuleFilter&) const = default;
};

struct AddressRules
{
    int format = 1;
    QString name;
    QString description;
    QStringList sources;
    QString host;
    std::array<QString, kPostTypeCount> paths; // from the host to the "?"
    QString queryName;
    PhraseEncoding phrase = PhraseEncoding::Classic;
    QString filtersName; // the parameter that holds the filter object
    bool epa = false;    // "&epa=FILTERS" before it
    Base64Form base64 = Base64Form::Cut;
    QString keySuffix; // after every key of the filter object, such as ":0"
    DateForm dates = DateForm::Plain;
    QString periodKey;
    QString periodName;
    unsigned periodPostTypes = 0;
    QList<RuleFilter> filters; // in the order their members follow the period

    bool operator==(const AddressRules&) const = default;
};

inline constexpr int kAddressRulesFormat = 1;
inline constexpr qint64 kMaxRuleFileSize = 256 * 1024;

// The built-in sets, in the order Options lists them.
inline constexpr char16_t kClassicRules[] = u"classic";
inline constexpr char16_t kCurrentRules[] = u"current";
QStringList builtInRuleNames();
// The file of a built-in set as it is compiled in; empty for another name.
QByteArray builtInRuleFile(const QString& name);

// The default set: the form every address had before sets could be chosen.
const AddressRules& classicRules();

struct ReadRules
{
    std::optional<AddressRules> rules;
    QString problem; // "field: reason" when rules is empty
};

// Checks every field of a rule file; the first problem found names its field.
ReadRules parseAddressRules(const QByteArray& json);

// A rule file read with the program's file rules: a regular file of at most
// kMaxRuleFileSize bytes. A problem names the file, then the field.
ReadRules readAddressRulesFile(const QString& path);

// The program's own names of the filters a rule file may give, in the order
// of SearchFilters.
const QStringList& ruleFilterNames();

// One active filter as the program names it, before any rule set writes it.
struct ActiveFilter
{
    QString filter;  // see ruleFilterNames()
    QString id;      // the digits, for a filter that takes an ID
    QString caption; // "Posts by 123"
};
QList<ActiveFilter> activeFilters(const SearchFilters& filters);

// Sets the filter that ruleFilterNames() calls filter; id is used by the
// filters that take one. False for a name that is not one of them.
bool setRuleFilter(SearchFilters& filters, const QString& filter, const QString& id = QString());

// The members the rules write for the active filters, in the rules' order.
// refused, when given, receives the captions of active filters the rules have
// no form for.
QList<FilterPiece> filterPieces(const SearchFilters& filters, const AddressRules& rules,
                                QStringList* refused = nullptr);

// Why the filters cannot be written with the rules: an ID that is not 1 to
// kMaxIdDigits ASCII digits, a filter without a form in the set, or two
// filters that would write the same member. Empty when they can.
QString checkFiltersWith(const SearchFilters& filters, const AddressRules& rules);
