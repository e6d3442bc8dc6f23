/*
 * Checks the contrast ratio of two colours and the text colours picked for a fill. One table
 * compares contrastRatio with known figures. The other passes a fill to readableTextOn and
 * disabledTextOn, then measures their answers with contrastRatio against kReadableContrast.
 */
#include "widgets/contrast.h"

#include <QTest>

class TestContrast : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ratio_data();
    void ratio();
    void readableText_data();
    void readableText();
};

void TestContrast::ratio_data()
{
    QTest::addColumn<QColor>("a");
    QTest::addColumn<QColor>("b");
    QTest::addColumn<double>("expected");
    QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
    // The lighter colour goes on top of the fraction whichever comes first: (1 + 0.05) / (0 +
    // 0.05) = 21.
    QTest::newRow("white on black, either order") << QColor(Qt::white) << QColor(Qt::black) << 21.0;
    QTest::newRow("same colour") << QColor(0x80, 0x40, 0x20) << QColor(0x80, 0x40, 0x20) << 1.0;
    // The grey at which the guidelines' own examples change from pass to fail.
    QTest::newRow("#767676 on white") << QColor(0x76, 0x76, 0x76) << QColor(Qt::white) << 4.54;
    QTest::newRow("#777777 on white") << QColor(0x77, 0x77, 0x77) << QColor(Qt::white) << 4.48;
    QTest::newRow("pure green on black") << QColor(Qt::green) << QColor(Qt::black) << 15.3;
    QTest::newRow("white on the period panel")
        << QColor(Qt::white) << QColor(0xDF, 0xDE, 0xD9) << 1.347;
}

void TestContrast::ratio()
{
    QFETCH(QColor, a);
    QFETCH(QColor, b);
    QFETCH(double, expected);
    // The expected figures are rounded, so a difference under 0.01 passes; a failure prints the
    // computed ratio.
    QVERIFY2(qAbs(contrastRatio(a, b) - expected) < 0.01,
             qPrintable(QString::number(contrastRatio(a, b))));
}

void TestContrast::readableText_data()
{
    QTest::addColumn<QColor>("fill");
    QTest::addColumn<QColor>("text");
    QTest::newRow("period panel") << QColor(0xDF, 0xDE, 0xD9) << QColor(Qt::black);
    QTest::newRow("filter green") << QColor(0xC1, 0xEE, 0x75) << QColor(Qt::black);
    QTest::newRow("status bar slate") << QColor(0x3c, 0x46, 0x50) << QColor(Qt::white);
    QTest::newRow("notice green") << QColor(0x3d, 0xbb, 0x55) << QColor(Qt::black);
    QTest::newRow("dark window") << QColor(0x2d, 0x2d, 0x2d) << QColor(Qt::white);
    // Close to the turning point: this grey has a luminance of about 0.216, which gives black
    // about 5.3 and white about 3.9, so black is chosen.
    QTest::newRow("mid grey") << QColor(0x80, 0x80, 0x80) << QColor(Qt::black);
}

void TestContrast::readableText()
{
    QFETCH(QColor, fill);
    QFETCH(QColor, text);
    QCOMPARE(readableTextOn(fill), text);
    QVERIFY(contrastRatio(readableTextOn(fill), fill) >= kReadableContrast);
    // Disabled text is told apart from enabled text and can still be read.
    const QColor disabled = disabledTextOn(fill);
    // Both conditions are needed, since returning the enabled colour would satisfy the contrast
    // check alone.
    QVERIFY(disabled != text);
    QVERIFY2(contrastRatio(disabled, fill) >= kReadableContrast, qPrintable(disabled.name()));
}

QTEST_MAIN(TestContrast)
#include "tst_contrast.moc"
