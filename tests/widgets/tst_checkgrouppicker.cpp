/*
 * Drives a TCheckGroupPicker through its own calls and through mouse and key events, and holds the
 * two apart: ticks set by code raise no checkGroupSelected, ticks made by a user do. The user side
 * runs through userToggles, which opens the popup if it is closed and leaves it open, so a test
 * can toggle several items in a row. Other tests cover where the popup appears, which keys close
 * it and what a new set of items leaves behind.
 */
#include "widgets/checkgrouppicker.h"

#include <QApplication>
#include <QCheckBox>
#include <QSignalSpy>
#include <QTest>

namespace {

enum class Input
{
    Mouse,
    Keyboard
};

// Opens the popup and changes the tick of item index the way a user would.
void userToggles(TCheckGroupPicker& picker, int index, Input input)
{
    if (input == Input::Mouse) {
        if (!picker.isPopupVisible())
            QTest::mouseClick(&picker, Qt::LeftButton);
        QVERIFY(picker.isPopupVisible());
        QTest::mouseClick(picker.box(index), Qt::LeftButton);
        return;
    }
    if (!picker.isPopupVisible()) {
        picker.setFocus();
        QTest::keyClick(&picker, Qt::Key_Space);
    }
    QVERIFY(picker.isPopupVisible());
    // The keys below go to whichever widget has the focus, so wait until it has passed from the
    // picker into the popup.
    QTRY_VERIFY(QApplication::focusWidget() != &picker);
    // Walk from the top of the list down to the item.
    while (QApplication::focusWidget() != picker.box(0))
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    // Down moves one item at a time: index 1 takes one press from box 0, index 0 takes none.
    for (int i = 0; i < index; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), picker.box(index));
    QTest::keyClick(picker.box(index), Qt::Key_Space);
}

} // namespace

// Lets Input be a test data column; it must stand at global scope, before the first addColumn or
// QFETCH that uses the type.
Q_DECLARE_METATYPE(Input)

class TestCheckGroupPicker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void itemsAndProgramTicks();
    void userTickRaisesSignal_data();
    void userTickRaisesSignal();
    void popupPlacedBelowAtDropDownSize();
    void popupClosesOnKeys_data();
    void popupClosesOnKeys();
    void newItemsReplaceOld();
};

void TestCheckGroupPicker::itemsAndProgramTicks()
{
    TCheckGroupPicker picker;
    // Listening starts before the items are set, so the zero at the end covers setItems as well as
    // setChecked.
    QSignalSpy selected(&picker, &TCheckGroupPicker::checkGroupSelected);
    picker.setItems({QStringLiteral("Group"), QStringLiteral("Saved Searches")});
    QCOMPARE(picker.count(), 2);
    QCOMPARE(picker.caption(1), QStringLiteral("Saved Searches"));
    QVERIFY(!picker.isChecked(0) && !picker.isChecked(1));
    QCOMPARE(picker.displayText(), QString());

    picker.setChecked(1, true);
    QVERIFY(picker.isChecked(1));
    QCOMPARE(picker.displayText(), QStringLiteral("Saved Searches"));
    // Item 1 was ticked first, yet item 0 leads the text: captions follow the order of the items,
    // not of the ticking.
    picker.setChecked(0, true);
    QCOMPARE(picker.displayText(), QStringLiteral("Group, Saved Searches"));
    picker.setChecked(0, false);
    picker.setChecked(2, true);  // no such item
    picker.setChecked(-1, true); // nor this
    QVERIFY(!picker.isChecked(2) && !picker.isChecked(-1));
    QCOMPARE(picker.caption(2), QString());
    QCOMPARE(selected.count(), 0);
}

void TestCheckGroupPicker::userTickRaisesSignal_data()
{
    QTest::addColumn<Input>("input");
    QTest::newRow("mouse") << Input::Mouse;
    QTest::newRow("keyboard") << Input::Keyboard;
}

