/*
 * Drives the search window with simulated keys, clicks and direct calls, then compares what comes
 * out: addresses handed to the opener, messages shown, clipboard text and emitted signals. A new
 * WindowTest environment and a new window are made before each table row and dropped after it. The
 * tests preset the clipboard in that environment and read the opened addresses and messages back
 * from it. Functions ending in _data fill a table, and the function of the same name without the
 * ending runs once per row. Widgets are looked up by object name, so renaming one in the form
 * breaks the lookups here.
 */
#include "search/ui/mainform.h"
#include "settings/appglobals.h"
#include "spellmarks.h"
#include "testdictionary.h"
#include "widgets/checkgroup.h"
#include "widgets/spelledit.h"
#include "windowtest.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

#include <memory>

namespace {

// Address of the Top search up to the phrase. The tests append the phrase as it stands in a query,
// with a plus for a space: "free shipping" becomes free+shipping.
const QString kTop = QStringLiteral("https://www.facebook.com/search/top/?q=");

} // namespace

// Qt Test runs the private slots in the order they are declared, with init and cleanup around each
// row. A row therefore starts from a freshly shown window and cannot build on what an earlier one
// typed or ticked.
class TestMainForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shortcutsOfTheToolbar_data();
    void shortcutsOfTheToolbar();
    void toolbarReachedByTab();
    void keyboardAloneRunsASearch();
    void init();
    void cleanup();
    void startState();
    void enterSearches_data();
    void enterSearches();
    void otherKeysDoNothing();
    void enterFromAnotherWindowDoesNotSearch();
    void searchButtonOpensInTableOrder();
    void warnings_data();
    void warnings();
    void selectAll();
    void periodEnabling_data();
    void periodEnabling();
    void customSearchUsesDateEdits();
    void toolbar();
    void savedSearchesForEitherField_data();
    void savedSearchesForEitherField();
    void aboutButtonAsksForAbout();
    void versionCheckDueOnceAfterThePaint();
    void historyAndOptionsButtons();
    void copyAddressesOpensNothing_data();
    void copyAddressesOpensNothing();
    void fillFromARecord_data();
    void fillFromARecord();
    void filtersWindowAndBadge();
    void spellCheckedFields_data();
    void spellCheckedFields();
    void pasteSearchAddress_data();
    void pasteSearchAddress();
    void pasteWithUnknownPiecesChangesNothing_data();
    void pasteWithUnknownPiecesChangesNothing();
    void pasteOfOtherText();

private:
    void click(QAbstractButton* button);
    void paste(const QString& how);

    // Holds the recorded messages, opened addresses and clipboard that the tests compare. It is
    // made before the window and released after it.
    std::unique_ptr<WindowTest> m_env;
    // Owned by hand: cleanup deletes whatever it points to. A test may swap in another window, as
    // versionCheckDueOnceAfterThePaint does, provided it deletes the old one first.
    TMainForm* m_form = nullptr;
};

// The environment comes first so that it is already in place when the window is constructed. If
// the window is not exposed in time, the QVERIFY fails here and Qt Test does not run the row.
void TestMainForm::init()
{
    m_env = std::make_unique<WindowTest>();
    m_form = new TMainForm;
    m_form->show();
    // Called by hand after show(), in the same order as in versionCheckDueOnceAfterThePaint, which
    // builds its own window.
    m_form->FormShow();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
}

// The window goes before the environment, the reverse of init, so the environment is still there
// while the window is being destroyed.
void TestMainForm::cleanup()
{
    delete m_form;
    m_form = nullptr;
    m_env.reset();
}

// Clicks 8 pixels from the left edge at half height, where a check box or radio button has its
// indicator. The default centre of a wide box with a short text can lie outside the area that
// reacts. A disabled button ignores the click, which periodEnabling relies on.
void TestMainForm::click(QAbstractButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
}

// Pins the state other tests count on: Top alone is ticked, Anytime is chosen and both date edits
// show 11 September 2019. Changing one of these defaults also changes the results expected in
// selectAll, periodEnabling and customSearchUsesDateEdits.
void TestMainForm::startState()
{
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Torvane - v2.0.0.7"));
    QCOMPARE(m_form->size(), QSize(319, 551));
    // Equal minimum and maximum sizes mean that the user cannot resize the window.
    QCOMPARE(m_form->minimumSize(), m_form->maximumSize());
    QVERIFY(child<TCheckGroup>(m_form, "SearchTypeGP")->isChecked(0));
    for (int i = 1; i < 8; ++i)
        QVERIFY(!child<TCheckGroup>(m_form, "SearchTypeGP")->isChecked(i));
    QVERIFY(!child<QCheckBox>(m_form, "SelectAllCB")->isChecked());
    QVERIFY(child<QRadioButton>(m_form, "AnytimeRB")->isChecked());
    QCOMPARE(child<QDateEdit>(m_form, "StartDateEdit")->date(), QDate(2019, 9, 11));
    QCOMPARE(child<QDateEdit>(m_form, "EndDateEdit")->date(), QDate(2019, 9, 11));
    QVERIFY(!child<QDateEdit>(m_form, "StartDateEdit")->isEnabled());
    QCOMPARE(child<TCheckGroup>(m_form, "SearchTypeGP")->caption(4), QStringLiteral("Pages"));
    QCOMPARE(child<TCheckGroup>(m_form, "SearchTypeGP")->value(4), QStringLiteral("pages"));
    // Building and showing the window must neither bring up a message nor open an address.
    QVERIFY(m_env->messages.shown.isEmpty());
    QVERIFY(m_env->opener.opened.isEmpty());
}

