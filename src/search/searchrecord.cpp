/*
 * Turns a search record into one line of JSON and back, and makes the captions that describe a
 * record to a reader. Small tables pair each enum value or filter field with its name in the file,
 * and the writer and the reader both go through them, so the two directions agree on spelling.
 * Writing appends straight to a byte array; reading moves a cursor once over the line and gives up
 * on the whole record at the first thing it cannot accept. The format number ties the two
 * together: it is worked out from the fields in use, stored with the record and checked again on
 * reading. Addresses and resolved dates are not read from the file but composed again from the
 * request and the stored day.
 */
#include "search/searchrecord.h"

#include <QTime>

#include <cstring>
#include <string_view>

using namespace std::string_view_literals;

namespace {

// The reader compares names as string views: plain compares of known
// lengths, which matter when the history is opened with many thousands of
// records.
std::string_view viewOf(QByteArrayView bytes)
{
    // The view borrows the bytes, so whatever holds them must outlive it.
    return {bytes.data(), size_t(bytes.size())};
}

// One row per period choice. The name is part of the file format, so changing one makes lines
// already written with it unreadable; the caption is for display and may change freely.
struct PeriodName
{
    PeriodChoice choice;
    std::string_view name; // in the file; the same words as the command line's --period
    const char* caption;
};

// The first row doubles as the fallback of periodName.
constexpr PeriodName kPeriods[] = {
    {PeriodChoice::Anytime, "anytime", "Anytime"},
    {PeriodChoice::ThisMonth, "this-month", "This month"},
    {PeriodChoice::ThisYear, "this-year", "This year"},
    {PeriodChoice::LastMonth, "last-month", "Last month"},
    {PeriodChoice::LastYear, "last-year", "Last year"},
    {PeriodChoice::Custom, "custom", "Custom"},
};

// The same pairing for the way a period is cut into slices, with the same rule: names are fixed by
// the file, captions are not.
struct SplitName
{
    PeriodSplit split;
    std::string_view name;
    const char* caption;
};

constexpr SplitName kSplits[] = {
    {PeriodSplit::None, "none", ""},
    {PeriodSplit::Days, "days", "by day"},
    {PeriodSplit::Weeks, "weeks", "by week"},
    {PeriodSplit::Months, "months", "by month"},
};

// Falls back to the first row for a value the table lacks, so the reference returned is to a valid
// row in every case.
const SplitName& splitName(PeriodSplit split)
{
    for (const SplitName& s : kSplits) {
        if (s.split == split)
            return s;
    }
    return kSplits[0];
}

// A video source without a row here is left out by the writer, which is how a filter with no
// source chosen is stored.
constexpr std::pair<VideoSource, std::string_view> kVideoSources[] = {
    {VideoSource::Live, "live"},
    {VideoSource::Episodes, "episodes"},
    {VideoSource::Feed, "feed"},
};

// The members of the "targets" object: the name in the file and the field.
struct IdMember
{
    // The member pointer lets one loop write or read all the text filters; a new one needs only a
    // row here to be stored and read.
    std::string_view name;
    QString SearchFilters::*id;
};

// The order matters twice: members are written in it, and parseFilters numbers them by it to spot
// duplicates. That numbering is local to one call, so rows may be reordered without making old
// lines unreadable.
constexpr IdMember kIdMembers[] = {
    {"author", &SearchFilters::authorId},
    {"group", &SearchFilters::groupId},
    {"location", &SearchFilters::locationId},
    {"city", &SearchFilters::cityId},
    {"employer", &SearchFilters::employerId},
    {"school", &SearchFilters::schoolId},
    {"friends-of", &SearchFilters::friendsOfId},
    {"category", &SearchFilters::categoryId},
    {"events-location", &SearchFilters::eventsLocationId},
};

struct FlagMember
{
    std::string_view name;
    bool SearchFilters::*flag;
};

// Flags are written only when set, so a false one is simply absent from the file.
constexpr FlagMember kFlagMembers[] = {
    {"public-only", &SearchFilters::publicOnly},
    {"newest-first", &SearchFilters::newestFirst},
    {"verified-only", &SearchFilters::verifiedOnly},
};

const PeriodName& periodName(PeriodChoice choice)
{
    for (const PeriodName& p : kPeriods) {
        if (p.choice == choice)
            return p;
    }
    return kPeriods[0];
}

// Fills the digits from the right and pads with zeros: 7 at width 2 gives "07". The value must not
// be negative, and digits beyond the width are dropped from the left.
void appendDigits(QByteArray& out, int value, int width)
{
    // Room for eight digits at most; the callers ask for 2 or 4.
    char digits[8];
    for (int i = width - 1; i >= 0; --i) {
        digits[i] = char('0' + value % 10);
        value /= 10;
    }
    out.append(digits, width);
}

// Dates of four-digit years, the only ones the windows and the command line
// take; any other date is kept as an empty text and read back as no date.
bool writableDate(QDate date)
{
    return date.isValid() && date.year() >= 1 && date.year() <= 9999;
}

void appendDate(QByteArray& out, QDate date)
{
    // Nothing at all is written for such a date, which leaves empty quotes in the file; parseDate
    // turns them back into a null date.
    if (!writableDate(date))
        return;
    appendDigits(out, date.year(), 4);
    out += '-';
    appendDigits(out, date.month(), 2);
    out += '-';
    appendDigits(out, date.day(), 2);
}

// Writes the local time followed by its distance from UTC, so the line shows the clock time of the
// search and still fixes the instant. The result is always 25 characters or none, the length
// parseTime insists on.
void appendTime(QByteArray& out, const QDateTime& time)
{
    if (!time.isValid() || !writableDate(time.date()))
        return;
    appendDate(out, time.date());
    out += 'T';
    const QTime t = time.time();
    appendDigits(out, t.hour(), 2);
    out += ':';
    appendDigits(out, t.minute(), 2);
    out += ':';
    appendDigits(out, t.second(), 2);
    // The sign is taken from the whole offset before it is split. An offset of -5400 seconds is
    // -90 minutes and becomes "-01:30"; one of -30 minutes keeps its minus although its hour part
    // is 0.
    const int offset = time.offsetFromUtc() / 60;
    out += offset < 0 ? '-' : '+';
    appendDigits(out, qAbs(offset) / 60, 2);
    out += ':';
    appendDigits(out, qAbs(offset) % 60, 2);
}

// JSON text as UTF-8; a lone surrogate, which UTF-8 cannot carry, is written
// as an escape so that the phrase reads back exactly as typed.
void appendJsonString(QByteArray& out, QStringView s)
{
    out += '"';
    // Start of the stretch not yet written. Characters that need no escape only extend it, so
    // ordinary text is converted in one piece rather than letter by letter.
    qsizetype run = 0;
    const auto flush = [&](qsizetype end) {
        if (end > run)
            out += s.sliced(run, end - run).toUtf8();
    };
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i].unicode();
        if (c >= 0x20 && c != u'"' && c != u'\\' && !QChar::isSurrogate(c))
            continue;
        // A proper surrogate pair stays in the stretch and must be converted together, as neither
        // half has a UTF-8 form alone. Stepping over the low half keeps the next round from taking
        // it for a lone one.
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(s[i + 1].unicode())) {
            ++i;
            continue;
        }
        // Write what came before, then restart the stretch after this character, which the switch
        // writes in escaped form.
        flush(i);
        run = i + 1;
        switch (c) {
        case u'"':
            out += "\\\"";
            break;
        case u'\\':
            out += "\\\\";
            break;
        case u'\n':
            out += "\\n";
            break;
        case u'\r':
            out += "\\r";
            break;
        case u'\t':
            out += "\\t";
            break;
        default: {
            static const char hex[] = "0123456789abcdef";
            const char escape[] = {
                '\\',        'u', hex[(c >> 12) & 0xF], hex[(c >> 8) & 0xF], hex[(c >> 4) & 0xF],
                hex[c & 0xF]};
            out.append(escape, sizeof escape);
        }
        }
    }
    // The tail after the last escape, or the whole text when nothing needed one.
    flush(n);
    out += '"';
}

