/*
 * Types simulated keys into a shown TSpellEdit and compares the marks, menus and messages that
 * result. Each test starts with a fresh temporary folder holding a test dictionary, a checker that
 * reads it and an edit that uses the checker. Checks end some time after the typing, so a test
 * either waits until none is pending or looks before the wait on purpose, to see what happens to
 * the marks at once. Some tests swap the checker for one with another word list, or for none.
 */
#include "fakes.h"
#include "testdictionary.h"
#include "widgets/spelledit.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Lists the marked words in the order the edit gives them. One mark that is off its word turns the
// whole result into "<moved>", which no test expects, so comparing words also checks positions: in
// "hello wrold" the span {6, 5} yields "wrold".
QStringList markedWords(const TSpellEdit& edit)
{
    QStringList words;
    for (const Misspelling& mark : edit.misspellings()) {
        // A mark always covers the word it names.
        if (edit.text().mid(mark.span.start, mark.span.length) != mark.word)
            return {QStringLiteral("<moved>")};
        words << mark.word;
    }
    return words;
}

// Separators become "--", so comparing two menus also compares their grouping. Whether entries are
// enabled is not compared.
QStringList actionTexts(const QMenu& menu)
{
    QStringList texts;
    for (const QAction* action : menu.actions())
        texts << (action->isSeparator() ? QStringLiteral("--") : action->text());
    return texts;
}

// Looks for the exact text among the menu's own entries, not inside submenus, and returns null if
// there is none.
QAction* actionNamed(const QMenu& menu, const QString& text)
{
    for (QAction* action : menu.actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

} // namespace

// Qt Test runs the private slots as tests, with init() and cleanup() around each one and around
// each data row. type() stays outside the slots section so that it is not run as a test.
class TestSpellEdit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void marksAsTyped_data();
    void marksAsTyped();
    void marksFollowTheText();
    void marksStayOnTheirWordsWhenScrolled();
    void suggestionReplacesTheWord();
    void addToDictionaryStopsMarking();
    void addToDictionaryFailureIsReported();
    void menuOffCorrectWordIsTheUsualOne();
    void noDictionaryNoMarks();

private:
    // Types text into the edit and waits for its check.
    void type(const QString& text);
    QPoint middleOf(const Misspelling& mark) const { return m_edit->markRect(mark).center(); }
    // The user's own words, kept in the temporary folder: the list outlasts a change of checker
    // within a test but not the test itself.
    QString wordList() const { return m_dir->filePath(QStringLiteral("torvane-words.txt")); }

    std::unique_ptr<QTemporaryDir> m_dir;
    // Not handed to the edit here; tests just read what was shown.
    std::unique_ptr<RecordingMessages> m_messages;
    std::shared_ptr<SpellChecker> m_checker;
    std::unique_ptr<TSpellEdit> m_edit;
};

void TestSpellEdit::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_messages = std::make_unique<RecordingMessages>();
    const QString folder = m_dir->filePath(QStringLiteral("hunspell"));
    // The dictionary has to be on disk before forLocale() looks for it, as a folder without one
    // gives a null checker.
    writeTestDictionary(folder);
    m_checker = SpellChecker::forLocale({folder}, QStringLiteral("en_US"), wordList());
    QVERIFY(m_checker);
    m_edit = std::make_unique<TSpellEdit>();
    // Other tests depend on this size: their fixed points use y = 15, half the height, and the
    // long text of the scrolling test must not fit the width.
    m_edit->setGeometry(100, 100, 247, 30);
    m_edit->setSpellChecker(m_checker);
    m_edit->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_edit.get()));
}

void TestSpellEdit::cleanup()
{
    // The edit goes first and the folder last, so the files outlive the objects set up to use
    // them.
    m_edit.reset();
    m_checker.reset();
    m_messages.reset();
    m_dir.reset();
}

// The keys go in at the caret and add to the text already there.
void TestSpellEdit::type(const QString& text)
{
    QTest::keyClicks(m_edit.get(), text);
    QTRY_VERIFY2_WITH_TIMEOUT(!m_edit->spellCheckPending(),
                              "the spell check in the background to end", 10000);
}