void TestCheckGroupPicker::userTickRaisesSignal()
{
    QFETCH(Input, input);
    TCheckGroupPicker picker;
    picker.setItems({QStringLiteral("Group"), QStringLiteral("Saved Searches")});
    // Ticked beforehand, so the user's later toggle of item 0 is an untick and must report {0,
    // false}.
    picker.setChecked(0, true);
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    QList<std::pair<int, bool>> seen; // index and its state when the signal came
    // Reading the tick inside the slot shows that the picker changes it before raising the signal.
    connect(&picker, &TCheckGroupPicker::checkGroupSelected, this, [&](int i) {
        seen.append({i, picker.isChecked(i)});
    });

    userToggles(picker, 1, input);
    QCOMPARE(seen, (QList<std::pair<int, bool>>{{1, true}}));
    QVERIFY(picker.isChecked(0));
    userToggles(picker, 0, input);
    QCOMPARE(seen, (QList<std::pair<int, bool>>{{1, true}, {0, false}}));
    QVERIFY(picker.isPopupVisible()); // ticking keeps the list open
    QCOMPARE(picker.displayText(), QStringLiteral("Saved Searches"));
}

void TestCheckGroupPicker::popupPlacedBelowAtDropDownSize()
{
    QWidget window;
    window.resize(300, 300);
    auto* picker = new TCheckGroupPicker(&window);
    picker->setGeometry(8, 21, 137, 22);
    picker->setItems({QStringLiteral("Group"), QStringLiteral("Saved Searches")});
    picker->setDropDownSize(QSize(175, 60));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::mouseClick(picker, Qt::LeftButton);
    QVERIFY(picker->isPopupVisible());
    QWidget* popup = picker->box(0)->window();
    // The picker is 22 high, so (0, 22) in its own coordinates is the first row below it. The
    // popup's width of 175 does not follow the picker's 137.
    QCOMPARE(popup->geometry(), QRect(picker->mapToGlobal(QPoint(0, 22)), QSize(175, 60)));
    QVERIFY(picker->box(1)->isVisible());
}

void TestCheckGroupPicker::popupClosesOnKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("escape") << int(Qt::Key_Escape);
    QTest::newRow("enter") << int(Qt::Key_Return);
}

void TestCheckGroupPicker::popupClosesOnKeys()
{
    QFETCH(int, key);
    TCheckGroupPicker picker;
    picker.setItems({QStringLiteral("a"), QStringLiteral("b")});
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    QSignalSpy selected(&picker, &TCheckGroupPicker::checkGroupSelected);
    QTest::mouseClick(&picker, Qt::LeftButton);
    QVERIFY(picker.isPopupVisible());
    // Sent to an item rather than to the picker: the key must close the list without ticking the
    // item that receives it.
    QTest::keyClick(picker.box(0), Qt::Key(key));
    QVERIFY(!picker.isPopupVisible());
    QCOMPARE(selected.count(), 0);
    QVERIFY(!picker.isChecked(0));
}

void TestCheckGroupPicker::newItemsReplaceOld()
{
    TCheckGroupPicker picker;
    picker.setItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    // The next list has no item 2, so neither this tick nor its box may outlive the change.
    picker.setChecked(2, true);
    picker.setItems({QStringLiteral("x"), QStringLiteral("y")});
    QCOMPARE(picker.count(), 2);
    QCOMPARE(picker.caption(0), QStringLiteral("x"));
    QVERIFY(!picker.isChecked(0) && !picker.isChecked(1));
    QCOMPARE(picker.box(2), nullptr);
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    QSignalSpy selected(&picker, &TCheckGroupPicker::checkGroupSelected);
    // The new boxes must be connected just once: one click, one signal.
    userToggles(picker, 1, Input::Mouse);
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.at(0).at(0).toInt(), 1);
}

QTEST_MAIN(TestCheckGroupPicker)
#include "tst_checkgrouppicker.moc"
