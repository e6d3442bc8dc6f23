/*
 * Takes a Facebook search address apart by the rule sets of a book and turns the result into JSON
 * or a search request. Reader first splits the text into path and query, then finds the post type
 * from the path, then scores each usable set by how well the address's form fits it. The best set
 * names the phrase and filter parameters, but the filter members are looked up in the other sets
 * too. What is not understood is listed by name in the result's unknown list, while an address
 * that is no search at all ends early with a problem.
 */
#include "search/addressreader.h"

#include "common/text.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSet>

#include <algorithm>
#include <utility>

namespace {

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// %XX runs as UTF-8 and everything else as it stands; a "%" without two hex
// digits after it is a plain "%", as browsers leave it.
QString percentDecoded(QStringView s, bool plusIsSpace)
{
    QString out;
    out.reserve(s.size());
    // Neighbouring %XX bytes are gathered before decoding, because one character may span several:
    // %C3%A9 must reach fromUtf8 as two bytes to become "é". Any plain character, and the end of
    // the text, flushes what was gathered.
    QByteArray bytes;
    const auto flush = [&] {
        if (!bytes.isEmpty()) {
            out += QString::fromUtf8(bytes);
            bytes.clear();
        }
    };
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == u'%' && i + 2 < s.size()) {
            const int high = hexValue(s[i + 1]);
            const int low = hexValue(s[i + 2]);
            if (high >= 0 && low >= 0) {
                bytes += char(high * 16 + low);
                i += 2;
                continue;
            }
        }
        flush();
        out += plusIsSpace && c == u'+' ? QChar(u' ') : c;
    }
    flush();
    return out;
}

