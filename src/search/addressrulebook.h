#pragma once

#include "search/addressrules.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The address forms the user can choose: the built-in sets, then the valid
// and invalid files of the user's own folder. A valid file named like a
// built-in set takes its place; an invalid one is listed with its problem and
// changes nothing.
struct RuleSetEntry
{
    QString name;
    QString path; // the user's file; empty for a built-in set
    std::optional<AddressRules> rules;
    QString problem; // why the file cannot be used; empty when rules holds it

    bool builtIn() const { return path.isEmpty(); }
    bool usable() const { return rules.has_value(); }
};

// The folder of the user's own sets, beside the settings file.
inline constexpr char16_t kAddressRulesFolder[] = u"address-rules";
// More files than this in the folder are not read.
inline constexpr int kMaxUserRuleFiles = 100;

class AddressRuleBook
{
public:
    // The built-in sets alone.
    AddressRuleBook();
    // The built-in sets and the *.json files of folder; a folder that does
    // not exist holds none.
    static AddressRuleBook load(const QString& folder);

    const QList<RuleSetEntry>& entries() const { return m_entries; }

    // The usable set of that name; nothing when there is none or its file is bad.
    const AddressRules* find(const QString& name) const;
    const RuleSetEntry* entry(const QString& name) const;

    // The bytes of the set's file, as a user may copy it: the compiled-in
    // file or the user's own. Empty when there is no such set.
    QByteArray fileOf(const QString& name) const;

private:
    QList<RuleSetEntry> m_entries;
};

// Why book has no usable set of that name, as a sentence about whose form it
// is ("This search's address form "x" is not there any more"); empty when it
// has one.
QString ruleSetProblem(const AddressRuleBook& book, const QString& name, const QString& whose);

// The folder of the user's own sets for the settings file at iniPath.
QString addressRulesFolder(const QString& iniPath);