// A small reader for the one shape of object the history holds. The history is
// read whole when its window opens, so this stays a single pass without a
// document in between; it accepts any JSON value for fields it does not know.
class LineReader
{
public:
    explicit LineReader(QByteArrayView line) : m_p(line.data()), m_end(line.data() + line.size()) {}

    bool atEnd()
    {
        // Moves past trailing white space first, so a carriage return at the end of a line does
        // not count as content.
        skipSpace();
        return m_p == m_end;
    }

    bool consume(char c)
    {
        // On a mismatch only white space has been passed, so the caller can try another character
        // at the same place. The loops rely on this: they test for a comma and then for the
        // closing bracket.
        skipSpace();
        if (m_p == m_end || *m_p != c)
            return false;
        ++m_p;
        return true;
    }

    // The bytes between the quotes, still escaped; escaped tells whether any
    // backslash is among them.
    bool rawString(QByteArrayView* raw, bool* escaped)
    {
        if (!consume('"'))
            return false;
        const char* start = m_p;
        bool any = false;
        while (m_p != m_end) {
            const char c = *m_p;
            if (c == '"') {
                *raw = QByteArrayView(start, m_p - start);
                *escaped = any;
                ++m_p;
                return true;
            }
            // JSON allows no bare control characters within a string, so a line holding one is
            // rejected. Bytes from 0x80 up pass here and are checked as UTF-8 when decoded.
            if (uchar(c) < 0x20)
                return false;
            if (c == '\\') {
                any = true;
                // Steps onto the escaped character so that the step below passes it unseen;
                // without this the quote in \" would end the string. A backslash as the last byte
                // of the line fails here.
                if (++m_p == m_end)
                    return false;
            }
            ++m_p;
        }
        return false;
    }

