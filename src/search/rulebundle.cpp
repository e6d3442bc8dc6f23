/*
 * Carries a set of published address rules from raw JSON to rule files on disk. The bytes are
 * parsed and checked as a whole, the accepted sets are compared with those in use, the differences
 * are worded as a question, and the changes are written out. The steps share no state: each takes
 * the previous one's result, and the bytes checked during parsing are the ones written at the end.
 */
#include "search/rulebundle.h"

#include "common/atomicfile.h"
#include "common/fileerror.h"
#include "search/searchrequest.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSet>

namespace {

// Leaves sets empty, so sets accepted before the problem was found never reach the caller.
RuleBundle refused(const QString& problem)
{
    return {{}, problem};
}

// How a refusal names one set: its place in the list and, when it has one, its name.
QString setLabel(qsizetype index, const QJsonObject& set)
{
    // The index counts from 0, so sets[1] is the second set. The name has not been checked yet at
    // this point, hence the cut to 40 characters.
    QString label = QStringLiteral("sets[%1]").arg(index);
    const QJsonValue name = set.value(QStringLiteral("name"));
    if (name.isString())
        label += QStringLiteral(" (\"%1\")").arg(name.toString().left(40));
    return label;
}

} // namespace

RuleBundle parseRuleBundle(const QByteArray& json)
{
    // Tested before parsing, so an oversized input costs no parsing work. Exactly 4194304 bytes
    // still pass.
    if (json.size() > kMaxRuleBundleSize)
        return refused(QStringLiteral("larger than %1 bytes").arg(kMaxRuleBundleSize));
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        return refused(
            QStringLiteral("not JSON (%1 at byte %2)").arg(error.errorString()).arg(error.offset));
    if (!document.isObject())
        return refused(QStringLiteral("not a JSON object"));
    const QJsonObject root = document.object();
    // Only unknown members are refused here. A missing one gives an undefined value below, which
    // is neither a number nor an array and so fails its own check.
    for (auto it = root.begin(); it != root.end(); ++it) {
        if (it.key() != u"format" && it.key() != u"sets")
            return refused(it.key() + QStringLiteral(": not a field of this format"));
    }
    const QJsonValue format = root.value(QStringLiteral("format"));
    // Compared as a double, so 1.5 is refused instead of being cut to 1; the text "1" is refused
    // as well.
    if (!format.isDouble() || format.toDouble() != kRuleBundleFormat)
        return refused(QStringLiteral("format: must be %1; this version reads no other")
                           .arg(kRuleBundleFormat));
    const QJsonValue sets = root.value(QStringLiteral("sets"));
    if (!sets.isArray() || sets.toArray().isEmpty() || sets.toArray().size() > kMaxUserRuleFiles)
        return refused(
            QStringLiteral("sets: must be a list of 1 to %1 rule sets").arg(kMaxUserRuleFiles));

    RuleBundle bundle;
    QSet<QString> names;
    const QJsonArray list = sets.toArray();
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (!list[i].isObject())
            return refused(QStringLiteral("sets[%1]: must be a rule set object").arg(i));
        const QJsonObject set = list[i].toObject();
        const QString label = setLabel(i, set);
        PublishedRuleSet published;
        // The set is written out again rather than cut from the input, so indentation counts
        // towards the size limit below. Parsing these same bytes proves that the future file
        // itself can be read.
        published.file = QJsonDocument(set).toJson(QJsonDocument::Indented);
        if (published.file.size() > kMaxRuleFileSize)
            return refused(
                label + QStringLiteral(": larger than %1 bytes as a file").arg(kMaxRuleFileSize));
        ReadRules read = parseAddressRules(published.file);
        if (!read.rules)
            return refused(label + QStringLiteral(": ") + read.problem);
        published.rules = std::move(*read.rules);
        // Two sets of one name would go to the same file, the later replacing the earlier.
        if (names.contains(published.rules.name))
            return refused(label + QStringLiteral(": name: a set of this name comes before"));
        names.insert(published.rules.name);
        bundle.sets << std::move(published);
    }
    return bundle;
}

QString ruleSample(const AddressRules& rules)
{
    // Only posts stay ticked, so the first address is the posts one. The index is used unchecked:
    // "posts" must remain a value in postTypes(). Passing dtEnd as today's date keeps the clock
    // out of the sample.
    SearchRequest request = sampleSearch();
    request.ticked.fill(false);
    request.ticked[postTypeIndex(u"posts")] = true;
    const ComposedSearch composed = composeSearch(request, request.dtEnd, rules);
    return composed.addresses.isEmpty() ? QString() : composed.addresses.first().text;
}

QList<RuleSetChange> ruleSetChanges(const AddressRuleBook& book, const RuleBundle& bundle)
{
    QList<RuleSetChange> changes;
    for (const PublishedRuleSet& set : bundle.sets) {
        // A null pointer means the book has no such set, which makes it an addition. Sets that
        // only the book holds are not looked at, so nothing is ever reported as removed.
        const AddressRules* now = book.find(set.rules.name);
        if (now && *now == set.rules)
            continue;
        RuleSetChange change;
        change.name = set.rules.name;
        change.added = !now;
        if (now)
            change.oldSample = ruleSample(*now);
        change.newSample = ruleSample(set.rules);
        change.file = set.file;
        changes << change;
    }
    return changes;
}

QString describeRuleSetChanges(const QList<RuleSetChange>& changes, const QString& folder)
{
    // Meant for at least one change; an empty list would read "add or change 0 sets".
    QString text = changes.size() == 1
                       ? QStringLiteral("The published address rules add or change one set.")
                       : QStringLiteral("The published address rules add or change %1 sets.")
                             .arg(changes.size());
    text += QStringLiteral(" The posts of \"free shipping\" in March 2024 would be searched "
                           "with these addresses:");
    const auto sample = [](const QString& address) {
        return address.isEmpty() ? QStringLiteral("(no address)") : address;
    };
    for (const RuleSetChange& change : changes) {
        text +=
            QStringLiteral("\n\n\"%1\", %2:\n")
                .arg(change.name, change.added ? QStringLiteral("new") : QStringLiteral("changed"));
        if (change.added) {
            // A changed set can still give the same sample, for instance when the difference
            // concerns another post type.
            text += sample(change.newSample);
        } else if (change.oldSample == change.newSample) {
            text += QStringLiteral("the same address as now: ") + sample(change.newSample);
        } else {
            text += QStringLiteral("now: ") + sample(change.oldSample) + QStringLiteral("\nnew: ") +
                    sample(change.newSample);
        }
    }
    text += QStringLiteral("\n\nWrite them to \"%1\"?").arg(QDir::toNativeSeparators(folder));
    return text;
}

void writeRuleSets(const QString& folder, const QList<RuleSetChange>& changes)
{
    QDir dir(folder);
    if (!dir.exists()) {
        // mkpath() also makes missing parent folders, but the permissions below go to the last
        // folder only. A folder that already exists keeps the permissions it has.
        if (!QDir().mkpath(folder))
            throw FileError(describeFileProblem("Cannot create folder", folder,
                                                QStringLiteral("It could not be made")));
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
    }
    // A FileError stops the loop, and files written before it stay in place.
    for (const RuleSetChange& change : changes)
        writeFileAtomically(dir.filePath(change.name + QStringLiteral(".json")), change.file,
                            FileAccess::OwnerOnly);
}
