/*
 * Runs the spell checker on small dictionaries in a temporary folder: picking a dictionary for a
 * locale, cutting text into words, reporting the wrong ones, and reading and extending the user's
 * word list. init() makes a new folder and dictionary before each test function and data row, so
 * no row sees a list left by another. Tests of the word list add a word, then compare the file's
 * bytes or make a second checker on the same path, which can learn the word from the file alone.
 */
#include "common/fileerror.h"
#include "common/spellchecker.h"
#include "testdictionary.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class TestSpellChecker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void findDictionary_data();
    void findDictionary();
    void checkableWords_data();
    void checkableWords();
    void check_data();
    void check();
    void wordsOfOtherScripts_data();
    void wordsOfOtherScripts();
    void backgroundCheckFindsTheSame();
    void addedWordSurvivesARestart();
    void addedWordKeepsOtherCopiesWords();
    void addedWordKeepsTheListsBytes_data();
    void addedWordKeepsTheListsBytes();
    void unwritableWordListIsReported();
    void noDictionaryNoChecker();
    void unreadableWordListLeavesCheckingOn_data();
    void unreadableWordListLeavesCheckingOn();

private:
    // init() does not create this file, so a test begins without a list unless it writes one
    // itself.
    QString wordList() const { return m_dir->filePath(QStringLiteral("torvane-words.txt")); }

    // Held by pointer so that init() can replace it; letting the old object go removes its folder
    // and what is in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_dictionary;
};

// Qt Test calls this before each test function, and before each row of one with data. The folder
// must be made first, as the dictionary's path is built from it.
void TestSpellChecker::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_dictionary = writeTestDictionary(m_dir->filePath(QStringLiteral("dicts")));
}

// The rows follow the order of preference: the exact locale, the plain language, the language's
// first by name, then English, American before any other. The digit in "expected" is the folder
// that must win.
void TestSpellChecker::findDictionary_data()
{
    QTest::addColumn<QStringList>("first");  // dictionaries in the first folder
    QTest::addColumn<QStringList>("second"); // and in the second
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("expected"); // folder/name, or empty

    QTest::newRow("the locale's own")
        << QStringList{"en_US", "de_AT", "de_DE"} << QStringList{} << "de_DE"
        << "1/de_DE";
    QTest::newRow("the language's plain one")
        << QStringList{"en_US", "de", "de_AT"} << QStringList{} << "de_CH"
        << "1/de";
    // de_DE is written before de_AT, yet de_AT must be found: the names decide, not the order in
    // which the files were made.
    QTest::newRow("the language's first by name")
        << QStringList{"en_US", "de_DE", "de_AT"} << QStringList{} << "de_CH"
        << "1/de_AT";
    QTest::newRow("the second folder") << QStringList{"en_US"} << QStringList{"fr_FR"} << "fr_FR"
                                       << "2/fr_FR";
    QTest::newRow("English when the language has none")
        << QStringList{"en_GB", "en_US", "de_DE"} << QStringList{} << "pl_PL"
        << "1/en_US";
    // "C" names no language, so the choice falls to English; de_DE must not be taken just because
    // it is there.
    QTest::newRow("any English without American")
        << QStringList{"en_GB", "de_DE"} << QStringList{} << "C"
        << "1/en_GB";
    QTest::newRow("none fits") << QStringList{"de_DE"} << QStringList{"fr_FR"} << "pl_PL"
                               << "";
    QTest::newRow("no folders hold any") << QStringList{} << QStringList{} << "en_US"
                                         << "";
}

void TestSpellChecker::findDictionary()
{
    QFETCH(QStringList, first);
    QFETCH(QStringList, second);
    QFETCH(QString, locale);
    QFETCH(QString, expected);

    const QString one = m_dir->filePath(QStringLiteral("1"));
    const QString two = m_dir->filePath(QStringLiteral("2"));
    for (const QString& name : first)
        writeTestDictionary(one, name);
    for (const QString& name : second)
        writeTestDictionary(two, name);
    // Half a dictionary is none: it would win every row if it counted.
    QDir().mkpath(two);
    // In the pl_PL rows this is a lone pl_PL.dic in folder 2. The search must pass over it and
    // still return 1/en_US, or nothing where there is no English.
    writeFile(two + QStringLiteral("/") + locale + QStringLiteral(".dic"), "1\nword\n");

    // The leading :: picks the free function over this slot of the same name. The third folder is
    // never created, so the search must also put up with a folder that does not exist.
    const QString found =
        ::findDictionary({one, two, m_dir->filePath(QStringLiteral("missing"))}, locale);
    // An empty expectation is compared as it is, since filePath() of an empty name would give the
    // temporary folder's own path.
    QCOMPARE(found, expected.isEmpty() ? QString() : m_dir->filePath(expected));
}