    bool string(QString* out)
    {
        QByteArrayView raw;
        bool escaped = false;
        return rawString(&raw, &escaped) && decode(raw, escaped, out);
    }

    // A string of plain ASCII, as every field but the phrases holds.
    bool plainString(QByteArrayView* out)
    {
        bool escaped = false;
        return rawString(out, &escaped) && !escaped;
    }

    // Reads an unsigned number of at most nine digits, which fits an int without an overflow
    // check. A tenth digit is left unread, so the caller then finds neither a comma nor a bracket
    // and drops the line. A minus sign, a fraction or an exponent is refused.
    bool integer(int* out)
    {
        skipSpace();
        const char* start = m_p;
        qint64 value = 0;
        while (m_p != m_end && *m_p >= '0' && *m_p <= '9' && m_p - start < 9)
            value = value * 10 + (*m_p++ - '0');
        if (m_p == start || (m_p != m_end && (*m_p == '.' || *m_p == 'e' || *m_p == 'E')))
            return false;
        *out = int(value);
        return true;
    }

    bool boolean(bool* out)
    {
        skipSpace();
        // Moves on only when the whole word matches, so "false" can be tried after "true" failed.
        // What follows the word is not looked at: in "truex" the x fails the caller's next
        // consume.
        const auto word = [this](std::string_view w) {
            if (size_t(m_end - m_p) < w.size() || std::string_view(m_p, w.size()) != w)
                return false;
            m_p += w.size();
            return true;
        };
        if (word("true"sv)) {
            *out = true;
            return true;
        }
        if (word("false"sv)) {
            *out = false;
            return true;
        }
        return false;
    }

    // Passes over one value of any kind without keeping it, calling itself for the items of arrays
    // and objects. This lets a line carry fields that the reader has no use for.
    bool skipValue(int depth = 0)
    {
        // Bounds the recursion, so a line with thousands of opening brackets is refused instead of
        // using up the stack.
        if (depth > 32)
            return false;
        skipSpace();
        if (m_p == m_end)
            return false;
        switch (*m_p) {
        case '"': {
            QByteArrayView raw;
            bool escaped = false;
            return rawString(&raw, &escaped);
        }
        case '{':
        case '[': {
            // The opening bracket has to be passed before the check for an empty array or object,
            // which the loop below could not handle since it expects at least one item.
            const bool object = *m_p++ == '{';
            const char close = object ? '}' : ']';
            if (consume(close))
                return true;
            do {
                if (object) {
                    QByteArrayView key;
                    bool escaped = false;
                    if (!rawString(&key, &escaped) || !consume(':'))
                        return false;
                }
                if (!skipValue(depth + 1))
                    return false;
            } while (consume(','));
            return consume(close);
        }
        default: {
            // Numbers and the literals: their characters, checked loosely.
            const char* start = m_p;
            // strchr also finds the terminating zero of its list, so a zero byte in the line would
            // match; the second test stops there.
            while (m_p != m_end && (std::strchr("+-.0123456789eEtruefalsn", *m_p) && *m_p))
                ++m_p;
            const std::string_view word(start, size_t(m_p - start));
            // A number is judged by its first character alone, so "1-2" passes. That is enough
            // here, because the value is thrown away and only its end matters.
            return !word.empty() &&
                   (word == "true"sv || word == "false"sv || word == "null"sv ||
                    (word.front() == '-' || (word.front() >= '0' && word.front() <= '9')));
        }
        }
    }

    void skipSpace()
    {
        while (m_p != m_end && (*m_p == ' ' || *m_p == '\t' || *m_p == '\r' || *m_p == '\n'))
            ++m_p;
    }