// Key and modifiers travel as plain ints and are cast back in enterSearches. Return and the
// keypad's Enter are different key codes in Qt, so each needs its own row, and the modifier rows
// show that held keys do not stop the search.
void TestMainForm::enterSearches_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Return in the first field") << "Search1Edit" << int(Qt::Key_Return) << 0;
    QTest::newRow("Shift+Return") << "Search1Edit" << int(Qt::Key_Return) << int(Qt::ShiftModifier);
    QTest::newRow("keypad Enter") << "Search1Edit" << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    QTest::newRow("Ctrl+Alt+Return in the second field")
        << "Search2Edit" << int(Qt::Key_Return) << int(Qt::ControlModifier | Qt::AltModifier);
}

// One address is expected because only Top is ticked at the start. In the row for the second field
// the first stays empty, and the address still reads free+shipping, with no stray plus in front.
void TestMainForm::enterSearches()
{
    QFETCH(QString, field);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    // The name comes from the table, so the pointer is checked before use; a wrong name then fails
    // the row instead of crashing it.
    auto* edit = m_form->findChild<QLineEdit*>(field);
    QVERIFY(edit);
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("free shipping"));
    QTest::keyClick(edit, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(m_env->opener.opened, QStringList{kTop + QStringLiteral("free+shipping")});
    QVERIFY(m_env->messages.shown.isEmpty());
}

// The field holds "x" before the keys arrive, so a search started by mistake would show up as an
// opened address. The keys go straight to the field even after Tab has moved the focus on.
void TestMainForm::otherKeysDoNothing()
{
    QTest::keyClicks(child<QLineEdit>(m_form, "Search1Edit"), QStringLiteral("x"));
    for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Space, Qt::Key_Escape, Qt::Key_F5, Qt::Key_Down})
        QTest::keyClick(child<QLineEdit>(m_form, "Search1Edit"), key);
    QVERIFY(m_env->opener.opened.isEmpty());
    QVERIFY(m_env->messages.shown.isEmpty());
}

// A lone release must do nothing, while a full press and release gives exactly one warning. The
// search therefore has to hang on the press; acting on the release would bring the warning
// straight back after Enter closed it.
void TestMainForm::enterFromAnotherWindowDoesNotSearch()
{
    // The Enter that closes a warning box is released over the phrase field.
    QTest::keyRelease(child<QLineEdit>(m_form, "Search1Edit"), Qt::Key_Return);
    QVERIFY(m_env->messages.shown.isEmpty());
    QTest::keyClick(child<QLineEdit>(m_form, "Search1Edit"), Qt::Key_Return);
    QCOMPARE(m_env->messages.texts(), QStringList{"Enter a search phrase"});
}

// Box 7 is ticked before box 1, yet the addresses come as 0, 1, 7: top, posts, events. The outer
// spaces of the first phrase are dropped and the two phrases are joined by one space, giving
// free+shipping+gift+ideas in each address.
void TestMainForm::searchButtonOpensInTableOrder()
{
    child<QLineEdit>(m_form, "Search1Edit")->setText(QStringLiteral(" free shipping "));
    child<QLineEdit>(m_form, "Search2Edit")->setText(QStringLiteral("gift ideas"));
    click(child<TCheckGroup>(m_form, "SearchTypeGP")->box(7));
    click(child<TCheckGroup>(m_form, "SearchTypeGP")->box(1));
    click(child<QPushButton>(m_form, "SearchBtn"));
    QCOMPARE(m_env->opener.opened,
             (QStringList{kTop + "free+shipping+gift+ideas",
                          "https://www.facebook.com/search/posts/?q=free+shipping+gift+ideas",
                          "https://www.facebook.com/search/events/?q=free+shipping+gift+ideas"}));
}

// The middle row has both faults at once and expects the phrase warning, which fixes the order of
// the checks: phrase first, then post types. Three spaces count as no phrase.
void TestMainForm::warnings_data()
{
    QTest::addColumn<QString>("phrase");
    QTest::addColumn<bool>("untickTop");
    QTest::addColumn<QString>("warning");
    QTest::newRow("blank phrase") << "   " << false << "Enter a search phrase";
    QTest::newRow("blank phrase, no type") << "" << true << "Enter a search phrase";
    QTest::newRow("no post type") << "x" << true << "Select a post type to search";
}

// Comparing the whole list of texts also proves that a single warning appears, even when both the
// phrase and the type are lacking.
void TestMainForm::warnings()
{
    QFETCH(QString, phrase);
    QFETCH(bool, untickTop);
    QFETCH(QString, warning);
    child<QLineEdit>(m_form, "Search1Edit")->setText(phrase);
    // Box 0 is ticked in a new window, so one click leaves no type ticked.
    if (untickTop)
        click(child<TCheckGroup>(m_form, "SearchTypeGP")->box(0));
    click(child<QPushButton>(m_form, "SearchBtn"));
    QCOMPARE(m_env->messages.texts(), QStringList{warning});
    QCOMPARE(m_env->messages.shown[0].kind, MessageKind::Warning);
    QVERIFY(m_env->opener.opened.isEmpty());
}