void TestSpellEdit::marksAsTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("marked");

    QTest::newRow("correct words") << "hello world" << QStringList{};
    QTest::newRow("one misspelled") << "hello wrold" << QStringList{"wrold"};
    QTest::newRow("several misspelled") << "helo free wrold" << QStringList{"helo", "wrold"};
    // The plain word at the end shows that checking goes on after the domain names.
    QTest::newRow("domain names") << "example.com www.fo.org sarch" << QStringList{"sarch"};
    // "wrold" alone is marked in a row above, so here it is the digit that keeps it unmarked.
    QTest::newRow("words with digits") << "wrold2 mp3" << QStringList{};
}

void TestSpellEdit::marksAsTyped()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, marked);

    type(typed);
    QCOMPARE(markedWords(*m_edit), marked);
}

void TestSpellEdit::marksFollowTheText()
{
    type(QStringLiteral("hello wrold"));
    QCOMPARE(markedWords(*m_edit), QStringList{"wrold"});

    // Typed before the marked word: the mark moves along with it at once.
    QTest::keyClick(m_edit.get(), Qt::Key_Home);
    QTest::keyClicks(m_edit.get(), QStringLiteral("free "));
    // The mark began at 6, and the five characters of "free " move it to 11. value(0) copes with
    // an empty list, where an index would not.
    QCOMPARE(m_edit->misspellings().value(0).span, (TextSpan{11, 5}));

    // Typed onto the marked word: the mark goes until the word is checked.
    QTest::keyClick(m_edit.get(), Qt::Key_End);
    QTest::keyClick(m_edit.get(), Qt::Key_S);
    // Has to come before the wait, because the finished check marks the longer word.
    QCOMPARE(markedWords(*m_edit), QStringList{});
    QTRY_VERIFY2_WITH_TIMEOUT(!m_edit->spellCheckPending(),
                              "the spell check in the background to end", 10000);
    QCOMPARE(markedWords(*m_edit), QStringList{"wrolds"});
    QTRY_VERIFY2_WITH_TIMEOUT(!m_edit->spellCheckPending(),
                              "the spell check in the background to end", 10000);

    // The word corrected by hand loses its mark.
    m_edit->setText(QStringLiteral("hello world"));
    // Compared before and after the check: the old mark must go at once, and the check must not
    // bring one back.
    QCOMPARE(markedWords(*m_edit), QStringList{});
    QTRY_VERIFY2_WITH_TIMEOUT(!m_edit->spellCheckPending(),
                              "the spell check in the background to end", 10000);
    QCOMPARE(markedWords(*m_edit), QStringList{});
}

void TestSpellEdit::marksStayOnTheirWordsWhenScrolled()
{
    type(QStringLiteral("helo free shipping free shipping free shipping wrold"));
    // The extra parentheses keep the comma in the braces from splitting the macro's arguments.
    QCOMPARE(markedWords(*m_edit), (QStringList{"helo", "wrold"}));

    // The caret at the end has scrolled the first word out of sight, to the
    // left, and brought the last into it.
    const QRect first = m_edit->markRect(m_edit->misspellings()[0]);
    const QRect last = m_edit->markRect(m_edit->misspellings()[1]);
    // A negative right edge means the whole word lies left of the edit.
    QVERIFY2(first.right() < 0, qPrintable(QString::number(first.right())));
    QVERIFY(m_edit->rect().contains(last));

    // QLineEdit scrolls as it paints.
    QTest::keyClick(m_edit.get(), Qt::Key_Home);
    // Retried until a paint has moved the text; the positions below are read only after that.
    QTRY_VERIFY(m_edit->rect().contains(m_edit->markRect(m_edit->misspellings()[0])));
    const QRect firstNow = m_edit->markRect(m_edit->misspellings()[0]);
    QVERIFY(m_edit->markRect(m_edit->misspellings()[1]).left() > m_edit->width());
    // The wave sits under the text, below the middle of the line.
    QVERIFY(firstNow.top() > m_edit->height() / 2);
}