bool isFacebookHost(const QString& host)
{
    for (const QChar c : host) {
        const char16_t u = c.unicode();
        const bool allowed =
            (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'-' || u == u'.';
        if (!allowed)
            return false;
    }
    return host == u"facebook.com" || (host.endsWith(u".facebook.com") && !host.startsWith(u'.') &&
                                       !host.contains(QStringLiteral("..")));
}

QStringView withoutTrailingSlash(QStringView path)
{
    // A lone "/" stays, so the root path never becomes empty.
    return path.size() > 1 && path.endsWith(u'/') ? path.chopped(1) : path;
}

struct QueryItem
{
    QString name;      // decoded
    QStringView value; // as it stands in the address
};

// The filter object as one set's parameter holds it.
struct FilterObject
{
    bool present = false;
    bool readable = false;
    QJsonObject members;
    // Which Base64 forms the text could have been written in.
    bool cut = false, whole = false, percent = false;
};

bool isBase64Character(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/';
}

FilterObject readFilterObject(QStringView raw)
{
    FilterObject object;
    object.present = true;
    const bool encoded = raw.contains(u'%');
    const bool padded = raw.contains(u'=');
    const bool plusOrSlash = raw.contains(u'+') || raw.contains(u'/');
    // The forms are judged on the raw text, since decoding would hide them. Eight letters without
    // padding fit all three forms, a text with "=" can only be whole, and one with "%" can only be
    // percent.
    object.percent = encoded || (!padded && !plusOrSlash);
    object.cut = !encoded && !padded;
    object.whole = !encoded && raw.size() % 4 == 0;

    // Here "+" is a Base64 digit, so it must not be read as a blank.
    QByteArray base64 = percentDecoded(raw, false).toLatin1();
    while (base64.endsWith('='))
        base64.chop(1);
    // A remainder of 1 cannot occur in Base64: one leftover digit carries six bits, less than a
    // byte. On this and the later failures the object goes back present but not readable, which
    // read() reports as unknown.
    if (base64.isEmpty() || base64.size() % 4 == 1 ||
        !std::all_of(base64.begin(), base64.end(), isBase64Character))
        return object;
    // Six digits get two "=", and eight get none thanks to the outer remainder, which turns 4 into
    // 0.
    base64.append((4 - base64.size() % 4) % 4, '=');
    const auto decoded =
        QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return object;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(*decoded, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return object;
    object.readable = true;
    object.members = document.object();
    return object;
}

// A member's value: {"name":…,"args":…} as JSON text in a string.
struct Member
{
    bool ok = false;
    QString name;
    QString args;
};

Member readMember(const QJsonValue& value)
{
    if (!value.isString())
        return {};
    QJsonParseError error{};
    const QJsonDocument inner = QJsonDocument::fromJson(value.toString().toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !inner.isObject())
        return {};
    const QJsonObject o = inner.object();
    const QJsonValue name = o.value(QStringLiteral("name"));
    const QJsonValue args = o.value(QStringLiteral("args"));
    // Missing args are accepted and read as an empty string, as for a filter that takes no id;
    // args of another JSON type make the member unreadable.
    if (!name.isString() || !(args.isString() || args.isUndefined()))
        return {};
    return {true, name.toString(), args.toString()};
}

// A day as the creation-time filter writes it, plain or padded.
QDate readDay(const QJsonObject& args, const char* key)
{
    const QJsonValue value = args.value(QLatin1String(key));
    if (!value.isString())
        return {};
    const QString text = value.toString();
    const QStringList parts = text.split(u'-');
    if (parts.size() != 3)
        return {};
    int numbers[3] = {};
    // The widths are upper limits, so "2024-3-5" and "2024-03-05" give the same day. The digit
    // test also keeps signs and blanks away from toInt, which would accept them.
    const int widths[3] = {4, 2, 2};
    for (int i = 0; i < 3; ++i) {
        const QString& part = parts[i];
        if (part.isEmpty() || part.size() > widths[i] ||
            !std::all_of(part.begin(), part.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
            return {};
        numbers[i] = part.toInt();
    }
    if (numbers[0] < 1)
        return {};
    // A day that is not in the calendar, such as 2024-02-30, gives an invalid QDate, just as the
    // early returns do; readPeriod checks for both with isValid().
    return QDate(numbers[0], numbers[1], numbers[2]);
}

std::optional<DateSlice> readPeriod(const QString& args)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(args.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const DateSlice slice{readDay(document.object(), "start_day"),
                          readDay(document.object(), "end_day")};
    // Both ends are required, and a period of a single day, with start equal to end, is accepted.
    if (!slice.start.isValid() || !slice.end.isValid() || slice.end < slice.start)
        return std::nullopt;
    return slice;
}

bool isId(const QString& args)
{
    // The id stays text throughout, so its length is checked against kMaxIdDigits and no number
    // can overflow.
    return !args.isEmpty() && args.size() <= kMaxIdDigits &&
           std::all_of(args.begin(), args.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QString keyWithout(const QString& key, const QString& suffix)
{
    // A key without the suffix comes back unchanged; readMembers compares the two to see whether
    // anything was cut off.
    return !suffix.isEmpty() && key.endsWith(suffix) ? key.chopped(suffix.size()) : key;
}

bool keysFit(const QJsonObject& members, const QString& suffix)
{
    // An object without members fits every suffix, as there is no key to speak against it.
    for (auto it = members.begin(); it != members.end(); ++it) {
        if (suffix.isEmpty() ? it.key().contains(u':') : !it.key().endsWith(suffix))
            return false;
    }
    return true;
}

// How well the address's form fits the set's: the form alone decides
// between sets that read the same members.
int fitOf(const AddressRules& rules, int postType, QStringView path, const QList<QueryItem>& query,
          const FilterObject* object)
{
    // An exact path gives 2, one that differs only by the trailing slash 0, and another path takes
    // 4 away. With one fitting phrase item (1), a matching epa (1), the right Base64 form (1) and
    // fitting keys (2), an exact path reaches 7. postType must be a valid index into paths.
    int fit = 0;
    if (rules.paths[postType] == path)
        fit += 2;
    else if (withoutTrailingSlash(rules.paths[postType]) != withoutTrailingSlash(path))
        fit -= 4;
    bool epa = false;
    for (const QueryItem& item : query) {
        if (item.name == u"epa")
            epa = true;
        if (item.name == rules.queryName) {
            const bool plus = item.value.contains(u'+');
            const bool percentBlank = item.value.contains(QStringLiteral("%20"));
            // A phrase with neither "+" nor "%20" fits both encodings and decides nothing; "a+b"
            // gives the point to Classic only.
            const bool fits = rules.phrase == PhraseEncoding::Classic ? !percentBlank : !plus;
            fit += fits ? 1 : 0;
        }
    }
    fit += epa == rules.epa ? 1 : 0;
    if (object && object->present) {
        const bool form = (rules.base64 == Base64Form::Cut && object->cut) ||
                          (rules.base64 == Base64Form::Whole && object->whole) ||
                          (rules.base64 == Base64Form::Percent && object->percent);
        fit += form ? 1 : 0;
        if (object->readable && keysFit(object->members, rules.keySuffix))
            fit += 2;
    }
    return fit;
}

// Serves one read: the query, the seen keys and the result are gathered in members that nothing
// clears, so a second address needs a new Reader.
class Reader
{
public:
    explicit Reader(const AddressRuleBook& book)
    {
        for (const RuleSetEntry& entry : book.entries()) {
            if (entry.usable())
                m_sets << &*entry.rules;
        }
    }

    ReadAddress read(const QString& address);

private:
    QString splitAddress(QStringView text);
    const FilterObject* objectNamed(const QString& name);
    void readMembers(const FilterObject& object, const AddressRules& chosen);
    void addUnknown(const QString& key)
    {
        if (!m_seen.contains(key)) {
            m_seen.insert(key);
            m_result.unknown << key;
        }
    }

    QList<const AddressRules*> m_sets;
    // This and each QueryItem's value are views into the text local to read(), so they must not be
    // used once read() has returned.
    QStringView m_path;
    QList<QueryItem> m_query;
    QHash<QString, FilterObject> m_objects;
    QSet<QString> m_seen;
    ReadAddress m_result;
};

// Fills m_path and m_query; returns why the text is no Facebook address.
QString Reader::splitAddress(QStringView text)
{
    QStringView rest = text;
    const qsizetype colon = rest.indexOf(u':');
    const qsizetype firstSlash = rest.indexOf(u'/');
    if (rest.startsWith(u"https://", Qt::CaseInsensitive))
        rest = rest.mid(8);
    else if (rest.startsWith(u"http://", Qt::CaseInsensitive))
        rest = rest.mid(7);
    else if (colon >= 0 && (firstSlash < 0 || colon < firstSlash))
        return QStringLiteral("Not a Facebook address: it is not a web address");
    qsizetype end = 0;
    while (end < rest.size() && rest[end] != u'/' && rest[end] != u'?' && rest[end] != u'#')
        ++end;
    const QString host = rest.left(end).toString().toLower();
    if (!isFacebookHost(host))
        return QStringLiteral("Not a Facebook address: the host is \"%1\"").arg(host.left(80));
    rest = rest.mid(end);
    // The fragment goes before the "?" is looked for, so that a "?" inside it is not taken for the
    // start of the query.
    if (const qsizetype hash = rest.indexOf(u'#'); hash >= 0)
        rest = rest.left(hash);
    const qsizetype question = rest.indexOf(u'?');
    m_path = question < 0 ? rest : rest.left(question);
    const QStringView query = question < 0 ? QStringView() : rest.mid(question + 1);
    for (const QStringView piece : query.split(u'&')) {
        if (piece.isEmpty())
            continue;
        const qsizetype equals = piece.indexOf(u'=');
        const QStringView name = equals < 0 ? piece : piece.left(equals);
        // Only the name is decoded. The value stays raw because fitOf and readFilterObject judge a
        // set by how it was encoded.
        m_query.append(
            {percentDecoded(name, true), equals < 0 ? QStringView() : piece.mid(equals + 1)});
    }
    return {};
}

// Decodes the first query item of that name once and keeps it, an absent one included, since
// several sets may share a name. The pointer leads into m_objects, so the next insertion may make
// it invalid; use it before asking for another name.
const FilterObject* Reader::objectNamed(const QString& name)
{
    if (const auto it = m_objects.constFind(name); it != m_objects.constEnd())
        return &*it;
    FilterObject object;
    for (const QueryItem& item : std::as_const(m_query)) {
        if (item.name == name) {
            object = readFilterObject(item.value);
            break;
        }
    }
    return &*m_objects.insert(name, object);
}

void Reader::readMembers(const FilterObject& object, const AddressRules& chosen)
{
    // The chosen set is asked first, so its meaning wins where two sets know the same key and
    // name.
    QList<const AddressRules*> order{&chosen};
    for (const AddressRules* set : std::as_const(m_sets)) {
        if (set != &chosen)
            order << set;
    }
    for (auto it = object.members.begin(); it != object.members.end(); ++it) {
        const QString& key = it.key();
        const Member member = readMember(it.value());
        bool known = false;
        for (const AddressRules* set : std::as_const(order)) {
            if (!member.ok || known)
                break;
            // Another set's member may still carry the suffix of the form it
            // was written in.
            QString bare = keyWithout(key, set->keySuffix);
            // With a chosen suffix of ":0", the key "x:0" is thus looked up as "x" in a set whose
            // own suffix is empty.
            if (bare == key)
                bare = keyWithout(key, chosen.keySuffix);
            if (bare == set->periodKey && member.name == set->periodName) {
                known = true;
                const auto period = readPeriod(member.args);
                // The first readable period stays; a further one, or one with bad days, is listed
                // as unknown although its key was recognised.
                if (!period || m_result.period)
                    addUnknown(key);
                else
                    m_result.period = period;
                break;
            }
            for (const RuleFilter& filter : set->filters) {
                if (filter.key != bare || filter.name != member.name)
                    continue;
                // Set even when the id turns out bad, so that no later set is tried and the key is
                // not handled twice.
                known = true;
                if (filter.takesId && !isId(member.args))
                    addUnknown(key);
                else
                    setRuleFilter(m_result.filters, filter.filter,
                                  filter.takesId ? member.args : QString());
                break;
            }
        }
        if (!known)
            addUnknown(key);
    }
}

ReadAddress Reader::read(const QString& address)
{
    if (address.size() > kMaxReadAddressLength) {
        m_result.problem = QStringLiteral("Not a Facebook search address: longer than %1 KiB")
                               .arg(kMaxReadAddressLength / 1024);
        return m_result;
    }
    const QString text = Trim(address);
    if (QString problem = splitAddress(text); !problem.isEmpty()) {
        m_result.problem = std::move(problem);
        return m_result;
    }

    // The post type: a path of one of the sets, or /search/<post type>.
    int postType = -1;
    for (const AddressRules* set : std::as_const(m_sets)) {
        for (int i = 0; i < kPostTypeCount && postType < 0; ++i) {
            if (withoutTrailingSlash(set->paths[i]) == withoutTrailingSlash(m_path))
                postType = i;
        }
    }
    const QStringView bare = withoutTrailingSlash(m_path);
    // Reached when no set has this path: "/search/posts/" loses its last slash and "posts" is
    // looked up as a post type.
    if (postType < 0 && bare.startsWith(u"/search/"))
        postType = postTypeIndex(bare.mid(8));
    if (postType < 0 || m_sets.isEmpty()) {
        m_result.problem =
            QStringLiteral("Not a Facebook search address: \"%1\" is not the search of a post type")
                .arg(m_path.left(80).toString());
        return m_result;
    }
    m_result.postType = postType;

    const AddressRules* chosen = nullptr;
    int best = 0;
    for (const AddressRules* set : std::as_const(m_sets)) {
        const int fit = fitOf(*set, postType, m_path, m_query, objectNamed(set->filtersName));
        // The test for no choice yet is needed because a fit can be negative and would not beat
        // the initial 0. Only a higher fit replaces the choice, so the earlier set in the book
        // wins a tie.
        if (!chosen || fit > best) {
            chosen = set;
            best = fit;
        }
    }
    m_result.rules = chosen->name;

    bool phraseRead = false;
    for (const QueryItem& item : std::as_const(m_query)) {
        // Only the first phrase item counts; a repeated one falls through to the branch below and
        // is listed as unknown.
        if (item.name == chosen->queryName && !phraseRead) {
            // Trimmed as a search trims it.
            m_result.phrase =
                Trim(percentDecoded(item.value, chosen->phrase == PhraseEncoding::Classic));
            phraseRead = true;
        } else if (item.name != u"epa" && item.name != chosen->filtersName) {
            addUnknown(item.name);
        }
    }
    const FilterObject& object = *objectNamed(chosen->filtersName);
    // An absent filter parameter is no fault and adds nothing; an empty or undecodable one is
    // listed under the parameter's own name, since its members cannot be named.
    if (object.present && !object.readable)
        addUnknown(chosen->filtersName);
    else if (object.readable)
        readMembers(object, *chosen);
    return m_result;
}

QString dayText(QDate day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

ReadAddress readSearchAddress(const QString& address, const AddressRuleBook& book)
{
    return Reader(book).read(address);
}

QByteArray explainToJson(const ReadAddress& read)
{
    QJsonObject root;
    // A failed read gives the problem alone. The return also guards the postTypes() lookup below,
    // which needs the valid index that read() sets before it succeeds.
    if (!read.ok()) {
        root.insert(QStringLiteral("problem"), read.problem);
        return QJsonDocument(root).toJson(QJsonDocument::Compact);
    }
    root.insert(QStringLiteral("rules"), read.rules);
    root.insert(QStringLiteral("postType"), postTypes()[read.postType].value);
    root.insert(QStringLiteral("phrase"), read.phrase);
    if (read.period) {
        root.insert(QStringLiteral("period"),
                    QJsonObject{{QStringLiteral("from"), dayText(read.period->start)},
                                {QStringLiteral("to"), dayText(read.period->end)}});
    } else {
        root.insert(QStringLiteral("period"), QStringLiteral("anytime"));
    }
    QJsonObject filters;
    // A filter with an id is written as that id in a string, one without as true.
    for (const ActiveFilter& active : activeFilters(read.filters))
        filters.insert(active.filter,
                       active.id.isEmpty() ? QJsonValue(true) : QJsonValue(active.id));
    root.insert(QStringLiteral("filters"), filters);
    root.insert(QStringLiteral("unknown"), QJsonArray::fromStringList(read.unknown));
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

SearchRequest requestFromAddress(const ReadAddress& read)
{
    SearchRequest request;
    request.firstPhrase = read.phrase;
    // The range check keeps a result without a post type from writing outside ticked; then nothing
    // is ticked here.
    if (read.postType >= 0 && read.postType < kPostTypeCount)
        request.ticked[read.postType] = true;
    // Without a period the request keeps its default choice and days. Unknown keys are not carried
    // over, so a caller that wants to mention them must take them from read.
    if (read.period) {
        request.period = PeriodChoice::Custom;
        request.dtStart = read.period->start;
        request.dtEnd = read.period->end;
    }
    request.filters = read.filters;
    return request;
}