// The count of ticked items goes 1, 8, 7, 0. Unticking item 3 leaves Select all checked, so the
// next click on it unchecks it and clears the remaining seven, including item 0, which is ticked
// by default.
void TestMainForm::selectAll()
{
    // Adds up the check states of items 0 to 7, each counting as 0 or 1.
    const auto ticked = [this] {
        int n = 0;
        for (int i = 0; i < 8; ++i)
            n += child<TCheckGroup>(m_form, "SearchTypeGP")->isChecked(i);
        return n;
    };
    click(child<QCheckBox>(m_form, "SelectAllCB"));
    QCOMPARE(ticked(), 8);
    click(child<TCheckGroup>(m_form, "SearchTypeGP")->box(3)); // the box does not follow the items
    QVERIFY(child<QCheckBox>(m_form, "SelectAllCB")->isChecked());
    QCOMPARE(ticked(), 7);
    click(child<QCheckBox>(m_form, "SelectAllCB"));
    QCOMPARE(ticked(), 0);
    QVERIFY(!child<TCheckGroup>(m_form, "SearchTypeGP")->isChecked(0));
}

// Each row lists the radio buttons to click, in order, by object name. Choosing Custom enables the
// dates and locks the four fixed periods; the way back to a fixed period leads through Anytime,
// which unlocks them.
void TestMainForm::periodEnabling_data()
{
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<bool>("datesEnabled");
    QTest::addColumn<bool>("fixedEnabled");
    QTest::newRow("start") << QStringList{} << false << true;
    QTest::newRow("anytime to a fixed period") << QStringList{"ThisMonthRB"} << false << true;
    QTest::newRow("anytime to custom") << QStringList{"CustomRB"} << true << false;
    QTest::newRow("custom back to anytime")
        << QStringList{"CustomRB", "AnytimeRB"} << false << true;
    QTest::newRow("fixed to fixed") << QStringList{"ThisYearRB", "LastYearRB"} << false << true;
    QTest::newRow("fixed to anytime") << QStringList{"LastMonthRB", "AnytimeRB"} << false << true;
    QTest::newRow("fixed straight to custom")
        << QStringList{"LastMonthRB", "CustomRB"} << true << false;
    QTest::newRow("fixed buttons locked while custom is on")
        << QStringList{"CustomRB", "ThisMonthRB"} << true << false;
}

// Checks both date edits and the four fixed buttons against the row, then that Anytime and Custom
// stay enabled, since locking either would leave the user stuck in one mode.
void TestMainForm::periodEnabling()
{
    QFETCH(QStringList, clicks);
    QFETCH(bool, datesEnabled);
    QFETCH(bool, fixedEnabled);
    for (const QString& name : clicks)
        click(m_form->findChild<QRadioButton*>(name));
    QCOMPARE(child<QDateEdit>(m_form, "StartDateEdit")->isEnabled(), datesEnabled);
    QCOMPARE(child<QDateEdit>(m_form, "EndDateEdit")->isEnabled(), datesEnabled);
    for (QRadioButton* b :
         {child<QRadioButton>(m_form, "ThisMonthRB"), child<QRadioButton>(m_form, "ThisYearRB"),
          child<QRadioButton>(m_form, "LastMonthRB"), child<QRadioButton>(m_form, "LastYearRB")})
        QCOMPARE(b->isEnabled(), fixedEnabled);
    QVERIFY(child<QRadioButton>(m_form, "AnytimeRB")->isEnabled());
    QVERIFY(child<QRadioButton>(m_form, "CustomRB")->isEnabled());
    // True for the last row alone. The second row also ends with ThisMonthRB, but there the fixed
    // buttons are enabled. Here the click met a locked button, so Custom must still be the checked
    // one.
    if (!clicks.isEmpty() && clicks.last() == u"ThisMonthRB" && !fixedEnabled)
        QVERIFY(child<QRadioButton>(m_form, "CustomRB")->isChecked());
}

// Searches twice with Custom chosen: first with the dates the window starts with, then with a
// start later than the end.
void TestMainForm::customSearchUsesDateEdits()
{
    click(child<QRadioButton>(m_form, "CustomRB"));
    child<QLineEdit>(m_form, "Search1Edit")->setText(QStringLiteral("x"));
    click(child<QPushButton>(m_form, "SearchBtn"));
    QCOMPARE(m_env->opener.opened.size(), 1);
    // Everything after "&filters=" is Base64 text holding JSON. An address without that piece
    // yields an empty array, and the checks below then fail.
    const QByteArray filter = QByteArray::fromBase64(
        m_env->opener.opened[0].section(QStringLiteral("&filters="), 1).toLatin1());
    // The day sits in JSON that is itself a string inside another JSON string, so a quote is
    // escaped twice: it becomes \" and then \\\". Months and days carry no leading zero, hence
    // 2019-9-11.
    QVERIFY(filter.contains(R"(start_day\\\":\\\"2019-9-11\\\")"));
    QVERIFY(filter.contains(R"(end_day\\\":\\\"2019-9-11\\\")"));

    // Emptied so that entry 0 below is the address of the second search.
    m_env->opener.opened.clear();
    child<QDateEdit>(m_form, "StartDateEdit")->setDate(QDate(2024, 5, 20));
    // The end now lies 17 days before the start. The start day still goes out as 2024-5-20, not
    // swapped with the end, and no warning is shown.
    child<QDateEdit>(m_form, "EndDateEdit")->setDate(QDate(2024, 5, 3));
    click(child<QPushButton>(m_form, "SearchBtn"));
    const QByteArray reversed = QByteArray::fromBase64(
        m_env->opener.opened.at(0).section(QStringLiteral("&filters="), 1).toLatin1());
    QVERIFY(reversed.contains(R"(start_day\\\":\\\"2024-5-20\\\")"));
    QVERIFY(m_env->messages.shown.isEmpty());
}

