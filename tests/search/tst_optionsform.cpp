/*
 * Checks how the Options window lists the address forms and stores the chosen one, using simulated
 * mouse clicks and key presses. init() puts a usable set and one with a refused host into the
 * user's folder; open() writes the stored choice to the settings, loads the folder and shows the
 * window on both. The tests then read the list, its problem label and the settings file, which
 * links the window to what was stored. cleanup() also demands that no message box came up.
 */
#include "common/inifile.h"
#include "search/addressrulebook.h"
#include "search/addressrules.h"
#include "search/openoptions.h"
#include "search/ui/optionsform.h"
#include "settings/appglobals.h"
#include "windowtest.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

#include <memory>

namespace {

// A copy of a built-in set under a name of the user's.
QByteArray renamedSet(const QString& builtIn, const QString& name)
{
    // Works on the text, so it depends on the built-in file spelling the field with exactly one
    // space after the colon; "name": "current" becomes "name": "mine". Another spelling would
    // leave the name as it was, since replace() reports nothing.
    const QByteArray from = "\"name\": \"" + builtIn.toUtf8() + '"';
    const QByteArray to = "\"name\": \"" + name.toUtf8() + '"';
    return builtInRuleFile(builtIn).replace(from, to);
}

} // namespace

// The address form of the Options window, chosen with the mouse and the keys
// from the sets of the user's folder as the window is given them.
class TestOptionsForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void badSetCannotBeChosen_data();
    void badSetCannotBeChosen();
    void choiceSavedToSettings();
    void storedSetThatCannotBeUsedStaysShown_data();
    void storedSetThatCannotBeUsedStaysShown();

private:
    // The window on the stored options, with the sets of the user's folder.
    void open(const QString& storedRules);
    QComboBox* combo() const { return child<QComboBox>(m_form, "RulesCombo"); }
    QLabel* problemLabel() const { return child<QLabel>(m_form, "RulesProblemLabel"); }
    // Matches the plain name, or the name followed by a space and more text, as a bad set is
    // listed with its reason; the space keeps "mine" from matching a longer name. Aborts when
    // nothing matches, so callers can use the index unchecked.
    int itemOf(const QString& name) const;
    // Opens the list and clicks the item, as a user does.
    void clickItem(int index);

    std::unique_ptr<WindowTest> m_env;
    TOptionsForm* m_form = nullptr;
};

void TestOptionsForm::init()
{
    m_env = std::make_unique<WindowTest>();
    const QString folder = addressRulesFolder(SoftIniFile);
    QVERIFY(QDir().mkpath(folder));
    QFile mine(folder + QStringLiteral("/mine.json"));
    QVERIFY(mine.open(QIODevice::WriteOnly));
    mine.write(renamedSet(QStringLiteral("current"), QStringLiteral("mine")));
    mine.close();
    QFile broken(folder + QStringLiteral("/broken.json"));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    // Apart from its name only the host differs from a working set, so the failure tested for
    // comes from that field. The local QFile closes on return, which puts the text on disk before
    // open() loads the folder.
    broken.write(renamedSet(QStringLiteral("classic"), QStringLiteral("broken"))
                     .replace("\"www.facebook.com\"", "\"example.com\""));
}

void TestOptionsForm::cleanup()
{
    QVERIFY(m_env->messages.shown.isEmpty());
    delete m_form;
    m_form = nullptr;
    m_env.reset();
}

void TestOptionsForm::open(const QString& storedRules)
{
    OpenOptions stored;
    stored.addressRules = storedRules;
    // Differs from the default of 20, so that a save which dropped the other options would show.
    stored.askAbove = 7;
    writeOpenOptions(IniFile(SoftIniFile), stored);
    m_form = new TOptionsForm(&m_env->host);
    // Given before the options, so that the stored name can be looked up among the loaded sets.
    m_form->setRuleBook(AddressRuleBook::load(addressRulesFolder(SoftIniFile)));
    m_form->openWith(readOpenOptions(IniFile(SoftIniFile)));
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
}

int TestOptionsForm::itemOf(const QString& name) const
{
    for (int i = 0; i < combo()->count(); ++i) {
        if (combo()->itemText(i) == name || combo()->itemText(i).startsWith(name + u' '))
            return i;
    }
    qCritical("no address form %s listed", qPrintable(name));
    std::abort();
}