// Runs of text that look like addresses or hold digits must vanish whole, not leave pieces behind
// to be reported as misspelled.
void TestSpellChecker::checkableWords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("words");

    QTest::newRow("blanks") << "free  shipping\tnow" << QStringList{"free", "shipping", "now"};
    QTest::newRow("punctuation around") << "(hello, world!)" << QStringList{"hello", "world"};
    // The apostrophe between letters belongs to the word, while those around 'quote' are stripped
    // like other punctuation.
    QTest::newRow("apostrophe inside") << "don't 'quote'" << QStringList{"don't", "quote"};
    QTest::newRow("hyphenated") << "well-known" << QStringList{"well", "known"};
    QTest::newRow("letters beyond ASCII") << "Straße café" << QStringList{"Straße", "café"};
    // A full stop with letters on both sides marks a domain, so neither "example" nor "com" is
    // offered. The row "the end." shows that a closing one does not cost the word.
    QTest::newRow("domain name") << "example.com" << QStringList{};
    QTest::newRow("domain with www and path")
        << "see www.foo.org/page now" << QStringList{"see", "now"};
    QTest::newRow("full stop at the end") << "the end." << QStringList{"the", "end"};
    // One digit anywhere drops the whole run: "mp3", "2024" and "4k" go, and "player" stays.
    QTest::newRow("digits") << "mp3 player 2024 4k" << QStringList{"player"};
    QTest::newRow("mail address") << "me@home mail" << QStringList{"mail"};
    QTest::newRow("web address") << "https://x" << QStringList{};
}

void TestSpellChecker::checkableWords()
{
    QFETCH(QString, text);
    QFETCH(QStringList, words);

    QStringList found;
    // The spans hold a start and a length in the text. Cutting the words out again makes a wrong
    // offset show up as a wrong word.
    for (const TextSpan& span : ::checkableWords(text))
        found << text.mid(span.start, span.length);
    QCOMPARE(found, words);
}

void TestSpellChecker::check_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("wrong");

    QTest::newRow("all correct") << "hello world" << QStringList{};
    QTest::newRow("one wrong") << "hello wrold" << QStringList{"wrold"};
    // The dictionary's lower-case words must also be taken with a capital first letter and all in
    // capitals.
    QTest::newRow("capitalised correct word") << "Hello WORLD" << QStringList{};
    // "helo" and "wrold" would be wrong by themselves, but "helo.com" and "wrold9" are not
    // checkable words, so "sarch" is the one left to report.
    QTest::newRow("domain and digits") << "helo.com wrold9 sarch" << QStringList{"sarch"};
}

void TestSpellChecker::check()
{
    QFETCH(QString, text);
    QFETCH(QStringList, wrong);

    SpellChecker checker(m_dictionary, wordList());
    QStringList found;
    for (const Misspelling& m : checker.check(text)) {
        // The span and the word come back separately and must agree, as a caller may mark the text
        // by the one and show the other.
        QCOMPARE(text.mid(m.span.start, m.span.length), m.word);
        QVERIFY(m.suggestions.size() <= SpellChecker::kMaxSuggestions);
        found << m.word;
    }
    QCOMPARE(found, wrong);
}

