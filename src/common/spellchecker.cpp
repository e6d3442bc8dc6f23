#include "common/spellchecker.h"

#include "common/atomicfile.h"
#include "common/codepage.h"
#include "common/fileerror.h"
#include "common/filetext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QPromise>
#include <QRegularExpression>
#include <QStringEncoder>

#include <hunspell.hxx>

#include <algorithm>
#include <cctype>

namespace {

// Hunspell needs both files, so a base path with just one of them is passed over and the search
// goes on.
bool isDictionary(const QString& base)
{
    return QFileInfo(base + QStringLiteral(".aff")).isFile() &&
           QFileInfo(base + QStringLiteral(".dic")).isFile();
}

// The first dictionary named exactly name in any of the folders.
QString exactDictionary(const QStringList& folders, const QString& name)
{
    for (const QString& folder : folders) {
        const QString base = QDir(folder).filePath(name);
        if (isDictionary(base))
            return base;
    }
    return {};
}

// The dictionary of a language: its plain one ("de"), else the first of its
// regional ones ("de_AT", "de_DE", ...) by name.
QString languageDictionary(const QStringList& folders, const QString& language)
{
    if (const QString plain = exactDictionary(folders, language); !plain.isEmpty())
        return plain;
    for (const QString& folder : folders) {
        const QDir dir(folder);
        const QStringList names =
            dir.entryList({language + QStringLiteral("_*.dic")}, QDir::Files, QDir::Name);
        for (const QString& name : names) {
            // Cutting the four characters of ".dic" turns "de_AT.dic" into the base name "de_AT",
            // to which either file ending can be added.
            const QString base = dir.filePath(name.chopped(4));
            if (isDictionary(base))
                return base;
        }
    }
    return {};
}

// The word list's bytes; none when there is no list yet. Throws FileError
// when there is one that cannot be read: a link to a device or a pipe, or
// more than any list of words.
QByteArray readWordList(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return {};
    return readWholeFile(path, SpellChecker::kMaxWordListSize);
}

void insertWords(QStringView text, QSet<QString>& words)
{
    forEachLine(text, [&words](QStringView line) {
        const QStringView word = line.trimmed();
        if (!word.isEmpty())
            words.insert(word.toString());
    });
}

// The bytes of list with word added as its last line, in the form the list's
// text is decoded from, so that the words already there keep their bytes.
// Throws FileError when no form holds both.
QByteArray withWordAdded(const QString& path, const QByteArray& list, const QString& word)
{
    const QString text = decodeFileText(list);
    const bool lineEnded = text.isEmpty() || text.endsWith(u'\n') || text.endsWith(u'\r');
    const QString added = (lineEnded ? QString() : QStringLiteral("\n")) + word + u'\n';
    const QString wanted = text + added;
    QList<QByteArray> forms{added.toUtf8(), toAnsi(added)};
    for (const auto encoding : {QStringConverter::Utf16LE, QStringConverter::Utf16BE}) {
        QStringEncoder encoder(encoding);
        forms.append(encoder.encode(added));
    }
    for (const QByteArray& form : std::as_const(forms)) {
        const QByteArray bytes = list + form;
        if (decodeFileText(bytes) == wanted)
            return bytes;
    }
    // A list in the code page and a word the code page cannot hold: the list
    // moves to UTF-8 when its bytes are exactly its text in the code page.
    if (toAnsi(text) == list)
        return wanted.toUtf8();
    throw FileError(describeFileProblem(
        "Cannot create file", path,
        QStringLiteral("The word list is not text the word \"%1\" can be added to").arg(word)));
}

// The writing systems whose letters the dictionary's TRY and WORDCHARS lines
// name. Hunspell keeps TRY to itself, so that line is read from the affix file.
QList<QChar::Script> dictionaryScripts(const QString& affixFile, const QByteArray& wordChars,
                                       std::optional<QStringConverter::Encoding> encoding)
{
    QByteArray letters = wordChars;
    QFile file(affixFile);
    if (file.open(QIODevice::ReadOnly)) {
        while (!file.atEnd()) {
            const QByteArray line = file.readLine().trimmed();
            if (line.startsWith("TRY") && line.size() > 3 && std::isspace(uchar(line[3]))) {
                letters += line.mid(3);
                break;
            }
        }
    }
    QString text = QString::fromLatin1(letters);
    if (encoding) {
        QStringDecoder decoder(*encoding);
        text = decoder.decode(letters);
    }
    QList<QChar::Script> scripts;
    for (const char32_t c : text.toUcs4()) {
        const QChar::Script script = QChar::script(c);
        if (QChar::isLetter(c) && script != QChar::Script_Common &&
            script != QChar::Script_Inherited && !scripts.contains(script))
            scripts.append(script);
    }
    return scripts;
}

// Whether every letter of word is of one of scripts; with none known, all are.
bool inScripts(const QString& word, const QList<QChar::Script>& scripts)
{
    if (scripts.isEmpty())
        return true;
    const QList<uint> letters = word.toUcs4();
    return std::all_of(letters.cbegin(), letters.cend(), [&](char32_t c) {
        const QChar::Script script = QChar::script(c);
        return !QChar::isLetter(c) || script == QChar::Script_Common ||
               script == QChar::Script_Inherited || scripts.contains(script);
    });
}

QString capitalized(const QString& word)
{
    return word.isEmpty() ? word : word.left(1).toUpper() + word.mid(1);
}

} // namespace

