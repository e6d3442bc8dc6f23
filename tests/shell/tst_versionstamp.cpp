/*
 * Checks that a time of day comes out as its fraction of a day, written with up to 15 significant
 * digits and with the decimal point taken out, while a locale's decimal comma stays in.
 */
#include "shell/versionstamp.h"

#include <QTest>

class TestVersionStamp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void stamp_data();
    void stamp();
};

void TestVersionStamp::stamp_data()
{
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("expected");
    const QLocale dot = QLocale::c();
    const QLocale comma(QLocale::German, QLocale::Germany);
    // 12 h of 24 h is 0.5, which becomes 05 without its point.
    QTest::newRow("noon") << QTime(12, 0) << dot << "05";
    QTest::newRow("six in the morning") << QTime(6, 0) << dot << "025";
    QTest::newRow("midnight") << QTime(0, 0) << dot << "0";
    QTest::newRow("noon with a decimal comma") << QTime(12, 0) << comma << "0,5";
    QTest::newRow("fifteen significant digits")
        << QTime(12, 34, 56, 789) << dot << "0524268391203704";
    QTest::newRow("last millisecond of the day")
        << QTime(23, 59, 59, 999) << dot << "0999999988425926";
    // 864 ms of 86,400,000 is 0.00001, still written in fixed form; one millisecond less gives
    // 9.98842592592593E-6, which loses its point as well.
    QTest::newRow("smallest fixed-point fraction") << QTime(0, 0, 0, 864) << dot << "000001";
    QTest::newRow("below it, scientific") << QTime(0, 0, 0, 863) << dot << "998842592592593E-6";
    QTest::newRow("first millisecond") << QTime(0, 0, 0, 1) << dot << "115740740740741E-8";
    QTest::newRow("scientific keeps a comma")
        << QTime(0, 0, 0, 1) << comma << "1,15740740740741E-8";
}

void TestVersionStamp::stamp()
{
    QFETCH(QTime, time);
    QFETCH(QLocale, locale);
    QFETCH(QString, expected);
    QCOMPARE(versionTimeStamp(time, locale), expected);
}

QTEST_APPLESS_MAIN(TestVersionStamp)
#include "tst_versionstamp.moc"