// Tool-tips are compared as exact text, with the shortcut in brackets where there is one and the
// doubled ampersand kept. The opened list then proves which button leads to which address, as it
// follows the order of the clicks.
void TestMainForm::toolbar()
{
    QCOMPARE(child<QToolButton>(m_form, "CloseBtn")->toolTip(),
             QStringLiteral("Close the software"));
    QCOMPARE(child<QToolButton>(m_form, "AboutBtn")->toolTip(),
             QStringLiteral("Software information (Ctrl+I)"));
    QCOMPARE(child<QToolButton>(m_form, "HelpBtn")->toolTip(),
             QStringLiteral("Help videos && support (F1)"));
    QVERIFY(child<QToolButton>(m_form, "FacebookAuthBtn")
                ->toolTip()
                .contains(QStringLiteral(TORVANE_MAKER_HOST)));
    QTest::mouseClick(child<QToolButton>(m_form, "HelpBtn"), Qt::LeftButton);
    QTest::mouseClick(child<QToolButton>(m_form, "FacebookAuthBtn"), Qt::LeftButton);
    QCOMPARE(m_env->opener.opened, (QStringList{HelpURL, NorvaltURL}));
    QTest::mouseClick(child<QToolButton>(m_form, "CloseBtn"), Qt::LeftButton);
    // The window is still read here and deleted later in cleanup, so closing may only hide it.
    // Setting it to delete itself on close would leave m_form dangling.
    QVERIFY(!m_form->isVisible());
}

void TestMainForm::savedSearchesForEitherField_data()
{
    QTest::addColumn<PhraseField>("field");
    QTest::newRow("first field") << PhraseField::Search;
    QTest::newRow("second field") << PhraseField::Site;
}

// Follows the exchange both ways: the button next to a phrase field emits savedSearchesRequested
// with that field and its trimmed text, and setPhrase then puts the chosen phrase back. The other
// field must keep its text throughout.
void TestMainForm::savedSearchesForEitherField()
{
    QFETCH(PhraseField, field);
    const bool second = field == PhraseField::Site;
    auto* edit = child<QLineEdit>(m_form, second ? "Search2Edit" : "Search1Edit");
    auto* other = child<QLineEdit>(m_form, second ? "Search1Edit" : "Search2Edit");
    edit->setText(QStringLiteral("  red shoes "));
    other->setText(QStringLiteral("untouched"));
    QSignalSpy requested(m_form, &TMainForm::savedSearchesRequested);
    // The two buttons have unrelated object names: WordsBtn1 belongs to the first field,
    // TMSFMXButton1 to the second.
    QTest::mouseClick(child<QToolButton>(m_form, second ? "TMSFMXButton1" : "WordsBtn1"),
                      Qt::LeftButton);
    QCOMPARE(requested.size(), 1);
    // The spy stores the arguments as variants: index 0 is the field, index 1 the phrase, "red
    // shoes" without the spaces typed around it.
    QCOMPARE(requested[0][0].value<PhraseField>(), field);
    QCOMPARE(requested[0][1].toString(), QStringLiteral("red shoes"));

    m_form->setPhrase(field, QStringLiteral("blue boots"));
    QCOMPARE(edit->text(), QStringLiteral("blue boots"));
    QCOMPARE(other->text(), QStringLiteral("untouched"));
}

// The window only emits the signal and leaves showing About to whoever is connected; no address is
// opened.
void TestMainForm::aboutButtonAsksForAbout()
{
    QSignalSpy requested(m_form, &TMainForm::aboutRequested);
    QTest::mouseClick(child<QToolButton>(m_form, "AboutBtn"), Qt::LeftButton);
    QCOMPARE(requested.size(), 1);
    QVERIFY(m_env->opener.opened.isEmpty());
}

// Uses a window of its own, because the one from init has been shown already and could have
// emitted the signal before a spy was attached. Both the paint watcher and the spy have to be in
// place before show().
void TestMainForm::versionCheckDueOnceAfterThePaint()
{
    delete m_form;
    m_form = new TMainForm;
    PaintWatcher watcher;
    m_form->installEventFilter(&watcher);
    QSignalSpy due(m_form, &TMainForm::versionCheckDue);
    m_form->show();
    m_form->FormShow();
    // Neither show() nor FormShow() may emit the signal directly; it has to come later, from the
    // event loop.
    QVERIFY(due.isEmpty());
    QVERIFY2(due.wait(10000), "the version check to fall due after the first paint");
    QVERIFY(watcher.painted);
    // A further paint must not bring the signal again, so the count is still 1 after another 50 ms
    // of events.
    m_form->update();
    QTest::qWait(50);
    QCOMPARE(due.size(), 1);
    m_form->removeEventFilter(&watcher);
}

// Checks place, tool-tip and icon of both buttons, then the signals. The buttons are 50 pixels
// square and sit side by side, the second starting where the first ends.
void TestMainForm::historyAndOptionsButtons()
{
    auto* history = child<QToolButton>(m_form, "HistoryBtn");
    auto* options = child<QToolButton>(m_form, "OptionsBtn");
    QCOMPARE(history->geometry(), QRect(200, 0, 50, 50));
    QCOMPARE(options->geometry(), QRect(250, 0, 50, 50));
    QCOMPARE(history->toolTip(), QStringLiteral("Search history (Ctrl+H)"));
    QCOMPARE(options->toolTip(), QStringLiteral("Options (Ctrl+,)"));
    QVERIFY(!history->icon().isNull() && !options->icon().isNull());

    QSignalSpy historyAsked(m_form, &TMainForm::historyRequested);
    QSignalSpy optionsAsked(m_form, &TMainForm::optionsRequested);
    QTest::mouseClick(history, Qt::LeftButton);
    QCOMPARE(historyAsked.size(), 1);
    // From the keyboard too, while typing a phrase.
    auto* phrase = child<QLineEdit>(m_form, "Search1Edit");
    phrase->setFocus();
    // The two letters show whether the edit acts on Ctrl+H itself: the text must still be "ab"
    // afterwards, while the history count rises from 1 to 2.
    QTest::keyClicks(phrase, QStringLiteral("ab"));
    QTest::keyClick(phrase, Qt::Key_H, Qt::ControlModifier);
    QCOMPARE(historyAsked.size(), 2);
    QCOMPARE(phrase->text(), QStringLiteral("ab"));
    QTest::mouseClick(options, Qt::LeftButton);
    QCOMPARE(optionsAsked.size(), 1);
}

