/*
 * Gathers the address forms into one list, built-in sets first, and answers lookups by name.
 * load() starts from the built-in entries, reads the JSON files of a folder over them and keeps
 * the bad ones with their problem, so that a caller can show why a form is out of use. Lookups go
 * through entry(), which find(), fileOf() and ruleSetProblem() share.
 */
#include "search/addressrulebook.h"

#include "common/fileerror.h"
#include "common/filetext.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

AddressRuleBook::AddressRuleBook()
{
    for (const QString& name : builtInRuleNames()) {
        RuleSetEntry entry;
        entry.name = name;
        ReadRules read = parseAddressRules(builtInRuleFile(name));
        entry.rules = std::move(read.rules);
        entry.problem = read.problem;
        m_entries << entry;
    }
}

AddressRuleBook AddressRuleBook::load(const QString& folder)
{
    AddressRuleBook book;
    if (folder.isEmpty())
        return book;
    QDir dir(folder);
    QFileInfoList files = dir.entryInfoList({QStringLiteral("*.json")},
                                            QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
    // The listing is sorted by name, so the files kept are the first ones in that order.
    if (files.size() > kMaxUserRuleFiles)
        files.resize(kMaxUserRuleFiles);
    QList<RuleSetEntry> own;
    for (const QFileInfo& file : std::as_const(files)) {
        RuleSetEntry entry;
        // A file that fails to parse has no rules to take a name from, so the entry goes by the
        // file's name.
        entry.name = file.completeBaseName();
        entry.path = file.filePath();
        ReadRules read = readAddressRulesFile(file.filePath());
        entry.rules = std::move(read.rules);
        entry.problem = read.problem;
        const auto builtIn = std::find_if(
            book.m_entries.begin(), book.m_entries.end(),
            [&entry](const RuleSetEntry& e) { return e.builtIn() && e.name == entry.name; });
        // Replacing in place keeps the built-in set's position; the entry now has a path, so
        // builtIn() turns false for it.
        if (builtIn != book.m_entries.end() && entry.usable())
            *builtIn = entry;
        else
            own << entry;
    }
    book.m_entries += own;
    return book;
}

const RuleSetEntry* AddressRuleBook::entry(const QString& name) const
{
    // A usable entry first: a bad file named like a built-in set stands beside it.
    const RuleSetEntry* found = nullptr;
    for (const RuleSetEntry& e : m_entries) {
        if (e.name == name && (e.usable() || !found))
            found = &e;
    }
    return found;
}

const AddressRules* AddressRuleBook::find(const QString& name) const
{
    // The pointer leads into m_entries, so it lasts no longer than the book.
    const RuleSetEntry* e = entry(name);
    return e && e->rules ? &*e->rules : nullptr;
}

QByteArray AddressRuleBook::fileOf(const QString& name) const
{
    const RuleSetEntry* e = entry(name);
    if (!e)
        return {};
    // Decided by the entry and not by the name, since a user's file may have replaced a built-in
    // set.
    if (e->builtIn())
        return builtInRuleFile(name);
    try {
        return readWholeFile(e->path, kMaxRuleFileSize);
    } catch (const FileError&) {
        return {};
    }
}

QString ruleSetProblem(const AddressRuleBook& book, const QString& name, const QString& whose)
{
    if (book.find(name))
        return {};
    const RuleSetEntry* entry = book.entry(name);
    if (entry && !entry->problem.isEmpty())
        return QStringLiteral("%1 address form \"%2\" cannot be used: %3")
            .arg(whose, name, entry->problem);
    return QStringLiteral("%1 address form \"%2\" is not there any more").arg(whose, name);
}

QString addressRulesFolder(const QString& iniPath)
{
    return QFileInfo(iniPath).path() + u'/' + QString::fromUtf16(kAddressRulesFolder);
}