    static int hexValue(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    // Checks before converting, because fromUtf8 would replace bad bytes with a substitute
    // character and the phrase would quietly differ from the one stored.
    static bool appendUtf8(QString* out, QByteArrayView bytes)
    {
        if (!bytes.isValidUtf8())
            return false;
        out->append(QString::fromUtf8(bytes));
        return true;
    }

    // Turns the bytes between the quotes into text. It is static so that recordFromJson can also
    // use it on a key it has already read. On failure the output may hold part of the text, and
    // the callers then drop the record.
    static bool decode(QByteArrayView raw, bool escaped, QString* out)
    {
        out->clear();
        if (!escaped)
            return appendUtf8(out, raw);
        // As in appendJsonString, the start of the stretch not yet copied; each escape ends one
        // stretch and begins the next.
        qsizetype run = 0;
        for (qsizetype i = 0; i < raw.size(); ++i) {
            if (raw[i] != '\\')
                continue;
            if (!appendUtf8(out, raw.sliced(run, i - run)))
                return false;
            const char e = raw[++i]; // a backslash is never last: rawString saw to it
            switch (e) {
            case '"':
            case '\\':
            case '/':
                out->append(QLatin1Char(e));
                break;
            case 'b':
                out->append(u'\b');
                break;
            case 'f':
                out->append(u'\f');
                break;
            case 'n':
                out->append(u'\n');
                break;
            case 'r':
                out->append(u'\r');
                break;
            case 't':
                out->append(u'\t');
                break;
            case 'u': {
                if (i + 4 >= raw.size())
                    return false;
                int code = 0;
                for (int k = 1; k <= 4; ++k) {
                    const int h = hexValue(raw[i + k]);
                    if (h < 0)
                        return false;
                    code = code * 16 + h;
                }
                // Surrogates come as two escapes and join up as UTF-16.
                out->append(QChar(char16_t(code)));
                // Leaves i on the last hex digit, so that the next stretch starts right after it,
                // as it does after the one-letter escapes.
                i += 4;
                break;
            }
            default:
                return false;
            }
            run = i + 1;
        }
        // The text after the last escape; it may be empty.
        return appendUtf8(out, raw.sliced(run));
    }

private:
    const char* m_p;
    const char* m_end;
};

// Reads exactly count digits, or gives -1 when one of the characters is not a digit. It does not
// check the length, so callers make sure that the text reaches at + count.
int digits(QByteArrayView s, qsizetype at, int count)
{
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char c = s[at + i];
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// YYYY-MM-DD at the start of s.
QDate dateAt(QByteArrayView s)
{
    // The length is tested first, since the fixed positions read below all lie within the first
    // ten bytes. Anything after them is left for the caller to judge.
    if (s.size() < 10 || s[4] != '-' || s[7] != '-')
        return {};
    const int y = digits(s, 0, 4);
    const int m = digits(s, 5, 2);
    const int d = digits(s, 8, 2);
    if (y < 1 || m < 0 || d < 0)
        return {};
    // The calendar check is left to QDate: 2023-02-30 gives an invalid date, which the callers
    // test for.
    return QDate(y, m, d);
}

// An empty text counts as success with a null date, the counterpart of appendDate writing nothing.
// A caller that needs a real date has to test for it as well.
bool parseDate(QByteArrayView s, QDate* out)
{
    if (s.isEmpty()) {
        *out = QDate();
        return true;
    }
    *out = dateAt(s);
    // Anything but ten characters fails, so a date with a time after it is not taken for a plain
    // date.
    return s.size() == 10 && out->isValid();
}

// YYYY-MM-DDTHH:MM:SS+HH:MM, as recordToJson writes it.
bool parseTime(QByteArrayView s, QDateTime* out)
{
    const QDate date = dateAt(s);
    // Twenty characters cover each position read up to the seconds and the sign of the offset; the
    // exact length is checked further down, before the offset's digits are read.
    if (!date.isValid() || s.size() < 20 || s[10] != 'T' || s[13] != ':' || s[16] != ':')
        return false;
    const int h = digits(s, 11, 2);
    const int m = digits(s, 14, 2);
    const int sec = digits(s, 17, 2);
    if (h < 0 || m < 0 || sec < 0 || !QTime::isValid(h, m, sec))
        return false;
    if (s.size() != 25 || (s[19] != '+' && s[19] != '-') || s[22] != ':')
        return false;
    const int oh = digits(s, 20, 2);
    const int om = digits(s, 23, 2);
    if (oh < 0 || om < 0 || oh > 23 || om > 59)
        return false;
    // The offset in seconds: "-01:30" gives (1 * 60 + 30) * 60 * -1 = -5400, the reverse of what
    // appendTime writes.
    const int offset = (oh * 60 + om) * 60 * (s[19] == '-' ? -1 : 1);
    *out = QDateTime(date, QTime(h, m, sec), Qt::OffsetFromUTC, offset);
    return out->isValid();
}

// Reads the array of post type names into ticks. An empty array is fine and ticks nothing; a name
// given twice ticks the same box again; an unknown name fails the record, since dropping it would
// change what the search covered.
bool parseTypes(LineReader& in, std::array<bool, kPostTypeCount>* ticked)
{
    ticked->fill(false);
    if (!in.consume('['))
        return false;
    if (in.consume(']'))
        return true;
    do {
        QByteArrayView value;
        if (!in.plainString(&value))
            return false;
        // Converted once, on the first call, and kept, so that reading thousands of records does
        // not convert the names each time.
        static const std::array<QByteArray, kPostTypeCount> names = [] {
            std::array<QByteArray, kPostTypeCount> latin1;
            for (int i = 0; i < kPostTypeCount; ++i)
                latin1[i] = postTypes()[i].value.toLatin1();
            return latin1;
        }();
        int found = -1;
        for (int i = 0; i < kPostTypeCount && found < 0; ++i) {
            if (viewOf(value) == viewOf(names[i]))
                found = i;
        }
        if (found < 0)
            return false;
        (*ticked)[found] = true;
    } while (in.consume(','));
    return in.consume(']');
}

// The "targets" object, which holds the filters. ("filters" is not used: lines
// written before format 2 may hold such a field, which was passed over.) Members it does not know
// are passed over, as at the top level; one given twice makes the record unreadable.
bool parseFilters(LineReader& in, SearchFilters* filters)
{
    *filters = SearchFilters{};
    if (!in.consume('{'))
        return false;
    if (in.consume('}'))
        return true;
    // One bit per known member, numbered by its place: the id members take bits 1 to 9, the flags
    // 10 to 12 and "videos" 13. With 32 bits there is room for more rows, but not without end.
    quint32 seen = 0;
    do {
        QByteArrayView keyBytes;
        // Keys here must be free of escapes; an escaped one fails the record, whereas
        // recordFromJson spells it out at the top level.
        if (!in.plainString(&keyBytes) || !in.consume(':'))
            return false;
        const std::string_view key = viewOf(keyBytes);
        int member = 0;
        bool known = false;
        bool ok = true;
        for (const IdMember& m : kIdMembers) {
            // Counts on even after a match, so that the flags and "videos" keep the same numbers
            // whichever key was read.
            ++member;
            if (!known && m.name == key) {
                known = true;
                // The shift binds tighter than the &, so this tests the member's bit. The test
                // comes first, so a second "group", bit 2, fails without its value being read.
                ok = !(seen >> member & 1u) && in.string(&(filters->*m.id));
                seen |= 1u << member;
            }
        }
        for (const FlagMember& m : kFlagMembers) {
            ++member;
            if (!known && m.name == key) {
                known = true;
                ok = !(seen >> member & 1u) && in.boolean(&(filters->*m.flag));
                seen |= 1u << member;
            }
        }
        ++member;
        if (!known && key == "videos"sv) {
            known = true;
            QByteArrayView text;
            ok = !(seen >> member & 1u) && in.plainString(&text);
            seen |= 1u << member;
            bool found = false;
            for (const auto& [source, name] : kVideoSources) {
                if (ok && name == viewOf(text)) {
                    filters->videoSource = source;
                    found = true;
                }
            }
            // The loop finds nothing when the value was a duplicate or not a plain string, so this
            // one result covers those cases and an unknown source as well.
            ok = found;
        }
        // Starts at depth 1 because the value already lies inside an object.
        if (!known)
            ok = in.skipValue(1);
        if (!ok)
            return false;
    } while (in.consume(','));
    return in.consume('}');
}

// One bit per top-level field, used to refuse duplicates and to check that the required ones came.
// FiltersField stands for "targets". The written fields "from" and "to" have no bit, as the reader
// passes over them.
enum Field : unsigned
{
    FormatField = 1,
    TimeField = 2,
    TodayField = 4,
    PhraseField = 8,
    SecondField = 16,
    TypesField = 32,
    PeriodField = 64,
    StartField = 128,
    EndField = 256,
    FiltersField = 512,
    SplitField = 1024,
    RulesField = 2048,
};

// A set's name as a rule file gives it; see addressrules.cpp.
bool isRuleName(QByteArrayView name)
{
    // One to 40 characters, beginning with a lowercase letter. Names of this shape contain nothing
    // that JSON would need to escape, which matters because recordToJson writes the name as it is.
    if (name.isEmpty() || name.size() > 40 || name[0] < 'a' || name[0] > 'z')
        return false;
    for (const char c : name) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
            return false;
    }
    return true;
}

} // namespace

