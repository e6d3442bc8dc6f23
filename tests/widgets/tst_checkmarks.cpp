/*
 * Checks how the ticks of a TCheckGroup or TCheckGroupPicker travel to an INI file and back.
 * SaveCheckmarksToINI writes them under the control's object name as a row of 0 and 1, and
 * SetCheckmarksFromString puts such a text back onto a control. The tests build controls with
 * makeControl and read them with ticksOf, so both kinds go through the same data rows. Files live
 * in a temporary folder made for the test function, and some tests compare their raw bytes as well
 * as the values read back.
 */
#include "common/fileerror.h"
#include "common/inifile.h"
#include "widgets/checkgroup.h"
#include "widgets/checkgrouppicker.h"
#include "widgets/checkmarks.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

using Ticks = QList<bool>;

// The INI section that holds the ticks; the byte comparisons below spell it out again.
const QString settings = QStringLiteral("SETTINGS");

// One control of either kind, with items "i0", "i1", ... ticked as given.
std::unique_ptr<QWidget> makeControl(bool picker, const Ticks& ticks, const QString& name)
{
    QStringList captions;
    for (int i = 0; i < ticks.size(); ++i)
        captions << QStringLiteral("i%1").arg(i);
    std::unique_ptr<QWidget> control;
    if (picker) {
        auto* p = new TCheckGroupPicker;
        p->setItems(captions);
        for (int i = 0; i < ticks.size(); ++i)
            p->setChecked(i, ticks[i]);
        control.reset(p);
    } else {
        auto* g = new TCheckGroup;
        QList<TCheckGroup::Item> items;
        // Both fields of an item get the same text, as these tests look only at the ticks.
        for (const QString& c : captions)
            items.append({c, c});
        g->setItems(items);
        for (int i = 0; i < ticks.size(); ++i)
            g->setChecked(i, ticks[i]);
        control.reset(g);
    }
    // The object name becomes the key in the INI file; an empty one makes saving write nothing.
    control->setObjectName(name);
    return control;
}

// Reads the ticks in item order. A null pointer or another kind of widget gives an empty list,
// because both casts then yield null.
Ticks ticksOf(QWidget* control)
{
    Ticks out;
    if (auto* p = qobject_cast<TCheckGroupPicker*>(control)) {
        for (int i = 0; i < p->count(); ++i)
            out << p->isChecked(i);
    } else if (auto* g = qobject_cast<TCheckGroup*>(control)) {
        for (int i = 0; i < g->count(); ++i)
            out << g->isChecked(i);
    }
    return out;
}

} // namespace

class TestCheckmarks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void save_data();
    void save();
    void saveKeepsOtherKeys();
    void saveWritesNothingWithoutControlOrName_data();
    void saveWritesNothingWithoutControlOrName();
    void failedWriteThrows();
    void setFromString_data();
    void setFromString();
    void setLeavesOtherObjectsAlone();
    void roundTrip();
};

void TestCheckmarks::save_data()
{
    QTest::addColumn<bool>("picker");
    QTest::addColumn<Ticks>("ticks");
    QTest::addColumn<QString>("expected");
    // A comma follows each digit, the last one too: three items with the second ticked give
    // "0,1,0,", and no items give an empty text.
    QTest::newRow("picker, second of three") << true << Ticks{false, true, false} << "0,1,0,";
    QTest::newRow("picker, first of two") << true << Ticks{true, false} << "1,0,";
    QTest::newRow("picker, no items") << true << Ticks{} << "";
    QTest::newRow("group, all") << false << Ticks{true, true, true} << "1,1,1,";
    QTest::newRow("group, no items") << false << Ticks{} << "";
}

void TestCheckmarks::save()
{
    QFETCH(bool, picker);
    QFETCH(Ticks, ticks);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("torvane.ini"));
    auto control = makeControl(picker, ticks, QStringLiteral("DataColsCCBX"));
    SaveCheckmarksToINI(control.get(), IniFile(ini));
    // The default "missing" tells an absent key from an empty value, which is what a control
    // without items must store.
    QCOMPARE(IniFile(ini).ReadString(settings, QStringLiteral("DataColsCCBX"), "missing"),
             expected);
    QFile file(ini);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The exact bytes pin the CRLF line ends and show that nothing else is written. Without items
    // the line is still there, as "DataColsCCBX=".
    QCOMPARE(file.readAll(), "[SETTINGS]\r\nDataColsCCBX=" + expected.toUtf8() + "\r\n");
}

void TestCheckmarks::saveKeepsOtherKeys()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("torvane.ini"));
    {
        // The inner block closes the file, and so flushes it, before the save reads it.
        QFile file(ini);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[SETTINGS]\r\nWorkingDir=/home/u\r\nDataColsCCBX=1,1,\r\n");
    }
    auto control = makeControl(true, {true, false}, QStringLiteral("DataColsCCBX"));
    SaveCheckmarksToINI(control.get(), IniFile(ini));
    QFile file(ini);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The old value "1,1," is replaced where it stood, and WorkingDir keeps its place and its
    // text.
    QCOMPARE(file.readAll(), "[SETTINGS]\r\nWorkingDir=/home/u\r\nDataColsCCBX=1,0,\r\n");
}