QStringList systemDictionaryFolders()
{
    return {QStringLiteral("/usr/share/hunspell"), QStringLiteral("/usr/share/myspell/dicts")};
}

QString findDictionary(const QStringList& folders, const QString& localeName)
{
    const QString language = localeName.section(u'_', 0, 0);
    // The order is the preference: "de_AT" tries itself, then "de", then the other German regions,
    // then US English, then any English. All four look-ups run before the loop picks the first
    // hit.
    for (const QString& found :
         {exactDictionary(folders, localeName), languageDictionary(folders, language),
          exactDictionary(folders, QStringLiteral("en_US")),
          languageDictionary(folders, QStringLiteral("en"))}) {
        if (!found.isEmpty())
            return found;
    }
    return {};
}

QList<TextSpan> checkableWords(const QString& text)
{
    static const QRegularExpression piece(QStringLiteral("\\S+"));
    // One match drops the whole piece: "e.g." goes because a dot stands between letters, while
    // "end." stays because no letter follows its dot.
    static const QRegularExpression notWords(QStringLiteral("\\d|@|://|\\p{L}\\.\\p{L}"),
                                             QRegularExpression::UseUnicodePropertiesOption);
    // An apostrophe joins only between letters: "don't" is one word, quotes around a word are left
    // out, and "well-known" gives two words.
    static const QRegularExpression word(QStringLiteral("[\\p{L}\\p{M}]+(?:['’][\\p{L}\\p{M}]+)*"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    QList<TextSpan> words;
    for (const QRegularExpressionMatch& p : piece.globalMatch(text)) {
        if (notWords.match(p.capturedView()).hasMatch())
            continue;
        for (const QRegularExpressionMatch& w : word.globalMatch(p.capturedView()))
            words.append({p.capturedStart() + w.capturedStart(), w.capturedLength()});
    }
    return words;
}

SpellChecker::SpellChecker(const QString& dictionary, const QString& wordList)
    : m_dictionary(dictionary), m_wordList(wordList)
{
    // A list that cannot be read adds no words; adding one reports why.
    try {
        insertWords(decodeFileText(readWordList(m_wordList)), m_userWords);
    } catch (const FileError& error) {
        m_wordListProblem = error.message();
    }
    m_thread.setMaxThreadCount(1);
}

SpellChecker::~SpellChecker()
{
    // Queued checks hold a bare pointer to this object, so they must all end before its members
    // go.
    m_thread.waitForDone();
}

std::shared_ptr<SpellChecker> SpellChecker::forLocale(const QStringList& folders,
                                                      const QString& localeName,
                                                      const QString& wordList)
{
    const QString dictionary = findDictionary(folders, localeName);
    if (dictionary.isEmpty())
        return nullptr;
    return std::make_shared<SpellChecker>(dictionary, wordList);
}

Hunspell* SpellChecker::hunspell()
{
    if (!m_hunspell) {
        m_hunspell = std::make_unique<Hunspell>(
            QFile::encodeName(m_dictionary + QStringLiteral(".aff")).constData(),
            QFile::encodeName(m_dictionary + QStringLiteral(".dic")).constData());
        const char* name = m_hunspell->get_dict_encoding().c_str();
        m_encoding = QStringConverter::encodingForName(name);
        m_scripts = dictionaryScripts(m_dictionary + QStringLiteral(".aff"),
                                      QByteArray::fromStdString(m_hunspell->get_wordchars_cpp()),
                                      m_encoding);
    }
    return m_hunspell.get();
}

std::optional<std::string> SpellChecker::encode(const QString& word) const
{
    // Without an encoding known to Qt, just plain ASCII words can be passed on as they are.
    if (!m_encoding) {
        if (std::any_of(word.cbegin(), word.cend(), [](QChar c) { return c.unicode() > 0x7f; }))
            return std::nullopt;
        return word.toStdString();
    }
    QStringEncoder encoder(*m_encoding);
    const QByteArray bytes = encoder.encode(word);
    if (encoder.hasError())
        return std::nullopt;
    return bytes.toStdString();
}

QString SpellChecker::decode(const std::string& word) const
{
    if (!m_encoding)
        return QString::fromLatin1(word);
    QStringDecoder decoder(*m_encoding);
    return decoder.decode(QByteArrayView(word.data(), qsizetype(word.size())));
}

bool SpellChecker::isUserWord(const QString& word) const
{
    // As Hunspell does for its own words: an added "torvane" covers
    // "Torvane" and "TORVANE", an added "Torvane" covers "TORVANE".
    const QMutexLocker lock(&m_wordsLock);
    if (m_userWords.contains(word))
        return true;
    const QString lower = word.toLower();
    // "Torvane" is rebuilt from "torvane" and matches; "TorVane" is not, so it needs an exact
    // entry.
    if (word == capitalized(lower) && m_userWords.contains(lower))
        return true;
    if (word == word.toUpper()) {
        // Upper case hides how the word was stored, so each known word is raised to compare:
        // "MCKAY" finds "McKay", which a lowered look-up would miss.
        for (const QString& known : m_userWords) {
            if (known.toUpper() == word)
                return true;
        }
    }
    return false;
}

bool SpellChecker::isCorrect(const QString& word)
{
    if (isUserWord(word))
        return true;
    const QMutexLocker lock(&m_hunspellLock);
    Hunspell* dictionary = hunspell();
    // A word in a script the dictionary has no letters of, or that its
    // encoding cannot spell, is no word it can judge.
    if (!inScripts(word, m_scripts))
        return true;
    const std::optional<std::string> bytes = encode(word);
    return !bytes || dictionary->spell(*bytes);
}

QStringList SpellChecker::suggestions(const QString& word)
{
    const QMutexLocker lock(&m_hunspellLock);
    Hunspell* dictionary = hunspell();
    const std::optional<std::string> bytes = encode(word);
    if (!bytes)
        return {};
    QStringList found;
    for (const std::string& suggestion : dictionary->suggest(*bytes)) {
        const QString decoded = decode(suggestion);
        if (!decoded.isEmpty() && !found.contains(decoded))
            found.append(decoded);
        // Counted after empty and repeated suggestions are dropped, so those do not use up places.
        if (found.size() == kMaxSuggestions)
            break;
    }
    return found;
}

QList<Misspelling> SpellChecker::check(const QString& text)
{
    QList<Misspelling> wrong;
    for (const TextSpan& span : checkableWords(text)) {
        const QString word = text.mid(span.start, span.length);
        // isCorrect has released the dictionary lock by the time suggestions takes it; holding it
        // across both calls would deadlock.
        if (!isCorrect(word))
            wrong.append({span, word, suggestions(word)});
    }
    return wrong;
}

QFuture<QList<Misspelling>> SpellChecker::checkInBackground(const QString& text)
{
    // QThreadPool takes copyable work only; the promise is not.
    auto promise = std::make_shared<QPromise<QList<Misspelling>>>();
    QFuture<QList<Misspelling>> future = promise->future();
    promise->start();
    m_thread.start([this, promise, text] {
        promise->addResult(check(text));
        promise->finish();
    });
    return future;
}

void SpellChecker::addWord(const QString& word)
{
    const QMutexLocker lock(&m_wordsLock);
    if (m_userWords.contains(word))
        return;
    // Words another copy of the program added meanwhile stay in the list,
    // and every byte of it stays as it was.
    const QByteArray list = readWordList(m_wordList);
    QSet<QString> words;
    insertWords(decodeFileText(list), words);
    if (!words.contains(word))
        writeFileAtomically(m_wordList, withWordAdded(m_wordList, list, word),
                            FileAccess::OwnerOnly);
    m_userWords.unite(words);
    m_userWords.insert(word);
}