bool SearchRecord::operator==(const SearchRecord& other) const
{
    const SearchRequest& a = request;
    const SearchRequest& b = other.request;
    // Two QDateTime values are equal when they mean the same instant, so 12:00+02:00 equals
    // 10:00+00:00. The offsets are compared too, because the file would show these as different
    // times.
    return format == other.format && time == other.time &&
           time.offsetFromUtc() == other.time.offsetFromUtc() && today == other.today && a == b &&
           rules == other.rules;
}

// Gives the lowest format that can express the request: 3 for rules other than the classic ones,
// whatever else is set, 2 for filters or a split, and 1 otherwise. It must know each field that
// changes the addresses, since recordFromJson uses it to refuse lines whose number is too low for
// what they hold.
int formatFor(const SearchRequest& request, const QString& rules)
{
    if (rules != QStringView(kClassicRules))
        return 3;
    return request.filters.isEmpty() && request.split == PeriodSplit::None ? 1 : 2;
}

// Builds a record in just the form that the file can hold, so that writing and reading it gives an
// equal one.
SearchRecord recordOf(const SearchRequest& request, const QDateTime& now, const QString& rules)
{
    SearchRecord record;
    // The file keeps whole seconds and an offset of whole minutes: the time
    // as the clock on the wall showed it.
    const QTime t = now.time();
    // Drops the milliseconds and the odd seconds of the offset: 1172 seconds become 1172 / 60 * 60
    // = 1140. The clock time stays as it was, so the instant may shift by less than a minute in
    // that rare case.
    record.time = QDateTime(now.date(), QTime(t.hour(), t.minute(), t.second()), Qt::OffsetFromUTC,
                            now.offsetFromUtc() / 60 * 60);
    record.today = now.date();
    record.request = request;
    record.rules = rules;
    record.format = formatFor(request, rules);
    // Only a custom period reads its dates; other choices keep none, so that a
    // record read back equals the one written.
    if (request.period != PeriodChoice::Custom)
        record.request.dtStart = record.request.dtEnd = QDate();
    return record;
}

