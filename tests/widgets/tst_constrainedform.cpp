/*
 * Checks how a form's eight size and position limits turn requested bounds into applied ones. The
 * setBounds table feeds both clampBounds, called on its own, and a form that is not shown, so the
 * two must agree. The other clamping tests reach the limits by different paths: Qt's resize, move
 * and setGeometry, the native window, and the first show. Where the window system may answer late,
 * the result is polled with QTRY_COMPARE instead of being compared once.
 */
#include "widgets/constrainedform.h"

#include <QTest>
#include <QWindow>

namespace {

// The eight limits in their declared order: MaxHeight, MaxLeft, MaxWidth, MaxTop,
// MinHeight, MinLeft, MinWidth, MinTop.
using Limits = QList<int>;

// Fields are filled by position, so a list must hold eight entries in this order; indexing a QList
// does not extend it. A swapped pair here would quietly test the wrong limit.
TFormConstraints constraints(const Limits& l)
{
    TFormConstraints c;
    c.MaxHeight = l[0];
    c.MaxLeft = l[1];
    c.MaxWidth = l[2];
    c.MaxTop = l[3];
    c.MinHeight = l[4];
    c.MinLeft = l[5];
    c.MinWidth = l[6];
    c.MinTop = l[7];
    return c;
}

const Limits none{0, 0, 0, 0, 0, 0, 0, 0};
const Limits least500{0, 0, 0, 0, 500, 0, 500, 0};

// A shown form with least width and height 500.
class Shown500
{
public:
    Shown500()
    {
        // The limits go in before SetBounds, because writing a limit does not by itself move or
        // resize the form. The 600 by 550 start lies above both, so a later request for less has
        // room to shrink and visibly stops at 500.
        form.Constraints().MinWidth = 500;
        form.Constraints().MinHeight = 500;
        form.SetBounds(40, 30, 600, 550);
        form.show();
        // The outcome is kept in a field since a QVERIFY here would only leave the constructor,
        // not the test. Each test using this class must therefore check exposed itself.
        exposed = QTest::qWaitForWindowExposed(&form);
    }
    TConstrainedForm form;
    bool exposed = false;
};

} // namespace

class TestConstrainedForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startsWithoutLimits();
    void setBounds_data();
    void setBounds();
    void qtWaysGoThroughTheClamp_data();
    void qtWaysGoThroughTheClamp();
    void userResizeCannotShrinkBelowLeast();
    void positionLimitsHoldAgainstOtherMoves();
    void changingLimitWaitsForNextChange();
    void limitsAppliedWhenShown();
};

void TestConstrainedForm::startsWithoutLimits()
{
    TConstrainedForm form;
    const TFormConstraints& c = form.Constraints();
    QCOMPARE(Limits({c.MaxHeight, c.MaxLeft, c.MaxWidth, c.MaxTop, c.MinHeight, c.MinLeft,
                     c.MinWidth, c.MinTop}),
             none);
}

void TestConstrainedForm::setBounds_data()
{
    QTest::addColumn<Limits>("limits");
    QTest::addColumn<QRect>("requested");
    QTest::addColumn<QRect>("applied");
    QTest::newRow("too small, raised to 500")
        << least500 << QRect(10, 20, 300, 200) << QRect(10, 20, 500, 500);
    QTest::newRow("large enough, unchanged")
        << least500 << QRect(10, 20, 800, 600) << QRect(10, 20, 800, 600);
    QTest::newRow("negative position allowed")
        << least500 << QRect(-120, -40, 520, 510) << QRect(-120, -40, 520, 510);
    // The least is applied first and the greatest last: width 300 is raised to 600, then cut to
    // 400. The other way round it would end at 600.
    QTest::newRow("greatest wins over a larger least, below")
        << Limits{0, 0, 400, 0, 0, 0, 600, 0} << QRect(0, 0, 300, 300) << QRect(0, 0, 400, 300);
    QTest::newRow("greatest wins over a larger least, between")
        << Limits{0, 0, 400, 0, 0, 0, 600, 0} << QRect(0, 0, 500, 300) << QRect(0, 0, 400, 300);
    QTest::newRow("greatest wins over a larger least, above")
        << Limits{0, 0, 400, 0, 0, 0, 600, 0} << QRect(0, 0, 900, 300) << QRect(0, 0, 400, 300);
    QTest::newRow("greatest height")
        << Limits{300, 0, 0, 0, 0, 0, 0, 0} << QRect(5, 5, 200, 450) << QRect(5, 5, 200, 300);
    // Left 300 is cut to the greatest left of 100, and top 20 is raised to the least top of 50;
    // the size has no limits and stays.
    QTest::newRow("position limits") << Limits{0, 100, 0, 200, 0, 10, 0, 50}
                                     << QRect(300, 20, 200, 200) << QRect(100, 50, 200, 200);
    QTest::newRow("position limits, other side")
        << Limits{0, 100, 0, 200, 0, 10, 0, 50} << QRect(0, 900, 200, 200)
        << QRect(10, 200, 200, 200);
    // Only the left edge is measured: 90 is within 100, though the right side reaches 790.
    QTest::newRow("right edge not limited")
        << Limits{0, 100, 0, 0, 0, 0, 0, 0} << QRect(90, 0, 700, 200) << QRect(90, 0, 700, 200);
    // Zero means that no limit is set, so a least left of exactly 0 cannot be expressed and -30
    // stands.
    QTest::newRow("least left of 0 is no limit")
        << none << QRect(-30, -10, 200, 200) << QRect(-30, -10, 200, 200);
    // Were -5 taken as a least left, -30 would be raised to -5.
    QTest::newRow("negative limits ignored")
        << Limits{-1, -1, -1, -1, -5, -5, -5, -5} << QRect(-30, -10, 150, 120)
        << QRect(-30, -10, 150, 120);
    QTest::newRow("no limits, exact") << none << QRect(13, 17, 123, 97) << QRect(13, 17, 123, 97);
}

