/*
 * Turns rule files into checked AddressRules and maps a search's filters onto them.
 * parseAddressRules() hands the JSON root to rulesOf(), which takes the members through Fields and
 * throws RuleProblem at the first fault; the caller gets that text back as a value, not as an
 * exception. The filter functions rest on one table, kFilterFields, which ties a filter's name in
 * rule files to its place in SearchFilters: activeFilters() reads through it and setRuleFilter()
 * writes through it. filterPieces() then joins the active filters with the rules of a set, and
 * checkFiltersWith() tells whether that set can write them.
 */
#include "search/addressrules.h"

#include "common/fileerror.h"
#include "common/filetext.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSet>

#include <algorithm>
#include <utility>

// The position in this table is the post type's index everywhere: it selects the entry of
// AddressRules::paths and the bit in the postTypes masks. Moving a row therefore changes what a
// stored index or mask means.
const std::array<PostType, kPostTypeCount>& postTypes()
{
    static const std::array<PostType, kPostTypeCount> table{{
        {QStringLiteral("Top"), QStringLiteral("top")},
        {QStringLiteral("Posts"), QStringLiteral("posts")},
        {QStringLiteral("People"), QStringLiteral("people")},
        {QStringLiteral("Photos"), QStringLiteral("photos")},
        {QStringLiteral("Pages"), QStringLiteral("pages")},
        {QStringLiteral("Places"), QStringLiteral("places")},
        {QStringLiteral("Videos"), QStringLiteral("videos")},
        {QStringLiteral("Events"), QStringLiteral("events")},
    }};
    return table;
}

// The match is exact, capitals included: "posts" gives 1, while "Posts" gives -1.
int postTypeIndex(QStringView value)
{
    for (int i = 0; i < kPostTypeCount; ++i) {
        if (postTypes()[i].value == value)
            return i;
    }
    return -1;
}

namespace {

// A rule file names no more than this; it keeps a crafted file from making
// the checks or the Options list slow.
constexpr qsizetype kMaxTextLength = 4000;
constexpr qsizetype kMaxSources = 32;
constexpr qsizetype kMaxWordLength = 64;

// Thrown by the checks below with the field's path and the reason.
struct RuleProblem
{
    QString text;
};

// Being noreturn, this lets choice() end in a refusal without a return value after it.
// parseAddressRules() catches what is thrown.
[[noreturn]] void refuse(const QString& field, const QString& reason)
{
    throw RuleProblem{field + QStringLiteral(": ") + reason};
}

// "filters[0]" and "key" give "filters[0].key"; members of the root have an empty parent and stand
// without a dot.
QString joined(const QString& parent, const QString& member)
{
    return parent.isEmpty() ? member : parent + u'.' + member;
}

// The members of object, every one of them known: a misspelt field is a
// mistake to report, not to pass over.
class Fields
{
public:
    // The path is stored before the check, so a value of the wrong kind is already reported under
    // its own field name.
    Fields(const QJsonValue& value, QString path) : m_path(std::move(path))
    {
        if (!value.isObject())
            refuse(m_path, QStringLiteral("must be an object"));
        m_object = value.toObject();
    }

    QString pathOf(const QString& member) const { return joined(m_path, member); }

    // No field is optional: an absent member is refused here. A member given as null does pass,
    // and is left for the caller's type check to refuse. Each name taken is noted for finish().
    QJsonValue take(const QString& member)
    {
        if (!m_object.contains(member))
            refuse(pathOf(member), QStringLiteral("missing"));
        m_taken.insert(member);
        return m_object.value(member);
    }

    QString text(const QString& member, qsizetype maxLength = kMaxTextLength)
    {
        const QJsonValue value = take(member);
        if (!value.isString())
            refuse(pathOf(member), QStringLiteral("must be a text"));
        const QString s = value.toString();
        if (s.size() > maxLength)
            refuse(pathOf(member), QStringLiteral("longer than %1 characters").arg(maxLength));
        return s;
    }

    bool boolean(const QString& member)
    {
        const QJsonValue value = take(member);
        if (!value.isBool())
            refuse(pathOf(member), QStringLiteral("must be true or false"));
        return value.toBool();
    }