// Composes the addresses from the stored day, not the current one, so a search for "last month"
// opened half a year later still means the month it meant then.
QStringList addressesOf(const SearchRecord& record)
{
    return ComposeSearchAddresses(record.request, record.today).addresses;
}

ResolvedDates resolvedDates(const SearchRecord& record)
{
    const auto texts = ResolvePeriod(record.request.period, record.today, record.request.dtStart,
                                     record.request.dtEnd);
    // A period that cannot be resolved gives a default result rather than an error.
    if (!texts)
        return {};
    return {QDate(texts->startYear.toInt(), texts->startMonth.toInt(), texts->startDay.toInt()),
            QDate(texts->endYear.toInt(), texts->endMonth.toInt(), texts->endDay.toInt())};
}

QString postTypesText(const SearchRecord& record)
{
    QStringList captions;
    for (int i = 0; i < kPostTypeCount; ++i) {
        if (record.request.ticked[i])
            captions << postTypes()[i].caption;
    }
    return captions.join(QStringLiteral(", "));
}

QString splitCaption(PeriodSplit split)
{
    return QLatin1String(splitName(split).caption);
}

QString periodCaption(PeriodChoice choice)
{
    return QString::fromLatin1(periodName(choice).caption);
}

// The time exactly as the file has it, offset included; empty for a time that cannot be written.
QString recordTimeText(const SearchRecord& record)
{
    QByteArray out;
    appendTime(out, record.time);
    return QString::fromLatin1(out);
}

QString recordTimeCaption(const SearchRecord& record)
{
    // A format string names the months in English, as the C locale does.
    return record.time.toString(QStringLiteral("d MMM yyyy, HH:mm"));
}

QString addressCaption(const SearchRecord& record, const SearchAddress& address)
{
    QString caption = postTypes()[address.postType].caption;
    if (record.request.split == PeriodSplit::None)
        return caption;
    caption += QStringLiteral(", ") + address.slice.start.toString(Qt::ISODate);
    // A slice of a single day shows its date once: "2024-03-05" rather than "2024-03-05 to
    // 2024-03-05".
    if (address.slice.end != address.slice.start)
        caption += QStringLiteral(" to ") + address.slice.end.toString(Qt::ISODate);
    return caption;
}