// A word is judged only if it is in the script of the dictionary's letters; words of other scripts
// are passed over, not reported. A dictionary that names no letters gives no script to go by, so
// it judges them all.
void TestSpellChecker::wordsOfOtherScripts_data()
{
    QTest::addColumn<QString>("dictionary"); // "latin", "greek" or "no letters"
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("wrong");

    QTest::newRow("Arabic with a Latin dictionary") << "latin"
                                                    << "مرحبا wrold" << QStringList{"wrold"};
    QTest::newRow("Cyrillic with a Latin dictionary") << "latin"
                                                      << "привет" << QStringList{};
    QTest::newRow("Greek with a Latin dictionary") << "latin"
                                                   << "κόσμοςς" << QStringList{};
    QTest::newRow("Chinese with a Latin dictionary") << "latin"
                                                     << "你好 helo" << QStringList{"helo"};
    // The script counts, not the list of letters itself: ß is not among the dictionary's letters
    // but is Latin, so "Straße" is checked and reported.
    QTest::newRow("Latin letters beyond its TRY") << "latin"
                                                  << "Straße" << QStringList{"Straße"};
    // One letter of another script is enough to pass over the whole word; its Latin part is not
    // checked by itself.
    QTest::newRow("mixed scripts in one word") << "latin"
                                               << "helloмир" << QStringList{};
    // The second word has one final sigma too many. It is reported here but passed over in the row
    // with the Latin dictionary.
    QTest::newRow("Greek with a Greek dictionary") << "greek"
                                                   << "καλημέρα κόσμοςς" << QStringList{"κόσμοςς"};
    QTest::newRow("Latin with a Greek dictionary") << "greek"
                                                   << "wrold κόσμος" << QStringList{};
    QTest::newRow("a dictionary naming no letters checks all")
        << "no letters"
        << "helo привет" << QStringList{"helo", "привет"};
}

void TestSpellChecker::wordsOfOtherScripts()
{
    QFETCH(QString, dictionary);
    QFETCH(QString, text);
    QFETCH(QStringList, wrong);

    const QString folder = m_dir->filePath(QStringLiteral("scripts"));
    // "latin" needs no file of its own: any other value falls through to the dictionary that
    // init() wrote.
    const QString path = dictionary == u"greek"        ? writeGreekTestDictionary(folder)
                         : dictionary == u"no letters" ? writeTestDictionaryWithoutLetters(folder)
                                                       : m_dictionary;
    SpellChecker checker(path, wordList());
    QStringList found;
    for (const Misspelling& m : checker.check(text))
        found << m.word;
    QCOMPARE(found, wrong);
}

void TestSpellChecker::backgroundCheckFindsTheSame()
{
    SpellChecker checker(m_dictionary, wordList());
    QFuture<QList<Misspelling>> future = checker.checkInBackground(QStringLiteral("helo wrold"));
    // Runs the event loop until the future is finished, for ten seconds at most. result() below
    // would block without a limit if it were called on unfinished work.
    QTRY_VERIFY2_WITH_TIMEOUT(future.isFinished(), "the check in the background", 10000);
    const QList<Misspelling> found = future.result();
    QCOMPARE(found.size(), 2);
    // In "helo wrold" the first word takes positions 0 to 3 and the blank 4, so the second starts
    // at 5 and is 5 long.
    QCOMPARE(found[0].span, (TextSpan{0, 4}));
    // value(0) gives an empty string when there are no suggestions, so that case fails the
    // comparison instead of reading past the list's end.
    QCOMPARE(found[0].suggestions.value(0), QStringLiteral("hello"));
    QCOMPARE(found[1].span, (TextSpan{5, 5}));
    QCOMPARE(found[1].suggestions.value(0), QStringLiteral("world"));
}

// The inner block ends the first checker before the second is made, so what the second knows has
// come through the file.
void TestSpellChecker::addedWordSurvivesARestart()
{
    {
        SpellChecker checker(m_dictionary, wordList());
        QVERIFY(!checker.isCorrect(QStringLiteral("torvane")));
        checker.addWord(QStringLiteral("torvane"));
        QVERIFY(checker.isCorrect(QStringLiteral("torvane")));
        // A word added in lower case is also accepted capitalised and in capitals, like the
        // dictionary's own.
        QVERIFY(checker.check(QStringLiteral("Torvane TORVANE")).isEmpty());
    }
    SpellChecker restarted(m_dictionary, wordList());
    QVERIFY(restarted.isCorrect(QStringLiteral("torvane")));
    QVERIFY(restarted.isCorrect(QStringLiteral("Torvane")));
    // Only the word was added, not every word like it.
    QVERIFY(!restarted.isCorrect(QStringLiteral("torvan")));
    // The mask keeps the read bits of the group and of others; neither may be set on the list that
    // addWord() created.
    QCOMPARE(QFile(wordList()).permissions() & (QFile::ReadOther | QFile::ReadGroup),
             QFile::Permissions());
}