    // The table is taken as an array reference, so its length comes from the type and a new row
    // needs no other change. The words passed over on the way are collected, so that a refusal can
    // list what would have been accepted.
    template <typename Value, std::size_t N>
    Value choice(const QString& member, const std::pair<const char16_t*, Value> (&table)[N])
    {
        const QString word = text(member, kMaxWordLength);
        QStringList names;
        for (const auto& [name, value] : table) {
            if (word == QStringView(name))
                return value;
            names << u'"' + QString::fromUtf16(name) + u'"';
        }
        refuse(
            pathOf(member),
            QStringLiteral("\"%1\" is not one of %2").arg(word, names.join(QStringLiteral(", "))));
    }

    // Every member not taken is unknown.
    void finish() const
    {
        // Call this after the last take(): a member that has not been taken by then counts as
        // unknown, however valid it is.
        for (auto it = m_object.begin(); it != m_object.end(); ++it) {
            if (!m_taken.contains(it.key()))
                refuse(pathOf(it.key()), QStringLiteral("unknown field"));
        }
    }

private:
    QJsonObject m_object;
    QString m_path;
    QSet<QString> m_taken;
};

// Ranges are spelt out because QChar's own letter and digit tests accept other scripts too, and
// those characters would need encoding in an address.
bool isWordCharacter(QChar c, QStringView extra)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           extra.contains(c);
}

// Keys and names go into JSON strings nested three deep and into the address
// unescaped, so they keep to letters, digits and a few marks that need no
// escape at any level.
QString word(Fields& fields, const QString& member, bool mayBeEmpty = false)
{
    // The length is checked by text() before the characters are looked at. Only callers that pass
    // mayBeEmpty, such as the one for keySuffix, let an empty word through.
    const QString s = fields.text(member, kMaxWordLength);
    if (s.isEmpty() && !mayBeEmpty)
        refuse(fields.pathOf(member), QStringLiteral("must not be empty"));
    for (const QChar c : s) {
        if (!isWordCharacter(c, u"_-.:"))
            refuse(fields.pathOf(member),
                   QStringLiteral("\"%1\" may hold only letters, digits, \"_\", \"-\", \".\" and "
                                  "\":\"")
                       .arg(s));
    }
    return s;
}

// Returns one bit per post type, by its index in postTypes(): ["posts", "photos"] has the indexes
// 1 and 3 and gives 2 | 8 = 10. A type listed twice sets the same bit again. An empty list is
// refused, so the mask is never 0.
unsigned postTypeBits(const QJsonValue& value, const QString& path)
{
    if (!value.isArray() || value.toArray().isEmpty())
        refuse(path, QStringLiteral("must be a list of post types"));
    unsigned bits = 0;
    for (const QJsonValue& item : value.toArray()) {
        const int index = item.isString() ? postTypeIndex(item.toString()) : -1;
        if (index < 0)
            refuse(path, QStringLiteral("\"%1\" is not a post type")
                             .arg(item.isString() ? item.toString() : QStringLiteral("?")));
        bits |= 1u << index;
    }
    return bits;
}

// A Facebook host only: facebook.com or a name under it, each label of
// letters, digits and inner hyphens, as a host name is written.
void checkHost(const QString& host)
{
    const QString field = QStringLiteral("host");
    // split() keeps empty parts, so a leading, trailing or doubled dot yields an empty label,
    // which the loop refuses.
    const QStringList labels = host.split(u'.');
    for (const QString& label : labels) {
        bool ok = !label.isEmpty() && label.size() <= 63 && !label.startsWith(u'-') &&
                  !label.endsWith(u'-');
        for (const QChar c : label)
            ok = ok && isWordCharacter(c, u"-") && !c.isUpper();
        if (!ok)
            refuse(field, QStringLiteral("\"%1\" is not a host name").arg(host));
    }
    const bool facebook = host == u"facebook.com" || host.endsWith(u".facebook.com");
    if (!facebook)
        refuse(field, QStringLiteral("\"%1\" is not facebook.com or a host under it").arg(host));
}