// Joins the caption, the dates it resolved to and the split, such as "Custom, 2024-05-01 to
// 2024-05-10, by day". Anytime returns early, as it has no dates to show.
QString periodText(const SearchRecord& record)
{
    const QString caption = periodCaption(record.request.period);
    if (record.request.period == PeriodChoice::Anytime)
        return caption;
    const ResolvedDates dates = resolvedDates(record);
    QString text = caption + QStringLiteral(", ") + dates.from.toString(Qt::ISODate) +
                   QStringLiteral(" to ") + dates.to.toString(Qt::ISODate);
    if (record.request.split != PeriodSplit::None)
        text += QStringLiteral(", ") + splitCaption(record.request.split);
    return text;
}

// Writes the record without a line break at its end. Breaks within the phrases are escaped, so the
// result is always one line, which the file's layout depends on. Optional fields are left out when
// they hold nothing, which keeps simple records short.
QByteArray recordToJson(const SearchRecord& record)
{
    const SearchRequest& request = record.request;
    QByteArray out;
    // A UTF-16 unit takes at most three bytes in UTF-8. Escapes can need more, and then the array
    // simply grows.
    out.reserve(240 + 3 * (request.firstPhrase.size() + request.secondPhrase.size()));
    out += "{\"format\":";
    out += QByteArray::number(record.format);
    out += ",\"time\":\"";
    appendTime(out, record.time);
    out += "\",\"today\":\"";
    appendDate(out, record.today);
    out += "\",\"phrase\":";
    appendJsonString(out, request.firstPhrase);
    out += ",\"second\":";
    appendJsonString(out, request.secondPhrase);
    out += ",\"types\":[";
    bool first = true;
    for (int i = 0; i < kPostTypeCount; ++i) {
        if (!request.ticked[i])
            continue;
        if (!first)
            out += ',';
        first = false;
        out += '"';
        out += postTypes()[i].value.toLatin1();
        out += '"';
    }
    out += "],\"period\":\"";
    const std::string_view name = periodName(request.period).name;
    out.append(name.data(), qsizetype(name.size()));
    out += '"';
    // The reader demands both dates for a custom period and ignores them for others, so they are
    // written under the same condition.
    if (request.period == PeriodChoice::Custom) {
        out += ",\"start\":\"";
        appendDate(out, request.dtStart);
        out += "\",\"end\":\"";
        appendDate(out, request.dtEnd);
        out += '"';
    }
    if (request.split != PeriodSplit::None) {
        out += ",\"split\":\"";
        const std::string_view split = splitName(request.split).name;
        out.append(split.data(), qsizetype(split.size()));
        out += '"';
    }
    if (!request.filters.isEmpty()) {
        const SearchFilters& filters = request.filters;
        out += ",\"targets\":{";
        bool firstMember = true;
        // Puts a comma before each member but the first, which cannot be told from the table
        // position because unset members are skipped.
        const auto member = [&out, &firstMember](std::string_view name) {
            out += firstMember ? "\"" : ",\"";
            firstMember = false;
            out.append(name.data(), qsizetype(name.size()));
            out += "\":";
        };
        for (const IdMember& m : kIdMembers) {
            if (!(filters.*m.id).isEmpty()) {
                member(m.name);
                appendJsonString(out, filters.*m.id);
            }
        }
        for (const FlagMember& m : kFlagMembers) {
            if (filters.*m.flag) {
                member(m.name);
                out += "true";
            }
        }
        for (const auto& [source, name] : kVideoSources) {
            if (filters.videoSource == source) {
                member("videos"sv);
                out += '"';
                out.append(name.data(), qsizetype(name.size()));
                out += '"';
            }
        }
        out += '}';
    }
    // For whoever reads the file; the reader composes the dates again instead.
    if (request.period != PeriodChoice::Anytime) {
        // Dates that could not be resolved come out as empty texts, which does no harm to reading.
        const ResolvedDates dates = resolvedDates(record);
        out += ",\"from\":\"";
        appendDate(out, dates.from);
        out += "\",\"to\":\"";
        appendDate(out, dates.to);
        out += '"';
    }
    // The same test as in formatFor, so the field is present exactly when the fields call for
    // format 3.
    if (record.rules != QStringView(kClassicRules)) {
        out += ",\"rules\":\"";
        out += record.rules.toLatin1();
        out += '"';
    }
    out += '}';
    return out;
}