// Both checkers are made before either adds a word, so the second has never seen "norvalt". Its
// addWord() must still leave that word in the file: writing back just the words it knows would
// lose it.
void TestSpellChecker::addedWordKeepsOtherCopiesWords()
{
    SpellChecker first(m_dictionary, wordList());
    SpellChecker second(m_dictionary, wordList());
    first.addWord(QStringLiteral("norvalt"));
    second.addWord(QStringLiteral("torvane"));
    QCOMPARE(readFile(wordList()), QByteArray("norvalt\ntorvane\n"));
}

// Each row gives the list's bytes, the word to add and the exact bytes expected afterwards. The
// list keeps its encoding and line ends unless the new word cannot be written in that encoding.
void TestSpellChecker::addedWordKeepsTheListsBytes_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<QStringList>("known"); // words a later checker takes

    const QString cafe = QStringLiteral("café");
    const QString senor = QStringLiteral("señor");
    const QString logos = QStringLiteral("λόγος");
    // Copies the string's 16-bit units as they lie in memory, two bytes each. On a little-endian
    // machine that is the order the mark FF FE announces.
    const auto utf16 = [](const QString& text) {
        return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    };
    // é and ï are the single bytes E9 and EF here, which is not valid UTF-8 in these places. They
    // must stay as they are, with "torvane" and a line end added behind them.
    QTest::newRow("Latin-1 list, plain word")
        << QByteArray("caf\xE9\nna\xEFve\n") << "torvane"
        << QByteArray("caf\xE9\nna\xEFve\ntorvane\n")
        << QStringList{cafe, QStringLiteral("naïve"), "torvane"};
    // "zz" has no line end, so one must be added first, or the list would end in "zzseñor". The CR
    // LF after the first word stays although the new line ends are plain LF.
    QTest::newRow("Latin-1 list without a last line end, Latin-1 word")
        << QByteArray("caf\xE9\r\nzz") << senor << QByteArray("caf\xE9\r\nzz\nse\xF1or\n")
        << QStringList{cafe, "zz", senor};
    // Greek letters have no place in the old encoding, so here the whole list is rewritten: é goes
    // from the one byte E9 to the two bytes C3 A9.
    QTest::newRow("Latin-1 list, a word the code page cannot hold")
        << QByteArray("caf\xE9\n") << logos << (cafe + u'\n' + logos + u'\n').toUtf8()
        << QStringList{cafe, logos};
    QTest::newRow("UTF-8 list, word beyond ASCII")
        << cafe.toUtf8() + '\n'
        << senor << (cafe + u'\n' + senor + u'\n').toUtf8() << QStringList{cafe, senor};
    // The mark stays at the front, once, and the added word follows in 16-bit units like the rest.
    QTest::newRow("UTF-16 list") << QByteArray("\xFF\xFE") + utf16(cafe + u'\n') << logos
                                 << QByteArray("\xFF\xFE") + utf16(cafe + u'\n' + logos + u'\n')
                                 << QStringList{cafe, logos};
}

void TestSpellChecker::addedWordKeepsTheListsBytes()
{
    QFETCH(QByteArray, list);
    QFETCH(QString, word);
    QFETCH(QByteArray, written);
    QFETCH(QStringList, known);

    // The list has to be there before the checker is made, as that is when it is read.
    writeFile(wordList(), list);
    {
        SpellChecker checker(m_dictionary, wordList());
        // The words already there count before anything is added.
        for (const QString& old : known) {
            // The word to be added is among the known ones but cannot be known yet, so it is
            // skipped until the second checker.
            if (old != word)
                QVERIFY2(checker.isCorrect(old), qPrintable(old));
        }
        checker.addWord(word);
    }
    QCOMPARE(readFile(wordList()), written);
    // Reads the extended list afresh: right bytes are not enough if the encoding is then taken for
    // another.
    SpellChecker restarted(m_dictionary, wordList());
    for (const QString& w : known)
        QVERIFY2(restarted.isCorrect(w), qPrintable(w));
}