void TestCheckmarks::saveWritesNothingWithoutControlOrName_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("plain widget") << "widget";
    QTest::newRow("no object") << "null";
    QTest::newRow("picker without name") << "picker";
    QTest::newRow("group without name") << "group";
}

void TestCheckmarks::saveWritesNothingWithoutControlOrName()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("torvane.ini"));
    std::unique_ptr<QWidget> control;
    if (kind == u"widget") {
        control = std::make_unique<QWidget>();
        // This widget has a name, so only its type can keep it from being saved.
        control->setObjectName(QStringLiteral("Other"));
    } else if (kind != u"null") {
        // Here the type is right and the name is empty. For "null" neither branch runs and control
        // stays null.
        control = makeControl(kind == u"picker", {true}, QString());
    }
    SaveCheckmarksToINI(control.get(), IniFile(ini));
    // Not even an empty file may appear.
    QVERIFY(!QFile::exists(ini));
}

void TestCheckmarks::failedWriteThrows()
{
    QTemporaryDir dir;
    // A folder standing where the settings file should be.
    const QString ini = dir.filePath(QStringLiteral("torvane.ini"));
    QVERIFY(QDir().mkpath(ini));
    auto control = makeControl(true, {true}, QStringLiteral("DataColsCCBX"));
    // The IniFile is built inside the checked expression, so an error counts whether it comes from
    // opening or from writing.
    QVERIFY_THROWS_EXCEPTION(FileError, SaveCheckmarksToINI(control.get(), IniFile(ini)));
}

// Tokens match items by position, and a token counts only once a comma ends it. "1" ticks, "0"
// unticks, and anything else leaves its item as it was but still uses up a position. In "0,,1,"
// the first item is unticked, the empty token skips the second and the third is ticked, so {true,
// true, false} becomes {false, true, true}.
void TestCheckmarks::setFromString_data()
{
    QTest::addColumn<Ticks>("before");
    QTest::addColumn<QString>("checks");
    QTest::addColumn<Ticks>("after");
    QTest::newRow("after the last comma ignored")
        << Ticks{true, true, true} << "0,1" << Ticks{false, true, true};
    QTest::newRow("unknown token keeps its item")
        << Ticks{false, true, true} << "1,x,0," << Ticks{true, true, false};
    QTest::newRow("token with a blank is neither")
        << Ticks{false, false, true} << "1, 0," << Ticks{true, false, true};
    QTest::newRow("tokens beyond the items")
        << Ticks{false, false} << "1,1,1,1," << Ticks{true, true};
    QTest::newRow("items beyond the tokens")
        << Ticks{true, false, true} << "0," << Ticks{false, false, true};
    QTest::newRow("empty token uses its index")
        << Ticks{true, true, false} << "0,,1," << Ticks{false, true, true};
    QTest::newRow("empty text") << Ticks{true, false} << "" << Ticks{true, false};
    // Blanks are dropped only around the whole text, not around each token: here the leading " \t"
    // goes, whereas the " 0" in an earlier row is not taken for a 0.
    QTest::newRow("whole text trimmed") << Ticks{true, true} << " \t0,0,\r\n"
                                        << Ticks{false, false};
    QTest::newRow("no items") << Ticks{} << "1,0," << Ticks{};
}

void TestCheckmarks::setFromString()
{
    QFETCH(Ticks, before);
    QFETCH(QString, checks);
    QFETCH(Ticks, after);
    for (const bool picker : {false, true}) {
        auto control = makeControl(picker, before, QStringLiteral("C"));
        // Only the picker's signal is watched. The spy is attached after makeControl, so it sees
        // just what SetCheckmarksFromString does, which must not look like a user's tick.
        std::unique_ptr<QSignalSpy> userChanges;
        if (picker)
            userChanges =
                std::make_unique<QSignalSpy>(static_cast<TCheckGroupPicker*>(control.get()),
                                             &TCheckGroupPicker::checkGroupSelected);
        SetCheckmarksFromString(control.get(), checks);
        QCOMPARE(ticksOf(control.get()), after);
        if (userChanges)
            QCOMPARE(userChanges->count(), 0);
    }
}

void TestCheckmarks::setLeavesOtherObjectsAlone()
{
    // Nothing to compare: the test passes if both calls return without crashing or throwing.
    QObject plain;
    SetCheckmarksFromString(&plain, QStringLiteral("1,1,"));
    SetCheckmarksFromString(nullptr, QStringLiteral("1,1,"));
}

void TestCheckmarks::roundTrip()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("torvane.ini"));
    auto saved = makeControl(true, {false, true, true, false}, QStringLiteral("Cols"));
    SaveCheckmarksToINI(saved.get(), IniFile(ini));
    // Starts with the opposite of each saved tick, so the comparison holds only if all four items
    // are really set from the stored "0,1,1,0,".
    auto restored = makeControl(true, {true, false, false, true}, QStringLiteral("Cols"));
    SetCheckmarksFromString(restored.get(),
                            IniFile(ini).ReadString(settings, QStringLiteral("Cols"), QString()));
    QCOMPARE(ticksOf(restored.get()), ticksOf(saved.get()));
}

QTEST_MAIN(TestCheckmarks)
#include "tst_checkmarks.moc"
