/*
 * Checks Base64 encoding against fixed values and against Qt's own encoder, and the conversion of
 * text to and from single-byte ANSI. The fixed rows pin down padding and bytes above 127, and the
 * random arrays cover longer input.
 */
#include "common/base64.h"
#include "common/codepage.h"

#include <QRandomGenerator>
#include <QTest>

class TestBase64 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void knownValues_data();
    void knownValues();
    void matchesIndependentEncoder();
    void ansi_data();
    void ansi();
};

void TestBase64::knownValues_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << QByteArray() << "";
    QTest::newRow("one byte") << QByteArray("f") << "Zg==";
    QTest::newRow("two bytes") << QByteArray("fo") << "Zm8=";
    QTest::newRow("three bytes") << QByteArray("foo") << "Zm9v";
    // The bits of FF FE FD fall into the groups 63, 63, 59 and 61, which gives //79. Bytes widened
    // with their sign would spoil them.
    QTest::newRow("high bytes") << QByteArray("\xff\xfe\xfd", 3) << "//79";
    QTest::newRow("zero bytes") << QByteArray(4, '\0') << "AAAAAA==";
}

void TestBase64::knownValues()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, expected);
    QCOMPARE(EncodeBase64(input), expected);
}

void TestBase64::matchesIndependentEncoder()
{
    // The fixed seed makes a failure repeatable. Lengths 0 to 64 meet all three remainders of a
    // division by 3, and so every form of padding.
    QRandomGenerator random(20240315);
    for (int length = 0; length <= 64; ++length) {
        for (int round = 0; round < 20; ++round) {
            QByteArray bytes(length, Qt::Uninitialized);
            for (char& b : bytes)
                b = char(random.bounded(256));
            QCOMPARE(EncodeBase64(bytes), QString::fromLatin1(bytes.toBase64()));
        }
    }
}

void TestBase64::ansi_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("ASCII") << "free shipping" << QByteArray("free shipping");
    // The 5 stands in a literal of its own, because \x80 would otherwise take it in as a further
    // hex digit.
    QTest::newRow("Western letters") << QStringLiteral("café €5")
                                     << QByteArray("caf\xe9 \x80"
                                                   "5");
    QTest::newRow("not in the code page") << QStringLiteral("a\u4e00b") << QByteArray("a?b");
    // The character is two UTF-16 units, yet it must give a single question mark.
    QTest::newRow("outside the BMP is one ?")
        << QStringLiteral("x\U0001F600y") << QByteArray("x?y");
    QTest::newRow("SUB itself kept") << QStringLiteral("a\u001ab\u4e00")
                                     << QByteArray("a\x1a"
                                                   "b?");
}

void TestBase64::ansi()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(toAnsi(text), bytes);
    // A question mark may stand for a lost character, so only rows without one are converted back.
    if (!bytes.contains('?'))
        QCOMPARE(fromAnsi(bytes), text);
}

QTEST_GUILESS_MAIN(TestBase64)
#include "tst_base64.moc"
