/*
 * Trims, lowers, searches and replaces in QString text, and works out file extensions from the
 * path's characters alone, without touching the disk. CheckFileExtention builds on Trim, LastPos
 * and asciiLower and shows the warning itself. The functions change none of their arguments and
 * share no state.
 */
#include "common/text.h"

#include "common/messages.h"

#include <QLocale>

namespace {

bool isTrimmed(QChar c)
{
    return c.unicode() <= 32;
}

// Where the folder part of a path ends: after its last separator. "\" and ":"
// come from the file names users type on Windows; "/" is this platform's own.
qsizetype folderLength(const QString& path)
{
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        const QChar c = path.at(i);
        if (c == u'\\' || c == u':' || c == u'/')
            return i + 1;
    }
    return 0;
}

} // namespace

QStringView trimView(QStringView s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && isTrimmed(s[begin]))
        ++begin;
    // Bounded by begin, so a text of blanks alone ends as an empty view.
    while (end > begin && isTrimmed(s[end - 1]))
        --end;
    return s.sliced(begin, end - begin);
}

QString Trim(const QString& s)
{
    const QStringView view = trimView(s);
    // With nothing to trim, s itself is returned, which shares its data instead of copying it.
    return view.size() == s.size() ? s : view.toString();
}

QString asciiLower(const QString& s)
{
    QString out = s;
    for (QChar& c : out) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    }
    return out;
}

QString myReplace(const QString& s, const QString& oldPattern, const QString& newPattern)
{
    if (s.isEmpty() || oldPattern.isEmpty())
        return s;
    const QStringView text(s);
    const qsizetype n = oldPattern.size();
    QString out;
    out.reserve(s.size());
    qsizetype i = 0;
    while (i < text.size()) {
        // The length test comes first because sliced() must stay within the text. Replacing "aa"
        // by "b" in "aaa" matches at 0, moves i to 2 and copies the last "a", giving "ba".
        if (i + n <= text.size() &&
            text.sliced(i, n).compare(oldPattern, Qt::CaseInsensitive) == 0) {
            out += newPattern;
            i += n;
        } else {
            out += text.at(i);
            ++i;
        }
    }
    return out;
}

int LastPos(const QString& SubStr, const QString& S)
{
    const QStringView text(S);
    // i is the 1-based start, hence i - 1 below; mid() cuts off at the end of the text, so a
    // SubStr too long to fit there compares unequal.
    for (qsizetype i = text.size(); i >= 1; --i) {
        if (text.mid(i - 1, SubStr.size()) == SubStr)
            return int(i);
    }
    return 0;
}

QString deletesub(const QString& sub, const QString& s)
{
    if (sub.isEmpty())
        return s;
    const QString needle = asciiLower(sub);
    QString out = s;
    for (;;) {
        // Searched afresh after each removal: taking "ab" out of "aabb" leaves "ab", which goes in
        // the next round. Lowering keeps the length, so the position fits out as well.
        const qsizetype at = asciiLower(out).indexOf(needle);
        if (at < 0)
            return out;
        out.remove(at, sub.size());
    }
}

QString ForceExtension(const QString& fullname, const QString& ftype)
{
    const qsizetype split = folderLength(fullname);
    const QString folder = fullname.left(split);
    QString name = fullname.mid(split);
    // Looked for in the name only, so a dot in a folder stays; "a.tar.gz" with "txt" becomes
    // "a.txt".
    const qsizetype dot = name.indexOf(u'.');
    if (dot >= 0)
        name.truncate(dot + 1);
    else
        name += u'.';
    return folder + name + ftype;
}

bool CheckFileExtention(const QString& fname, const QString& ext)
{
    const QString path = Trim(fname);
    // Only "/" bounds the search for the dot; a "\" stays part of the name, as
    // it does in the names this check was first written for.
    qsizetype nameStart = 0;
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        if (path.at(i) == u'/') {
            nameStart = i + 1;
            break;
        }
    }
    const QString name = path.mid(nameStart);
    // The 1-based position of the dot is the 0-based index just after it: "a.txt" gives 2, hence
    // "txt".
    const QString found = name.mid(LastPos(QStringLiteral("."), name));
    if (asciiLower(found) == asciiLower(ext))
        return true;
    ShowWarningMessage(
        QStringLiteral("Unrecognized file. You must load a file with the following extention: ") +
        ext);
    return false;
}

QString countText(qint64 count, const QString& one, const QString& many)
{
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    // Only exactly 1 takes the singular; 0 takes many.
    return english.toString(count) + u' ' + (count == 1 ? one : many);
}