void TestMainForm::copyAddressesOpensNothing_data()
{
    QTest::addColumn<bool>("fromMenu");
    QTest::newRow("Ctrl+Shift+C") << false;
    QTest::newRow("the Search button's menu") << true;
}

// Copies twice by the way the row names: first with no phrase, which must warn and write nothing,
// then with a phrase and two ticked types, which must fill the clipboard without opening anything.
void TestMainForm::copyAddressesOpensNothing()
{
    QFETCH(bool, fromMenu);
    // A failed QCOMPARE inside the lambda returns from the lambda only. Qt Test records the
    // failure, but the rest of the test function still runs.
    const auto copy = [this, fromMenu] {
        if (fromMenu) {
            auto* menu = child<QMenu>(m_form, "SearchBtnPopup");
            QCOMPARE(menu->actions()[0]->text(), QStringLiteral("Search"));
            QCOMPARE(menu->actions()[1]->text(), QStringLiteral("Copy addresses"));
            menu->actions()[1]->trigger();
        } else {
            QTest::keyClick(child<QLineEdit>(m_form, "Search1Edit"), Qt::Key_C,
                            Qt::ControlModifier | Qt::ShiftModifier);
        }
    };
    child<QLineEdit>(m_form, "Search1Edit")->setFocus();
    copy();
    QCOMPARE(m_env->messages.texts(), QStringList{"Enter a search phrase"});
    // Counts writes instead of comparing text, so that overwriting the clipboard with an empty
    // string would be caught as well.
    QCOMPARE(m_env->clipboard.writes, 0);
    QVERIFY(QToolTip::text().isEmpty());

    child<QLineEdit>(m_form, "Search1Edit")->setText(QStringLiteral("red shoes"));
    click(child<TCheckGroup>(m_form, "SearchTypeGP")->box(1));
    copy();
    // One address per line, joined by CR LF with no line break after the last. Top comes along
    // because it is ticked from the start.
    QCOMPARE(m_env->clipboard.text,
             kTop + "red+shoes\r\nhttps://www.facebook.com/search/posts/?q=red+shoes");
    QVERIFY(m_env->opener.opened.isEmpty());
    // The window has no status bar: the note stands at the Search button.
    QCOMPARE(QToolTip::text(), QStringLiteral("2 addresses copied"));
    QTRY_VERIFY(QToolTip::isVisible());
    // A click anywhere takes it away at once, as any tool-tip.
    QTest::mouseClick(child<QLineEdit>(m_form, "Search1Edit"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!QToolTip::isVisible(), 2000);
}

// The dates are those expected in the window, not those put into the request. Invalid dates in the
// Anytime row mean that no dates are compared.
void TestMainForm::fillFromARecord_data()
{
    QTest::addColumn<int>("period");
    QTest::addColumn<QString>("checked");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::newRow("anytime") << int(PeriodChoice::Anytime) << "AnytimeRB" << QDate() << QDate();
    QTest::newRow("this month, as its dates")
        << int(PeriodChoice::ThisMonth) << "CustomRB" << QDate(2024, 3, 1) << QDate(2024, 3, 31);
    QTest::newRow("custom") << int(PeriodChoice::Custom) << "CustomRB" << QDate(2023, 2, 3)
                            << QDate(2023, 4, 5);
}

// Takes a request through recordOf and fillFrom, then reads it back with searchRequest. The last
// check composes addresses as of 1 January 2025, long after the recorded day, so a period still
// tied to the current date would give other addresses than the record.
void TestMainForm::fillFromARecord()
{
    QFETCH(int, period);
    QFETCH(QString, checked);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    SearchRequest request;
    // The outer spaces must survive the trip: the field shows the phrase as typed, although a
    // search trims it.
    request.firstPhrase = QStringLiteral("  as typed ");
    request.secondPhrase = QStringLiteral("site.com");
    request.ticked[2] = request.ticked[7] = true;
    request.period = PeriodChoice(period);
    request.dtStart = QDate(2023, 2, 3);
    request.dtEnd = QDate(2023, 4, 5);
    // Recorded on 15 March 2024, so This month becomes 1 to 31 March 2024. The window then shows
    // it as Custom with those days, and the request's own February and April dates play no part.
    const SearchRecord record = recordOf(request, QDateTime(QDate(2024, 3, 15), QTime(9, 0)));
    m_form->fillFrom(record);
    const SearchRequest shown = m_form->searchRequest();
    QCOMPARE(shown.firstPhrase, request.firstPhrase);
    QCOMPARE(shown.secondPhrase, request.secondPhrase);
    QCOMPARE(shown.ticked, request.ticked);
    QVERIFY(child<QRadioButton>(m_form, qPrintable(checked))->isChecked());
    if (from.isValid()) {
        QCOMPARE(shown.dtStart, from);
        QCOMPARE(shown.dtEnd, to);
    }
    // The filled window searches for exactly the recorded addresses.
    QCOMPARE(ComposeSearchAddresses(shown, QDate(2025, 1, 1)).addresses, addressesOf(record));
}

void TestMainForm::spellCheckedFields_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("marked");
    QTest::newRow("search phrase") << "Search1Edit" << QStringList{"wrold"};
    // The second field mostly holds web sites: no spell checking there.
    QTest::newRow("website or second phrase") << "Search2Edit" << QStringList{};
}