void TestConstrainedForm::setBounds()
{
    QFETCH(Limits, limits);
    QFETCH(QRect, requested);
    QFETCH(QRect, applied);
    QCOMPARE(clampBounds(constraints(limits), requested.x(), requested.y(), requested.width(),
                         requested.height()),
             applied);
    TConstrainedForm form;
    form.Constraints() = constraints(limits);
    form.SetBounds(requested.x(), requested.y(), requested.width(), requested.height());
    QCOMPARE(form.geometry(), applied);
}

void TestConstrainedForm::qtWaysGoThroughTheClamp_data()
{
    QTest::addColumn<int>("way");
    QTest::newRow("resize") << 0;
    QTest::newRow("resize by size") << 1;
    QTest::newRow("setGeometry") << 2;
    QTest::newRow("setGeometry by rectangle") << 3;
    QTest::newRow("resize through QWidget") << 4;
    QTest::newRow("setGeometry through QWidget") << 5;
}

void TestConstrainedForm::qtWaysGoThroughTheClamp()
{
    QFETCH(int, way);
    Shown500 shown;
    QVERIFY(shown.exposed);
    TConstrainedForm& form = shown.form;
    // QWidget's resize and setGeometry are not virtual, so cases 4 and 5 pass by any function of
    // the same name in the form. The limits must hold there too.
    QWidget& widget = form;
    switch (way) {
    case 0:
        form.resize(300, 200);
        break;
    case 1:
        form.resize(QSize(300, 200));
        break;
    case 2:
        form.setGeometry(40, 30, 300, 200);
        break;
    case 3:
        form.setGeometry(QRect(40, 30, 300, 200));
        break;
    case 4:
        widget.resize(300, 200);
        break;
    case 5:
        widget.setGeometry(40, 30, 300, 200);
        break;
    }
    // The form began at 600 by 550, so reaching 500 by 500 shows that the request arrived and was
    // clamped, not that it was lost.
    QTRY_COMPARE(form.size(), QSize(500, 500));
    QCOMPARE(form.geometry().topLeft(), QPoint(40, 30));
}

void TestConstrainedForm::userResizeCannotShrinkBelowLeast()
{
    Shown500 shown;
    QVERIFY(shown.exposed);
    // The limits must also stand as Qt's own minimum size, which Qt passes on to the window
    // system.
    QCOMPARE(shown.form.minimumSize(), QSize(500, 500));
    // The window system's own resize, as a drag on the frame makes it.
    shown.form.windowHandle()->resize(320, 240);
    QTRY_COMPARE(shown.form.size(), QSize(500, 500));
}

void TestConstrainedForm::positionLimitsHoldAgainstOtherMoves()
{
    TConstrainedForm form;
    form.Constraints().MinLeft = 20;
    form.Constraints().MinTop = 10;
    form.SetBounds(50, 50, 300, 300);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Through the base class the form is asked for 0, 0 and must come to rest at 20, 10. The
    // correction may follow the move, hence the polling.
    static_cast<QWidget&>(form).setGeometry(0, 0, 300, 300);
    QTRY_COMPARE(form.geometry(), QRect(20, 10, 300, 300));
    form.move(-50, -50);
    QTRY_COMPARE(form.geometry().topLeft(), QPoint(20, 10));
}

void TestConstrainedForm::changingLimitWaitsForNextChange()
{
    TConstrainedForm form;
    form.SetBounds(40, 30, 520, 520);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The present 520 by 520 breaks both new limits, being too narrow and too tall, so applying
    // them early would show in the geometry.
    form.Constraints().MinWidth = 600;
    form.Constraints().MaxHeight = 400;
    // Lets pending events run, so that a delayed adjustment would be caught as well.
    QTest::qWait(20);
    QCOMPARE(form.geometry(), QRect(40, 30, 520, 520));
    // The next change brings both limits in: width 520 rises to 600, height 520 falls to 400, and
    // the new left of 60 is kept.
    form.SetBounds(60, 30, 520, 520);
    QCOMPARE(form.geometry(), QRect(60, 30, 600, 400));
    // Sides without a limit must keep Qt's defaults, 0 for the least and QWIDGETSIZE_MAX for the
    // greatest.
    QCOMPARE(form.minimumSize(), QSize(600, 0));
    QCOMPARE(form.maximumSize(), QSize(QWIDGETSIZE_MAX, 400));
}

void TestConstrainedForm::limitsAppliedWhenShown()
{
    TConstrainedForm form;
    form.Constraints().MinWidth = 500;
    form.Constraints().MinHeight = 500;
    // Sized below the limits before there is a window; showing the form must bring it up to 500 by
    // 500 without a further call.
    static_cast<QWidget&>(form).resize(200, 100);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.size(), QSize(500, 500));
    QCOMPARE(form.minimumSize(), QSize(500, 500));
}

QTEST_MAIN(TestConstrainedForm)
#include "tst_constrainedform.moc"