void TestOptionsForm::clickItem(int index)
{
    QTest::mouseClick(combo(), Qt::LeftButton);
    QAbstractItemView* list = combo()->view();
    QTRY_VERIFY2(list->isVisible(), "the list of address forms to open");
    // visualRect() answers in the viewport's coordinates, which is why the mouse events below go
    // to the viewport and not to the list itself.
    const QRect rect = list->visualRect(list->model()->index(index, 0));
    // Moving there first, as a hand does, ends the popup's guard against the
    // opening click's release choosing an item.
    QTest::mouseMove(list->viewport(), rect.center());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

void TestOptionsForm::badSetCannotBeChosen_data()
{
    QTest::addColumn<bool>("mouse");
    QTest::newRow("clicked in the list") << true;
    QTest::newRow("passed over with the arrow key") << false;
}

void TestOptionsForm::badSetCannotBeChosen()
{
    QFETCH(bool, mouse);
    open(QStringLiteral("current"));
    // Built-in sets first, then the user's in the order of their names.
    QStringList names;
    for (int i = 0; i < combo()->count(); ++i)
        names << combo()->itemText(i).section(u' ', 0, 0);
    QCOMPARE(names, QStringList({"classic", "current", "broken", "mine"}));
    const int broken = itemOf(QStringLiteral("broken"));
    QCOMPARE(combo()->itemText(broken),
             QStringLiteral(
                 "broken \u2014 host: \"example.com\" is not facebook.com or a host under it"));
    QCOMPARE(combo()->itemData(broken, Qt::ToolTipRole).toString(),
             QStringLiteral(
                 "broken.json: host: \"example.com\" is not facebook.com or a host under it"));
    QVERIFY(!combo()->itemIcon(broken).isNull());
    QVERIFY(problemLabel()->isHidden());

    if (mouse) {
        clickItem(broken);
        // A click on a disabled item neither chooses it nor closes the list, hence the Escape that
        // follows.
        QCOMPARE(combo()->currentText(), QStringLiteral("current"));
        QTest::keyClick(combo()->view(), Qt::Key_Escape);
        QTRY_VERIFY2(!combo()->view()->isVisible(), "the list to close");
    } else {
        combo()->setFocus();
        // From index 1 the key has to pass over the disabled entry at 2 and land on 3; the way
        // back up skips it again.
        QTest::keyClick(combo(), Qt::Key_Down);
        QCOMPARE(combo()->currentText(), QStringLiteral("mine"));
        QTest::keyClick(combo(), Qt::Key_Up);
        QCOMPARE(combo()->currentText(), QStringLiteral("current"));
    }
    QVERIFY(problemLabel()->isHidden());
    QCOMPARE(m_form->options().addressRules, QStringLiteral("current"));
}

void TestOptionsForm::choiceSavedToSettings()
{
    open(QStringLiteral("classic"));
    // Connected before the click on Ok, or the signal would be missed.
    QSignalSpy changed(m_form, &TOptionsForm::optionsChanged);
    clickItem(itemOf(QStringLiteral("mine")));
    QTRY_VERIFY2(!combo()->view()->isVisible(), "the list to close on a choice");
    QCOMPARE(combo()->currentText(), QStringLiteral("mine"));
    QTest::mouseClick(child<QPushButton>(m_form, "OkBtn"), Qt::LeftButton);

    QVERIFY(!m_form->isVisible());
    const OpenOptions saved = readOpenOptions(IniFile(SoftIniFile));
    QCOMPARE(saved.addressRules, QStringLiteral("mine"));
    QCOMPARE(saved.askAbove, 7);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed[0][0].value<OpenOptions>(), saved);
}

void TestOptionsForm::storedSetThatCannotBeUsedStaysShown_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("problem");
    // Has no file in the folder at all, while the next row's file exists and fails its check.
    QTest::newRow("no such set any more") << "gone"
                                          << "gone (missing)"
                                          << "No address form named \"gone\" exists any more";
    QTest::newRow("its file is bad")
        << "broken"
        << "broken \u2014 host: \"example.com\" is not facebook.com or a host under it"
        << "broken.json: host: \"example.com\" is not facebook.com or a host under it";
}

void TestOptionsForm::storedSetThatCannotBeUsedStaysShown()
{
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QFETCH(QString, problem);
    open(stored);
    QCOMPARE(combo()->currentText(), shown);
    QVERIFY(problemLabel()->isVisible());
    QCOMPARE(problemLabel()->text(), problem);
    const auto* model = qobject_cast<QStandardItemModel*>(combo()->model());
    QVERIFY(!model->item(combo()->currentIndex())->isEnabled());

    // A fresh look at the folder keeps the name too.
    m_form->setRuleBook(AddressRuleBook::load(addressRulesFolder(SoftIniFile)));
    QCOMPARE(combo()->currentText(), shown);

    // Once left, the name cannot be chosen again: only the sets that work can.
    combo()->setFocus();
    QTest::keyClick(combo(), Qt::Key_Home);
    QCOMPARE(combo()->currentText(), QStringLiteral("classic"));
    QVERIFY(problemLabel()->isHidden());
    QTest::keyClick(combo(), Qt::Key_End);
    QCOMPARE(combo()->currentText(), QStringLiteral("mine"));
    // The list stands on "mine" at this point; Cancel must leave the stored name as it was.
    QTest::mouseClick(child<QPushButton>(m_form, "CancelBtn"), Qt::LeftButton);
    QCOMPARE(readOpenOptions(IniFile(SoftIniFile)).addressRules, stored);

    // Ok without touching the choice keeps the stored name, not a stand-in.
    m_form->openWith(readOpenOptions(IniFile(SoftIniFile)));
    // The same window is filled anew from the settings, so the abandoned choice of "mine" must be
    // gone.
    QCOMPARE(combo()->currentText(), shown);
    QTest::mouseClick(child<QPushButton>(m_form, "OkBtn"), Qt::LeftButton);
    QCOMPARE(readOpenOptions(IniFile(SoftIniFile)).addressRules, stored);
}

// Needs a full application object for the widgets; the .moc file is included here because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestOptionsForm)
#include "tst_optionsform.moc"