// The same text is typed into either field. The first marks "wrold" and passes over example.com;
// the second marks nothing. The dictionary has to be written before the checker is made and handed
// to the window.
void TestMainForm::spellCheckedFields()
{
    QFETCH(QString, name);
    QFETCH(QStringList, marked);

    const QString folder = m_env->path(QStringLiteral("hunspell"));
    writeTestDictionary(folder);
    m_form->setSpellChecker(
        SpellChecker::forLocale({folder}, QStringLiteral("en_US"), UserWordsFile));
    QCOMPARE(markedAfterTyping(child<QLineEdit>(m_form, qPrintable(name)),
                               QStringLiteral("hello wrold example.com")),
             marked);
}

// Goes through the filters window from opening to clearing: a refused author, an accepted one, the
// effect on searches, and the reset. The steps build on each other, so their order matters.
void TestMainForm::filtersWindowAndBadge()
{
    auto* phrase = child<QLineEdit>(m_form, "Search1Edit");
    phrase->setText(QStringLiteral("bake sale"));
    phrase->setFocus();
    QTest::keyClick(phrase, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    auto* filters = child<QDialog>(m_form, "FiltersForm");
    QVERIFY(filters->isVisible());
    QCOMPARE(filters->windowTitle(), QStringLiteral("Filters"));
    // Anytime cannot be split.
    QVERIFY(!child<QComboBox>(filters, "SplitCombo")->isEnabled());

    auto* author = child<QLineEdit>(filters, "AuthorEdit");
    QTest::keyClicks(author, QStringLiteral("zuck"));
    // OK with an author that is no numeric ID keeps the window open, shows one message and leaves
    // the focus in the author field for correction.
    QTest::mouseClick(child<QPushButton>(filters, "OkBtn"), Qt::LeftButton);
    QVERIFY(filters->isVisible());
    QCOMPARE(m_env->messages.texts().size(), 1);
    QVERIFY2(m_env->messages.texts()[0].contains(QStringLiteral("numeric ID")),
             qPrintable(m_env->messages.texts()[0]));
    QCOMPARE(filters->focusWidget(), author);
    // A profile address is accepted too, as the ID can be taken from it. The main window then
    // shows the badge, and the Search button's tool-tip names the ID.
    author->setText(QStringLiteral("https://www.facebook.com/profile.php?id=100012345678"));
    QTest::mouseClick(child<QPushButton>(filters, "OkBtn"), Qt::LeftButton);
    QVERIFY(!filters->isVisible());
    QVERIFY(child<QLabel>(m_form, "FilterBadge")->isVisible());
    QVERIFY(child<QPushButton>(m_form, "SearchBtn")->toolTip().contains(u"100012345678"));

    // Only People ticked: the filter narrows nothing, so nothing opens.
    m_env->messages.shown.clear();
    // The first click unticks Top, which is on by default; the second ticks People.
    click(child<TCheckGroup>(m_form, "SearchTypeGP")->box(0));
    click(child<TCheckGroup>(m_form, "SearchTypeGP")->box(2));
    click(child<QPushButton>(m_form, "SearchBtn"));
    QCOMPARE(m_env->messages.shown.size(), 1);
    QVERIFY(m_env->messages.texts()[0].startsWith(
        QStringLiteral("The filters apply to none of the ticked post types")));
    QVERIFY(m_env->opener.opened.isEmpty());
    // With Posts ticked as well the search goes ahead and opens both types: one type that takes
    // the filter is enough to lift the warning.
    click(child<TCheckGroup>(m_form, "SearchTypeGP")->box(1));
    click(child<QPushButton>(m_form, "SearchBtn"));
    QCOMPARE(m_env->opener.opened.size(), 2);
    // Posts takes the filter, People does not.
    QVERIFY(m_env->opener.opened[0].contains(u"/posts/?q=bake+sale&epa=FILTERS&filters="));
    QVERIFY(!m_env->opener.opened[1].contains(u"filters="));

    // Reopened through the menu action this time. The pointer found earlier is used again, so the
    // dialog has to survive being closed with OK.
    child<QAction>(m_form, "FiltersMI")->trigger();
    QTest::mouseClick(child<QPushButton>(filters, "ClearFiltersBtn"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(filters, "OkBtn"), Qt::LeftButton);
    QVERIFY(!child<QLabel>(m_form, "FilterBadge")->isVisible());
    QVERIFY(m_form->searchRequest().filters.isEmpty());
}

// Triggers a paste in one of three ways; any text other than the two key names takes the menu. The
// caller sets the environment's clipboard first. A failed check in here returns to the caller,
// which carries on.
void TestMainForm::paste(const QString& how)
{
    auto* phrase = child<QLineEdit>(m_form, "Search1Edit");
    phrase->setFocus();
    if (how == u"Ctrl+V") {
        QTest::keyClick(phrase, Qt::Key_V, Qt::ControlModifier);
    } else if (how == u"Ctrl+Shift+V") {
        QTest::keyClick(phrase, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    } else {
        auto* menu = child<QMenu>(m_form, "SearchBtnPopup");
        QAction* action = child<QAction>(m_form, "PasteAddressMI");
        QVERIFY(menu->actions().contains(action));
        QCOMPARE(action->text(), QStringLiteral("Paste a Facebook search address"));
        action->trigger();
    }
}

void TestMainForm::pasteSearchAddress_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("period");
    QTest::newRow("Ctrl+V in the phrase field, custom days")
        << "Ctrl+V" << int(PeriodChoice::Custom);
    QTest::newRow("Ctrl+V in the phrase field, anytime") << "Ctrl+V" << int(PeriodChoice::Anytime);
    QTest::newRow("Ctrl+Shift+V") << "Ctrl+Shift+V" << int(PeriodChoice::Custom);
    QTest::newRow("menu of the Search button") << "menu" << int(PeriodChoice::Custom);
}

// Makes a full circle: a request is composed into an address, pasted, read back from the window
// and searched again, which must open the very same address.
void TestMainForm::pasteSearchAddress()
{
    QFETCH(QString, how);
    QFETCH(int, period);
    SearchRequest request;
    // The double space and the ampersand have to be encoded in the address and come back
    // unchanged, or the phrase comparison below fails.
    request.firstPhrase = QStringLiteral("free  shipping & co");
    request.ticked[1] = true;
    request.period = PeriodChoice(period);
    request.dtStart = QDate(2023, 2, 3);
    request.dtEnd = QDate(2023, 4, 5);
    request.filters.authorId = QStringLiteral("100012345678");
    request.filters.newestFirst = true;
    const QStringList address = composeSearch(request, QDate(2024, 3, 15)).texts();
    QCOMPARE(address.size(), 1);

    // Puts a second phrase and another period into the window, so the paste has to replace them
    // and not just fill empty fields.
    child<QLineEdit>(m_form, "Search2Edit")->setText(QStringLiteral("example.com"));
    click(child<QRadioButton>(m_form, "ThisYearRB"));
    // Spaces in front and a line break at the end imitate an address copied with its surroundings;
    // the paste must ignore them.
    m_env->clipboard.text = u"  " + address[0] + u'\n';
    paste(how);

    QVERIFY2(m_env->messages.shown.isEmpty(), qPrintable(m_env->messages.texts().join(u'\n')));
    const SearchRequest shown = m_form->searchRequest();
    QCOMPARE(shown.firstPhrase, request.firstPhrase);
    // An address carries a single phrase. It goes into the first field as a whole, and the second
    // is emptied.
    QCOMPARE(shown.secondPhrase, QString());
    QCOMPARE(shown.ticked, request.ticked);
    QCOMPARE(shown.filters, request.filters);
    QVERIFY(child<QLabel>(m_form, "FilterBadge")->isVisible());
    if (period == int(PeriodChoice::Anytime)) {
        QVERIFY(child<QRadioButton>(m_form, "AnytimeRB")->isChecked());
    } else {
        QVERIFY(child<QRadioButton>(m_form, "CustomRB")->isChecked());
        QCOMPARE(shown.dtStart, request.dtStart);
        QCOMPARE(shown.dtEnd, request.dtEnd);
    }
    // The window now searches for the very address that was pasted.
    click(child<QPushButton>(m_form, "SearchBtn"));
    QCOMPARE(m_env->opener.opened, address);
}

void TestMainForm::pasteWithUnknownPiecesChangesNothing_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Ctrl+V") << "Ctrl+V";
    QTest::newRow("menu") << "menu";
}

// The address has a usable phrase and type, but also three pieces that are not known. The paste
// must be all or nothing: one warning naming the three, with the request and the badge left as
// they were.
void TestMainForm::pasteWithUnknownPiecesChangesNothing()
{
    QFETCH(QString, how);
    child<QLineEdit>(m_form, "Search1Edit")->setText(QStringLiteral("as it was"));
    const SearchRequest before = m_form->searchRequest();
    // Two unknown names stand in the query itself and the third inside the Base64 JSON of the
    // filters, so the decoded filters have to be searched for unknown keys too.
    m_env->clipboard.text =
        QStringLiteral("https://www.facebook.com/search/posts/?q=shoes&sde=1&ref=2&filters=") +
        QString::fromLatin1(
            QByteArray(R"({"rp_nothing":"{\"name\":\"x\",\"args\":\"\"}"})").toBase64());
    paste(how);
    QCOMPARE(m_env->messages.shown.size(), 1);
    QCOMPARE(m_env->messages.shown[0].kind, MessageKind::Warning);
    const QString text = m_env->messages.shown[0].text;
    for (const char* key : {"\"sde\"", "\"ref\"", "\"rp_nothing\""})
        QVERIFY2(text.contains(QLatin1String(key)), qPrintable(text));
    QCOMPARE(m_form->searchRequest(), before);
    QVERIFY(!child<QLabel>(m_form, "FilterBadge")->isVisible());
}

// Tries three clipboard contents in turn. The message count runs 1, 2, 2: another site's address
// and an empty clipboard each get an explanation from the menu, while ordinary text pasted with
// Ctrl+V gets none.
void TestMainForm::pasteOfOtherText()
{
    auto* phrase = child<QLineEdit>(m_form, "Search1Edit");
    const SearchRequest before = m_form->searchRequest();
    // Not an address: the menu says why; Ctrl+V leaves the edit to paste it.
    m_env->clipboard.text = QStringLiteral("https://example.com/search/top/?q=shoes");
    paste(QStringLiteral("menu"));
    QCOMPARE(m_env->messages.texts().size(), 1);
    QVERIFY2(m_env->messages.texts()[0].contains(QStringLiteral("example.com")),
             qPrintable(m_env->messages.texts()[0]));
    m_env->clipboard.text = QString();
    paste(QStringLiteral("menu"));
    QCOMPARE(m_env->messages.texts().size(), 2);
    QCOMPARE(m_env->messages.texts()[1],
             QStringLiteral("The clipboard holds no Facebook search address"));

    // The text is set in the environment's clipboard, which the window looks at. The edit's own
    // paste takes the desktop's clipboard, so the resulting phrase is unpredictable and is left
    // out of the comparison.
    m_env->clipboard.text = QStringLiteral("red shoes");
    phrase->setFocus();
    QTest::keyClick(phrase, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(m_env->messages.texts().size(), 2);
    SearchRequest after = m_form->searchRequest();
    after.firstPhrase = before.firstPhrase; // whatever the desktop's clipboard held
    QCOMPARE(after, before);
}

void TestMainForm::shortcutsOfTheToolbar_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("asked");
    QTest::newRow("F1 opens help") << QKeySequence(Qt::Key_F1) << "help";
    QTest::newRow("Ctrl+I shows About") << QKeySequence(Qt::CTRL | Qt::Key_I) << "about";
    QTest::newRow("Ctrl+, shows Options") << QKeySequence(Qt::CTRL | Qt::Key_Comma) << "options";
    QTest::newRow("Ctrl+H shows the history") << QKeySequence(Qt::CTRL | Qt::Key_H) << "history";
}

// Sends the keys to the phrase field and checks that exactly one thing was asked for, once, and
// that one tool-tip names the keys.
void TestMainForm::shortcutsOfTheToolbar()
{
    QFETCH(QKeySequence, keys);
    QFETCH(QString, asked);
    QSignalSpy about(m_form, &TMainForm::aboutRequested);
    QSignalSpy options(m_form, &TMainForm::optionsRequested);
    QSignalSpy history(m_form, &TMainForm::historyRequested);
    // Window shortcuts fire only in the active window, so the test waits for activation before
    // sending keys.
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form));
    // While a phrase is being typed.
    auto* phrase = child<QLineEdit>(m_form, "Search1Edit");
    phrase->setFocus();
    QTest::keySequence(phrase, keys);
    const QStringList got = QStringList()
                            << QStringList(m_env->opener.opened.contains(HelpURL), "help")
                            << QStringList(int(about.size()), "about")
                            << QStringList(int(options.size()), "options")
                            << QStringList(int(history.size()), "history");
    QCOMPARE(got, QStringList{asked});
    // The tool-tip tells the keys.
    const QString shown = keys.toString(QKeySequence::NativeText);
    const QStringList tips{child<QToolButton>(m_form, "HelpBtn")->toolTip(),
                           child<QToolButton>(m_form, "AboutBtn")->toolTip(),
                           child<QToolButton>(m_form, "OptionsBtn")->toolTip(),
                           child<QToolButton>(m_form, "HistoryBtn")->toolTip()};
    // Exactly one match is required, so no two tool-tips may claim the same keys.
    QCOMPARE(tips.filter(QStringLiteral("(") + shown + u')').size(), 1);
}

