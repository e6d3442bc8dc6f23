#include "boundedthread.h"
#include "widgets/fonts.h"

#include <QFontMetrics>
#include <QTest>

class TestFonts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void warmUpEnds_data();
    void warmUpEnds();
};

void TestFonts::warmUpEnds_data()
{
    QTest::addColumn<bool>("told");
    QTest::newRow("told the application is there") << true;
    QTest::newRow("never told, as when another copy runs") << false;
}

// Either way the warm-up ends, and the main thread may measure text while it
// is still in Qt's font database.
void TestFonts::warmUpEnds()
{
    QFETCH(bool, told);
    const QString text = QStringLiteral("Search phrase:");
    int during = 0;
    {
        FontLookupWarmUp fonts;
        if (told)
            fonts.applicationReady();
        during = QFontMetrics(designFont(11)).horizontalAdvance(text);
        // wait() offers no bound: it is waited for on a thread that has one.
        BoundedThread("the font look-ups", [&fonts] { fonts.wait(); }).join();
        BoundedThread("a second wait for the font look-ups", [&fonts] { fonts.wait(); }).join();
    }
    QVERIFY(during > 0);
    QCOMPARE(QFontMetrics(designFont(11)).horizontalAdvance(text), during);
}

QTEST_MAIN(TestFonts)
#include "tst_fonts.moc"