// A path on the host: begins with one "/", holds no scheme, host, query or
// fragment of its own, and only characters that need no encoding.
void checkPath(const QString& path, const QString& field)
{
    // A reference that begins with "//" names a host in URL syntax, so such a path could lead away
    // from the host checked above.
    if (!path.startsWith(u'/') || path.startsWith(QStringLiteral("//")))
        refuse(field, QStringLiteral("\"%1\" must begin with a single \"/\"").arg(path));
    if (path.contains(u':'))
        refuse(field,
               QStringLiteral("\"%1\" holds a scheme or port; give the path only").arg(path));
    for (const QChar c : path) {
        if (!isWordCharacter(c, u"/-._~"))
            refuse(field,
                   QStringLiteral("\"%1\" may hold only letters, digits and \"/-._~\"").arg(path));
    }
    // The loop above has already refused "%", so dots written as %2e cannot get this far and
    // comparing the plain text is enough.
    if (path.contains(QStringLiteral("/../")) || path.endsWith(QStringLiteral("/..")))
        refuse(field, QStringLiteral("\"%1\" climbs out of its folder").arg(path));
}

const std::pair<const char16_t*, PhraseEncoding> kPhraseEncodings[] = {
    {u"classic", PhraseEncoding::Classic},
    {u"percent", PhraseEncoding::Percent},
};

const std::pair<const char16_t*, Base64Form> kBase64Forms[] = {
    {u"cut", Base64Form::Cut},
    {u"whole", Base64Form::Whole},
    {u"percent", Base64Form::Percent},
};

const std::pair<const char16_t*, DateForm> kDateForms[] = {
    {u"plain", DateForm::Plain},
    {u"padded", DateForm::Padded},
};

// The value becomes RuleFilter::takesId; with "none", filterPieces() leaves the piece's ID empty.
const std::pair<const char16_t*, bool> kArgs[] = {
    {u"id", true},
    {u"none", false},
};