void TestSpellChecker::unwritableWordListIsReported()
{
    // Making a checker with a list that cannot exist must not throw; the failure comes when a word
    // is to be saved.
    SpellChecker checker(m_dictionary, m_dir->filePath(QStringLiteral("no/such/folder/words")));
    QVERIFY_THROWS_EXCEPTION(FileError, checker.addWord(QStringLiteral("torvane")));
}

void TestSpellChecker::noDictionaryNoChecker()
{
    // The folder "empty" is never created, so there is no dictionary and the result must be null.
    // The next check gets a checker from the folder init() filled.
    QVERIFY(!SpellChecker::forLocale({m_dir->filePath(QStringLiteral("empty"))},
                                     QStringLiteral("en_US"), wordList()));
    QVERIFY(SpellChecker::forLocale({m_dir->filePath(QStringLiteral("dicts"))},
                                    QStringLiteral("de_DE"), wordList()));
}

void TestSpellChecker::unreadableWordListLeavesCheckingOn_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("link to /dev/zero") << "zero";
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("folder") << "folder";
    QTest::newRow("more than any list of words") << "large";
}

// The list is read as the first window is made: a device or a pipe under its
// name must neither fill the memory nor hold the start for good.
void TestSpellChecker::unreadableWordListLeavesCheckingOn()
{
    QFETCH(QString, kind);
    const QString list = wordList();
    // symlink(), mkfifo() and open() take the name as bytes in the file system's encoding, not as
    // a QString.
    const QByteArray name = QFile::encodeName(list);
    if (kind == u"zero") {
        QCOMPARE(::symlink("/dev/zero", name.constData()), 0);
    } else if (kind == u"fifo") {
        QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    } else if (kind == u"folder") {
        QVERIFY(QDir().mkdir(list));
    } else {
        QFile file(list);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // One byte over the limit, the smallest file that must be refused.
        QVERIFY(file.resize(SpellChecker::kMaxWordListSize + 1)); // sparse
    }
    // Taken before the checker is made and compared at the end, to show that nothing was written.
    // For the link it is the size of what it points to.
    const qint64 size = QFileInfo(list).size();

    std::unique_ptr<SpellChecker> checker;
    // Made on a thread of its own, so that a blocked open or an endless read ends in a failed test
    // and not in a test that hangs.
    std::unique_ptr<QThread> making(QThread::create(
        [&checker, this, list] { checker = std::make_unique<SpellChecker>(m_dictionary, list); }));
    making->start();
    if (!making->wait(QDeadlineTimer(10000))) {
        // A writer that ends at once lets a blocked open or read of the pipe end.
        const int writer = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
        QVERIFY2(making->wait(QDeadlineTimer(10000)), "the checker was still being made");
        // Reached when the checker was made late or after the help above; either way it took too
        // long, so the test fails.
        QFAIL("making the checker did not end within ten seconds");
    }
    // The thread has ended by now, so the pointer it set can be read here without a lock.
    QVERIFY(checker);
    const QString problem = checker->wordListProblem();
    // The message must name the file, so that the user can tell which list was not read.
    QVERIFY2(problem.contains(list), qPrintable(problem));
    QVERIFY(checker->isCorrect(QStringLiteral("hello")));
    QVERIFY(!checker->isCorrect(QStringLiteral("torvane")));
    // The words that could not be read are not written over.
    QVERIFY_THROWS_EXCEPTION(FileError, checker->addWord(QStringLiteral("torvane")));
    const QFileInfo after(list);
    // Writing a new file and renaming it over the old would turn the link into a plain file; the
    // link must still be one, and the folder a folder.
    QCOMPARE(after.isSymLink(), kind == u"zero");
    QCOMPARE(after.isDir(), kind == u"folder");
    QCOMPARE(after.size(), size);
}

// No window is needed, but an application object is: the test of the background check waits in its
// event loop.
QTEST_GUILESS_MAIN(TestSpellChecker)
#include "tst_spellchecker.moc"