// Starts from the Search button, the last stop of the form, and expects six Tabs to walk through
// the toolbar from left to right. keyboardAloneRunsASearch covers the rest of the circle.
void TestMainForm::toolbarReachedByTab()
{
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form));
    auto* button = child<QPushButton>(m_form, "SearchBtn");
    button->setFocus();
    QStringList visited;
    for (int i = 0; i < 6; ++i) {
        // The focus widget is asked for anew on each turn, because the Tab just sent has moved it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(visited, (QStringList{"CloseBtn", "AboutBtn", "HelpBtn", "FacebookAuthBtn",
                                   "HistoryBtn", "OptionsBtn"}));
    // Space presses the focused tool button, as a click does.
    QSignalSpy about(m_form, &TMainForm::aboutRequested);
    child<QToolButton>(m_form, "AboutBtn")->setFocus();
    QTest::keyClick(child<QToolButton>(m_form, "AboutBtn"), Qt::Key_Space);
    QCOMPARE(about.size(), 1);
}

// Types a phrase and starts the search without the mouse, recording each stop of the Tab key
// between the first field and the Search button.
void TestMainForm::keyboardAloneRunsASearch()
{
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form));
    child<QToolButton>(m_form, "OptionsBtn")->setFocus();
    // From the toolbar's last button Tab goes on to the first phrase field.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("Search1Edit"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("red shoes"));
    QStringList visited;
    QWidget* focus = nullptr;
    // The null check lets the first Tab through, and the limit of 40 ends the loop if the focus
    // circles without ever reaching the Search button.
    for (int i = 0; i < 40 && (!focus || focus->objectName() != QLatin1String("SearchBtn")); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        focus = QApplication::focusWidget();
        // The check boxes of the post types have no object name, so their class name is recorded:
        // eight times QCheckBox for the eight types.
        visited << (focus->objectName().isEmpty() ? focus->metaObject()->className()
                                                  : focus->objectName());
    }
    // The order of the layout, top to bottom: the period group is one stop,
    // its checked button, and the disabled dates are passed over.
    QCOMPARE(visited,
             (QStringList{"WordsBtn1", "Search2Edit", "TMSFMXButton1", "SelectAllCB", "QCheckBox",
                          "QCheckBox", "QCheckBox", "QCheckBox", "QCheckBox", "QCheckBox",
                          "QCheckBox", "QCheckBox", "AnytimeRB", "SearchBtn"}));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(m_env->opener.opened.size(), 1);
    QVERIFY(m_env->opener.opened[0].contains(u"red+shoes"));
}

// Creates the QApplication that widgets need. The moc output is included below because the class
// with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