// Checks and fills the set in one pass and throws RuleProblem at the first fault, so a caller
// never sees a half-filled set. The order matters in two places: the query name is read before the
// filter parameter that must differ from it, and the period before the filters, whose keys are
// compared with its key.
AddressRules rulesOf(const QJsonObject& root)
{
    AddressRules rules;
    Fields top(root, QString());
    const QJsonValue format = top.take(QStringLiteral("format"));
    // Compared as a double, so that a fraction is refused instead of being cut down to a number
    // that would match.
    if (!format.isDouble() || format.toDouble() != kAddressRulesFormat)
        refuse(QStringLiteral("format"),
               QStringLiteral("must be %1; this version reads no other").arg(kAddressRulesFormat));
    rules.format = kAddressRulesFormat;

    rules.name = top.text(QStringLiteral("name"), 40);
    // The empty test must come first, since front() needs a character. isLower() accepts small
    // letters of any script; the loop below narrows the name to ASCII.
    if (rules.name.isEmpty() || !rules.name.front().isLower())
        refuse(QStringLiteral("name"), QStringLiteral("must begin with a small letter"));
    for (const QChar c : std::as_const(rules.name)) {
        if (!isWordCharacter(c, u"-_") || c.isUpper())
            refuse(QStringLiteral("name"),
                   QStringLiteral("\"%1\" may hold only small letters, digits, \"-\" and \"_\"")
                       .arg(rules.name));
    }
    rules.description = top.text(QStringLiteral("description"));
    if (rules.description.trimmed().isEmpty())
        refuse(QStringLiteral("description"), QStringLiteral("must not be empty"));

    // The list may be empty, but the member itself has to be there.
    const QJsonValue sources = top.take(QStringLiteral("sources"));
    if (!sources.isArray() || sources.toArray().size() > kMaxSources)
        refuse(QStringLiteral("sources"),
               QStringLiteral("must be a list of at most %1 texts").arg(kMaxSources));
    for (const QJsonValue& source : sources.toArray()) {
        if (!source.isString() || source.toString().size() > kMaxTextLength)
            refuse(QStringLiteral("sources"), QStringLiteral("must be a list of texts"));
        rules.sources << source.toString();
    }

    rules.host = top.text(QStringLiteral("host"), 253);
    checkHost(rules.host);

    Fields paths(top.take(QStringLiteral("paths")), QStringLiteral("paths"));
    // Every post type needs its path, under the same word postTypeIndex() knows; finish() then
    // refuses paths for anything else.
    for (int i = 0; i < kPostTypeCount; ++i) {
        const QString type = postTypes()[i].value;
        rules.paths[i] = paths.text(type, 200);
        checkPath(rules.paths[i], paths.pathOf(type));
    }
    paths.finish();

    Fields query(top.take(QStringLiteral("query")), QStringLiteral("query"));
    rules.queryName = word(query, QStringLiteral("name"));
    rules.phrase = query.choice(QStringLiteral("phrase"), kPhraseEncodings);
    query.finish();

    Fields object(top.take(QStringLiteral("filterObject")), QStringLiteral("filterObject"));
    rules.filtersName = word(object, QStringLiteral("parameter"));
    // With one name for both, the address would carry two parameters that cannot be told apart.
    if (rules.filtersName == rules.queryName)
        refuse(object.pathOf(QStringLiteral("parameter")),
               QStringLiteral("must differ from query.name"));
    rules.epa = object.boolean(QStringLiteral("epa"));
    rules.base64 = object.choice(QStringLiteral("base64"), kBase64Forms);
    // Read with mayBeEmpty because a set may need no suffix; filterPieces() appends it to each
    // filter's key.
    rules.keySuffix = word(object, QStringLiteral("keySuffix"), true);
    rules.dates = object.choice(QStringLiteral("dates"), kDateForms);
    object.finish();

    Fields period(top.take(QStringLiteral("period")), QStringLiteral("period"));
    rules.periodKey = word(period, QStringLiteral("key"));
    rules.periodName = word(period, QStringLiteral("name"));
    rules.periodPostTypes = postTypeBits(period.take(QStringLiteral("postTypes")),
                                         period.pathOf(QStringLiteral("postTypes")));
    period.finish();

    const QJsonValue filters = top.take(QStringLiteral("filters"));
    if (!filters.isArray())
        refuse(QStringLiteral("filters"), QStringLiteral("must be a list"));
    QSet<QString> given;
    const QJsonArray list = filters.toArray();
    // The index in the messages counts from 0, so the second filter of the file is reported as
    // "filters[1]".
    for (qsizetype i = 0; i < list.size(); ++i) {
        Fields entry(list[i], QStringLiteral("filters[%1]").arg(i));
        RuleFilter filter;
        filter.filter = entry.text(QStringLiteral("filter"), kMaxWordLength);
        if (!ruleFilterNames().contains(filter.filter))
            refuse(entry.pathOf(QStringLiteral("filter")),
                   QStringLiteral("\"%1\" is not one of the program's filters (%2)")
                       .arg(filter.filter, ruleFilterNames().join(QStringLiteral(", "))));
        // With one rule per filter at most, filterPieces() yields no more than one piece for each
        // active filter.
        if (given.contains(filter.filter))
            refuse(entry.pathOf(QStringLiteral("filter")),
                   QStringLiteral("\"%1\" is given twice").arg(filter.filter));
        given.insert(filter.filter);
        filter.key = word(entry, QStringLiteral("key"));
        // Two filters may share a key, since they may apply to different post types or never be
        // set together; checkFiltersWith() decides that for each search. A clash with the period's
        // key is refused outright.
        if (filter.key == rules.periodKey)
            refuse(entry.pathOf(QStringLiteral("key")),
                   QStringLiteral("\"%1\" is the period's key").arg(filter.key));
        filter.name = word(entry, QStringLiteral("name"));
        filter.takesId = entry.choice(QStringLiteral("args"), kArgs);
        filter.postTypes = postTypeBits(entry.take(QStringLiteral("postTypes")),
                                        entry.pathOf(QStringLiteral("postTypes")));
        entry.finish();
        rules.filters << filter;
    }
    // Comes last, once every known member of the root has been taken; an earlier call would refuse
    // the ones still to be read.
    top.finish();
    return rules;
}

// The ":/" prefix addresses Qt's resource system, so the built-in files are read from the program
// itself and not from disk.
QString resourcePath(const QString& name)
{
    return QStringLiteral(":/address-rules/") + name + QStringLiteral(".json");
}

} // namespace

// The order here is the order in which AddressRuleBook lists the built-in sets.
QStringList builtInRuleNames()
{
    return {QString::fromUtf16(kClassicRules), QString::fromUtf16(kCurrentRules)};
}

