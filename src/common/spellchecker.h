#pragma once

#include <QFuture>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringConverter>
#include <QStringList>
#include <QThreadPool>

#include <memory>
#include <optional>
#include <string>

class Hunspell;

// The folders Debian installs Hunspell dictionaries into, in the order they
// are searched.
QStringList systemDictionaryFolders();

// The dictionary to check text in, for a locale name such as "de_DE": the
// locale's own, then one of its language, then American English, then any
// English. Returns the path without the .aff/.dic ending ("/usr/share/hunspell/
// de_DE"); empty when folders hold none of these. A dictionary needs both files.
QString findDictionary(const QStringList& folders, const QString& localeName);

// A stretch of text, in UTF-16 units.
struct TextSpan
{
    qsizetype start = 0;
    qsizetype length = 0;
    friend bool operator==(const TextSpan&, const TextSpan&) = default;
};

// The words of text that spell checking looks at. A blank-separated piece
// holding a digit, an "@", "://" or a dot between two letters (a domain name,
// an address, a version) is no word; the rest splits into runs of letters,
// with apostrophes inside a word kept.
QList<TextSpan> checkableWords(const QString& text);

struct Misspelling
{
    TextSpan span;
    QString word;
    QStringList suggestions; // at most SpellChecker::kMaxSuggestions, best first
};

// Checks words against one Hunspell dictionary and the user's own word list.
// Only words written in the dictionary's scripts are checked: those of the
// letters its TRY and WORDCHARS lines name.
// Safe to use from several threads; the dictionary is read at its first use,
// so making a checker costs no more than reading the word list.
class SpellChecker
{
public:
    static constexpr int kMaxSuggestions = 5;

    // dictionary: as findDictionary() returns it. wordList: the user's added
    // words, one a line, read as decodeFileText() reads a file; it need not
    // exist yet.
    SpellChecker(const QString& dictionary, const QString& wordList);
    ~SpellChecker();
    SpellChecker(const SpellChecker&) = delete;
    SpellChecker& operator=(const SpellChecker&) = delete;

    // The checker for the user's locale, or nullptr when no dictionary fits.
    static std::shared_ptr<SpellChecker>
    forLocale(const QStringList& folders, const QString& localeName, const QString& wordList);

    bool isCorrect(const QString& word);
    QStringList suggestions(const QString& word);

    // The misspelled words of text, with their suggestions.
    QList<Misspelling> check(const QString& text);

    // check() on the checker's own thread, so that a window never waits for
    // the dictionary; one check runs at a time.
    QFuture<QList<Misspelling>> checkInBackground(const QString& text);

    // Takes word as correct from now on, and in every later checker reading
    // the same word list. The word is added to the list in the list's own
    // form, its other bytes left as they are. Throws FileError when the list
    // cannot be read or written.
    void addWord(const QString& word);

    // Why the word list could not be read when the checker was made (checking
    // goes on without its words); empty when it was read or does not exist.
    const QString& wordListProblem() const { return m_wordListProblem; }

    // The largest word list read: far above any list of added words.
    static constexpr qint64 kMaxWordListSize = qint64(16) << 20;

private:
    Hunspell* hunspell();
    bool isUserWord(const QString& word) const;
    // The word in the dictionary's encoding; nullopt when it has no such word.
    std::optional<std::string> encode(const QString& word) const;
    QString decode(const std::string& word) const;

    const QString m_dictionary;
    const QString m_wordList;
    QString m_wordListProblem;

    mutable QMutex m_wordsLock; // guards m_userWords
    QSet<QString> m_userWords;

    QMutex m_hunspellLock; // guards all below; Hunspell is not thread-safe
    std::unique_ptr<Hunspell> m_hunspell;
    // The dictionary's encoding; without one Qt knows, only ASCII is checked.
    std::optional<QStringConverter::Encoding> m_encoding;
    // The writing systems of the dictionary's letters; words with a letter of
    // another are not checked. Empty when the dictionary names no letters.
    QList<QChar::Script> m_scripts;

    // Last, so that it is gone, its work done, before the rest goes.
    QThreadPool m_thread;
};
