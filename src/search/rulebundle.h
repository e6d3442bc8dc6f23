#pragma once

#include "search/addressrulebook.h"
#include "search/addressrules.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The address rules the maker publishes for the programs already installed,
// fetched when the user asks for them. The file is one JSON object:
//
//   {"format": 1, "sets": [<rule set>, ...]}
//
// "format" is the number 1 and no other member is allowed. "sets" lists one
// to kMaxUserRuleFiles rule sets, each an object exactly as one rule file
// holds it (the same fields, read with parseAddressRules), no two with the
// same "name". Each set is kept as the file address-rules/<name>.json, which
// may be no longer than kMaxRuleFileSize, and the whole file no longer than
// kMaxRuleBundleSize. One problem anywhere refuses the whole file.

inline constexpr int kRuleBundleFormat = 1;
inline constexpr qsizetype kMaxRuleBundleSize = 4 * 1024 * 1024;

struct PublishedRuleSet
{
    AddressRules rules;
    QByteArray file; // the set as its own rule file
};

struct RuleBundle
{
    QList<PublishedRuleSet> sets;
    // "sets[1] (\"current\"): paths.posts: reason" when the file is refused;
    // sets is empty then.
    QString problem;
};

RuleBundle parseRuleBundle(const QByteArray& json);

// A published set that the user's folder would gain or change.
struct RuleSetChange
{
    QString name;
    bool added = false; // no usable set of this name exists yet
    QString oldSample;  // the sample search's address with the set in use now
    QString newSample;  // the same with the published set
    QByteArray file;
};

// The published sets that differ from the usable sets of that name in book,
// in the file's order.
QList<RuleSetChange> ruleSetChanges(const AddressRuleBook& book, const RuleBundle& bundle);

// The address of the search that shows the user what a set writes: the posts
// of "free shipping" during March 2024. Empty when the set composes none.
QString ruleSample(const AddressRules& rules);

// The question put to the user before the changes are written to folder.
QString describeRuleSetChanges(const QList<RuleSetChange>& changes, const QString& folder);

// Writes each change to folder/<name>.json, each file whole or not at all,
// for the user alone; makes folder, for the user alone, when it is missing.
// Throws FileError.
void writeRuleSets(const QString& folder, const QList<RuleSetChange>& changes);