QByteArray builtInRuleFile(const QString& name)
{
    // Only the listed names reach the resource path; any other text gives empty bytes, as does a
    // resource that cannot be opened. parseAddressRules() refuses empty bytes as not being JSON.
    if (!builtInRuleNames().contains(name))
        return {};
    QFile file(resourcePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const AddressRules& classicRules()
{
    // The file is part of the program and its tests; a fault in it is a
    // fault of the build, which the tests of the built-in sets catch.
    static const AddressRules rules =
        parseAddressRules(builtInRuleFile(QString::fromUtf16(kClassicRules))).rules.value();
    // Parsed on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    return rules;
}

// The result holds either rules or a problem. Syntax is checked first, then the root's kind, and
// only then the fields.
ReadRules parseAddressRules(const QByteArray& json)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        return {
            std::nullopt,
            QStringLiteral("not JSON (%1 at byte %2)").arg(error.errorString()).arg(error.offset)};
    if (!document.isObject())
        return {std::nullopt, QStringLiteral("not a JSON object")};
    try {
        return {rulesOf(document.object()), {}};
    } catch (const RuleProblem& problem) {
        return {std::nullopt, problem.text};
    }
}

ReadRules readAddressRulesFile(const QString& path)
{
    QByteArray bytes;
    try {
        bytes = readWholeFile(path, kMaxRuleFileSize);
    } catch (const FileError& error) {
        return {std::nullopt, error.message()};
    }
    ReadRules read = parseAddressRules(bytes);
    // AddressRuleBook names its entries after the files, so the two names have to agree.
    // completeBaseName() cuts only the last suffix: "my.form.json" gives "my.form", which no set
    // can match because a name may not hold a dot.
    if (read.rules && read.rules->name != QFileInfo(path).completeBaseName())
        read = {std::nullopt, QStringLiteral("name: \"%1\" differs from the file's name \"%2\"")
                                  .arg(read.rules->name, QFileInfo(path).fileName())};
    // Puts the file's name before problems of content, a name mismatch included. A file that could
    // not be read has returned above with the error's own message.
    if (!read.rules)
        read.problem = QFileInfo(path).fileName() + QStringLiteral(": ") + read.problem;
    return read;
}

namespace {

// The program's filters, by the names rule files give them, in the order of
// SearchFilters: an ID, a flag, or one source of videos.
struct FilterField
{
    const char* name;
    const char* caption;
    // Pointers to members let one loop read or write any field. Each row sets exactly one of id,
    // flag and video, and the unset ones stay null or None, which is how the functions below tell
    // the kinds apart.
    QString SearchFilters::*id = nullptr;
    bool SearchFilters::*flag = nullptr;
    VideoSource video = VideoSource::None;
};

// The row order fixes the order of ruleFilterNames(), of activeFilters() and of the captions in
// messages. A new filter needs its row here before rule files can name it.
const FilterField kFilterFields[] = {
    {"author", "Posts by", &SearchFilters::authorId},
    {"public-only", "Public posts only", nullptr, &SearchFilters::publicOnly},
    {"group", "In group", &SearchFilters::groupId},
    {"location", "Tagged at", &SearchFilters::locationId},
    {"newest-first", "Newest first", nullptr, &SearchFilters::newestFirst},
    {"city", "Living in", &SearchFilters::cityId},
    {"employer", "Working at", &SearchFilters::employerId},
    {"school", "Studied at", &SearchFilters::schoolId},
    {"friends-of", "Friends of", &SearchFilters::friendsOfId},
    {"verified-only", "Verified pages only", nullptr, &SearchFilters::verifiedOnly},
    {"category", "Page category", &SearchFilters::categoryId},
    {"videos-live", "Live videos", nullptr, nullptr, VideoSource::Live},
    {"videos-episodes", "Episodes", nullptr, nullptr, VideoSource::Episodes},
    {"videos-feed", "Videos from your feed", nullptr, nullptr, VideoSource::Feed},
    {"events-location", "Events at", &SearchFilters::eventsLocationId},
};

} // namespace

const QStringList& ruleFilterNames()
{
    static const QStringList names = [] {
        QStringList list;
        for (const FilterField& field : kFilterFields)
            list << QLatin1String(field.name);
        return list;
    }();
    return names;
}

// An empty ID, a false flag and VideoSource::None count as not set. An authorId of "123" gives the
// filter "author" with the ID "123" and the caption "Posts by 123"; flags and video sources get an
// empty ID. At most one video row can match, as videoSource holds a single value.
QList<ActiveFilter> activeFilters(const SearchFilters& f)
{
    QList<ActiveFilter> active;
    for (const FilterField& field : kFilterFields) {
        const QString name = QLatin1String(field.name);
        const QString caption = QLatin1String(field.caption);
        // The pointer is tested before it is used, because going through a null pointer to member
        // is undefined.
        if (field.id && !(f.*field.id).isEmpty())
            active.append({name, f.*field.id, caption + u' ' + f.*field.id});
        else if ((field.flag && f.*field.flag) ||
                 (field.video != VideoSource::None && f.videoSource == field.video))
            active.append({name, {}, caption});
    }
    return active;
}

// Sets one filter and leaves the others as they are, except that a video source replaces an
// earlier one. The id matters only for filters that take one; it is stored as given, and its
// digits are checked in checkFiltersWith(). False means that the table has no such name.
bool setRuleFilter(SearchFilters& f, const QString& filter, const QString& id)
{
    for (const FilterField& field : kFilterFields) {
        if (filter != QLatin1String(field.name))
            continue;
        if (field.id)
            f.*field.id = id;
        else if (field.flag)
            f.*field.flag = true;
        else
            f.videoSource = field.video;
        return true;
    }
    return false;
}

// The pieces follow the order of the set's rules, not that of the filters. A rule key "abc" with
// the suffix ":0" gives the member key "abc:0". Pieces for all post types are returned, each with
// its mask, so the caller has to pick those that fit the type being written.
QList<FilterPiece> filterPieces(const SearchFilters& filters, const AddressRules& rules,
                                QStringList* refused)
{
    const QList<ActiveFilter> active = activeFilters(filters);
    QList<FilterPiece> pieces;
    for (const RuleFilter& rule : rules.filters) {
        for (const ActiveFilter& a : active) {
            if (a.filter == rule.filter)
                pieces.append({rule.key + rules.keySuffix, rule.name,
                               rule.takesId ? a.id : QString(), a.caption, rule.postTypes});
        }
    }
    // Captions of filters without a rule are appended to whatever the list already holds. With a
    // null pointer those filters are left out without notice, so a caller that must not lose one
    // has to pass a list.
    if (refused) {
        for (const ActiveFilter& a : active) {
            const bool known =
                std::any_of(rules.filters.begin(), rules.filters.end(),
                            [&a](const RuleFilter& r) { return r.filter == a.filter; });
            if (!known)
                *refused << a.caption;
        }
    }
    return pieces;
}

QList<FilterPiece> filterPieces(const SearchFilters& filters)
{
    return filterPieces(filters, classicRules());
}

// Returns the first objection as a sentence, or an empty text when there is none: first the form
// of the IDs, then filters the set has no rule for, then filters that clash.
QString checkFiltersWith(const SearchFilters& filters, const AddressRules& rules)
{
    // An ID goes into the filter object unescaped, three JSON strings deep:
    // anything but digits could end a string and add members of its own. A
    // record read from a file may hold what the ID fields would refuse.
    for (const ActiveFilter& a : activeFilters(filters)) {
        // Flags and video sources have an empty ID, for which all_of() is true, so they pass. The
        // explicit range keeps out digits of other scripts, which QChar::isDigit() would accept.
        const bool digits =
            a.id.size() <= kMaxIdDigits &&
            std::all_of(a.id.begin(), a.id.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        if (!digits)
            return QStringLiteral("%1: a Facebook ID is written with 1 to %2 of the digits 0 to 9")
                .arg(a.caption)
                .arg(kMaxIdDigits);
    }
    QStringList refused;
    const QList<FilterPiece> pieces = filterPieces(filters, rules, &refused);
    if (!refused.isEmpty())
        return QStringLiteral("The address form \"%1\" has no way to write %2; choose another "
                              "form in Options or leave the filter out")
            .arg(rules.name, refused.join(QStringLiteral(", ")));
    // One member would overwrite the other in the filter object.
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        for (qsizetype j = i + 1; j < pieces.size(); ++j) {
            // Sharing a key is a clash only where the masks overlap. Posts alone (2) and photos
            // alone (8) give 2 & 8 = 0 and may stand together; posts with photos (10) against
            // photos (8) gives 8 and is refused.
            if (pieces[i].key == pieces[j].key && (pieces[i].postTypes & pieces[j].postTypes))
                return QStringLiteral("%1 and %2 exclude each other; choose one")
                    .arg(pieces[i].caption, pieces[j].caption);
        }
    }
    return {};
}