// Reads one line, or gives nothing when any part of it is unacceptable; a half-read record is
// never returned. Fields may come in any order, so the checks that involve more than one of them
// wait until the object has been read to its end.
std::optional<SearchRecord> recordFromJson(QByteArrayView line)
{
    SearchRecord record;
    SearchRequest& request = record.request;
    LineReader in(line);
    unsigned seen = 0;
    // A field given twice makes the line ambiguous; it is not read.
    const auto once = [&seen](Field f) {
        // Called first in each condition below, so a repeated field fails before its value can
        // overwrite the earlier one.
        if (seen & f)
            return false;
        seen |= f;
        return true;
    };
    if (!in.consume('{'))
        return std::nullopt;
    if (!in.consume('}')) {
        do {
            QByteArrayView keyBytes;
            bool escapedKey = false;
            if (!in.rawString(&keyBytes, &escapedKey) || !in.consume(':'))
                return std::nullopt;
            // Our own names are plain ASCII; an escaped one is spelled out first.
            QByteArray spelled;
            if (escapedKey) {
                QString decoded;
                if (!LineReader::decode(keyBytes, true, &decoded))
                    return std::nullopt;
                // Declared outside this block because keyBytes, and the key made from it, go on
                // pointing into it for the rest of the round.
                spelled = decoded.toUtf8();
                keyBytes = spelled;
            }
            const std::string_view key = viewOf(keyBytes);
            QByteArrayView text;
            bool ok = true;
            if (key == "format"sv) {
                ok = once(FormatField) && in.integer(&record.format);
            } else if (key == "time"sv) {
                ok = once(TimeField) && in.plainString(&text) && parseTime(text, &record.time);
            } else if (key == "today"sv) {
                // parseDate accepts an empty text, but a record without its day could not have its
                // period resolved, hence the extra test.
                ok = once(TodayField) && in.plainString(&text) && parseDate(text, &record.today) &&
                     record.today.isValid();
            } else if (key == "phrase"sv) {
                ok = once(PhraseField) && in.string(&request.firstPhrase);
            } else if (key == "second"sv) {
                ok = once(SecondField) && in.string(&request.secondPhrase);
            } else if (key == "types"sv) {
                ok = once(TypesField) && parseTypes(in, &request.ticked);
            } else if (key == "period"sv) {
                ok = once(PeriodField) && in.plainString(&text);
                const PeriodName* found = nullptr;
                for (const PeriodName& p : kPeriods) {
                    if (ok && p.name == viewOf(text))
                        found = &p;
                }
                // Also false when the field was a duplicate or not a plain string, as the loop
                // then matches nothing.
                ok = found != nullptr;
                if (ok)
                    request.period = found->choice;
            } else if (key == "start"sv) {
                ok = once(StartField) && in.plainString(&text) && parseDate(text, &request.dtStart);
            } else if (key == "end"sv) {
                ok = once(EndField) && in.plainString(&text) && parseDate(text, &request.dtEnd);
            } else if (key == "targets"sv) {
                ok = once(FiltersField) && parseFilters(in, &request.filters);
            } else if (key == "rules"sv) {
                ok = once(RulesField) && in.plainString(&text) && isRuleName(text);
                if (ok)
                    record.rules = QString::fromLatin1(text);
            } else if (key == "split"sv) {
                ok = once(SplitField) && in.plainString(&text);
                const SplitName* found = nullptr;
                for (const SplitName& s : kSplits) {
                    if (ok && s.name == viewOf(text))
                        found = &s;
                }
                ok = found != nullptr;
                if (ok)
                    request.split = found->split;
            } else {
                // Takes "from" and "to" as well as unknown names. Such values must still be well
                // formed enough to find their end.
                ok = in.skipValue();
            }
            if (!ok)
                return std::nullopt;
        } while (in.consume(','));
        if (!in.consume('}'))
            return std::nullopt;
    }
    // Text after the closing brace means a damaged line, for example two records run together.
    if (!in.atEnd())
        return std::nullopt;

    // Known only now, since "period" may follow the dates. The fields needed add up to 127, and a
    // custom period adds 128 + 256 for 511. A missing split, "targets" or "rules" is fine, as the
    // writer leaves them out at their plain values.
    const unsigned needed = FormatField | TimeField | TodayField | PhraseField | SecondField |
                            TypesField | PeriodField |
                            (request.period == PeriodChoice::Custom ? StartField | EndField : 0);
    if ((seen & needed) != needed)
        return std::nullopt;
    // A newer format number means fields that change the addresses, which this
    // version would compose wrongly: such a record is not read (see kFormat).
    if (record.format < 1 || record.format > SearchRecord::kFormat)
        return std::nullopt;
    // A format-1 reader would have composed such a record without them.
    if (record.format < formatFor(request, record.rules))
        return std::nullopt;
    // Written again, it takes the format its fields need, as recordOf gives it.
    record.format = formatFor(request, record.rules);
    // Drops dates that a line gives for another kind of period, as recordOf does, so that they
    // cannot make two otherwise equal records differ.
    if (request.period != PeriodChoice::Custom)
        request.dtStart = request.dtEnd = QDate();
    return record;
}