void TestSpellEdit::suggestionReplacesTheWord()
{
    type(QStringLiteral("hello wrold free"));
    std::unique_ptr<QMenu> menu(m_edit->createSpellMenu(middleOf(m_edit->misspellings()[0])));
    const QStringList texts = actionTexts(*menu);
    QCOMPARE(texts.value(0), QStringLiteral("world"));
    QVERIFY(texts.contains(QStringLiteral("Add to dictionary")));
    QVERIFY(texts.size() > 3); // the usual entries follow

    // Triggering the action does its work without the menu being shown.
    actionNamed(*menu, QStringLiteral("world"))->trigger();
    QCOMPARE(m_edit->text(), QStringLiteral("hello world free"));
    QTRY_VERIFY2_WITH_TIMEOUT(!m_edit->spellCheckPending(),
                              "the spell check in the background to end", 10000);
    QCOMPARE(markedWords(*m_edit), QStringList{});

    // One undo brings the misspelled word back whole.
    QTest::keySequence(m_edit.get(), QKeySequence::Undo);
    QCOMPARE(m_edit->text(), QStringLiteral("hello wrold free"));
}

void TestSpellEdit::addToDictionaryStopsMarking()
{
    type(QStringLiteral("torvane hello torvane"));
    QCOMPARE(markedWords(*m_edit), (QStringList{"torvane", "torvane"}));

    // Asked on the second "torvane", yet both marks must go, and without a wait.
    std::unique_ptr<QMenu> menu(m_edit->createSpellMenu(middleOf(m_edit->misspellings()[1])));
    actionNamed(*menu, QStringLiteral("Add to dictionary"))->trigger();
    QCOMPARE(markedWords(*m_edit), QStringList{});
    QVERIFY(m_messages->shown.isEmpty());

    // A later start reads the word back from the user's list.
    m_edit->setSpellChecker(nullptr);
    // A new checker rather than m_checker, so that the added word can come only from the file.
    m_edit->setSpellChecker(std::make_shared<SpellChecker>(
        m_dir->filePath(QStringLiteral("hunspell/en_US")), wordList()));
    m_edit->clear();
    // The capitalised form must pass too, though the lower-case one was added; "wrold" proves that
    // the new checker is at work.
    type(QStringLiteral("Torvane torvane wrold"));
    QCOMPARE(markedWords(*m_edit), QStringList{"wrold"});
}

void TestSpellEdit::addToDictionaryFailureIsReported()
{
    // The folder "missing" is never created, so the word list cannot be written. The dictionary
    // itself is the usual one, so words are still marked.
    m_edit->setSpellChecker(
        std::make_shared<SpellChecker>(m_dir->filePath(QStringLiteral("hunspell/en_US")),
                                       m_dir->filePath(QStringLiteral("missing/words.txt"))));
    type(QStringLiteral("torvane"));
    std::unique_ptr<QMenu> menu(m_edit->createSpellMenu(middleOf(m_edit->misspellings()[0])));
    actionNamed(*menu, QStringLiteral("Add to dictionary"))->trigger();
    QCOMPARE(m_messages->shown.size(), 1);
    // The word was not added, so it stays marked.
    QCOMPARE(markedWords(*m_edit), QStringList{"torvane"});
}

void TestSpellEdit::menuOffCorrectWordIsTheUsualOne()
{
    type(QStringLiteral("hello wrold"));
    // Made after the typing, so both menus describe the same text.
    const std::unique_ptr<QMenu> usual(m_edit->createStandardContextMenu());
    // Over the correct word "hello", and past the end of the text.
    for (const QPoint pos : {QPoint(10, 15), QPoint(m_edit->width() - 4, 15)}) {
        const std::unique_ptr<QMenu> menu(m_edit->createSpellMenu(pos));
        QCOMPARE(actionTexts(*menu), actionTexts(*usual));
    }
}

void TestSpellEdit::noDictionaryNoMarks()
{
    // The folder "empty" is never created, so no dictionary is found and the result is null.
    const std::shared_ptr<SpellChecker> none = SpellChecker::forLocale(
        {m_dir->filePath(QStringLiteral("empty"))}, QStringLiteral("en_US"), wordList());
    QVERIFY(!none);
    m_edit->setSpellChecker(none);
    type(QStringLiteral("hello wrold"));
    // With no checker, typing must not even start a check.
    QVERIFY(!m_edit->spellCheckPending());
    // Nothing is checked later either.
    QCoreApplication::processEvents();
    QCOMPARE(markedWords(*m_edit), QStringList{});
    const std::unique_ptr<QMenu> usual(m_edit->createStandardContextMenu());
    const std::unique_ptr<QMenu> menu(m_edit->createSpellMenu(QPoint(80, 15)));
    QCOMPARE(actionTexts(*menu), actionTexts(*usual));
}

// Supplies main() with a QApplication, which widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestSpellEdit)
#include "tst_spelledit.moc"
