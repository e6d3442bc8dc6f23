#include "common/simd.h"

#include <QTest>

#include <string_view>
#include <vector>

// Each vectorised loop against its plain twin, with the unit that matters at
// every lane of the first vectors, at the end of the buffer, in the tail after
// the last full vector, and nowhere. Buffers are exactly as long as the
// contract says is read, one unit off alignment, so that the address
// sanitizer catches a read past them.
class TestSimd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void findAnyOf3_data();
    void findAnyOf3();
    void scanImportField_data();
    void scanImportField();
    void countBytes3_data();
    void countBytes3();
    void lowerAscii_data();
    void lowerAscii();
    void matchEdges_data();
    void matchEdges();
    void containsBytes_data();
    void containsBytes();
};

namespace {

// A buffer of n units that starts one unit past an aligned address.
template <typename T> class Unaligned
{
public:
    explicit Unaligned(qsizetype n, T fill) : m_units(size_t(n) + 1, fill) {}
    T* data() { return m_units.data() + 1; }

private:
    std::vector<T> m_units;
};

// Lengths around the vector widths: empty, within one vector, at its end,
// one past, and several vectors with a tail.
const qsizetype kLengths[] = {0, 1, 7, 8, 9, 15, 16, 17, 23, 24, 31, 32, 33, 40};

} // namespace

void TestSimd::findAnyOf3_data()
{
    QTest::addColumn<qsizetype>("length");
    QTest::addColumn<qsizetype>("from");
    QTest::addColumn<qsizetype>("at"); // where the unit stands; -1 for nowhere
    QTest::addColumn<int>("unit");
    for (const qsizetype length : kLengths) {
        for (const qsizetype from : {qsizetype(0), qsizetype(3)}) {
            if (from > length)
                continue;
            for (const char16_t unit : {u'\r', u'\n', u'\b'}) {
                for (qsizetype at = -1; at < length; ++at)
                    QTest::addRow("length %lld from %lld unit %d at %lld", qlonglong(length),
                                  qlonglong(from), int(unit), qlonglong(at))
                        << length << from << at << int(unit);
            }
        }
    }
}

void TestSimd::findAnyOf3()
{
    QFETCH(qsizetype, length);
    QFETCH(qsizetype, from);
    QFETCH(qsizetype, at);
    QFETCH(int, unit);
    // The filler shares a byte with every unit looked for.
    Unaligned<char16_t> buffer(length, char16_t(0x0A0D));
    char16_t* units = buffer.data();
    if (at >= 0)
        units[at] = char16_t(unit);
    const qsizetype expected = at >= from ? at : length;
    QCOMPARE(FindAnyOf3Plain(units, from, length, u'\r', u'\n', u'\b'), expected);
    QCOMPARE(FindAnyOf3(units, from, length, u'\r', u'\n', u'\b'), expected);
}

void TestSimd::scanImportField_data()
{
    QTest::addColumn<qsizetype>("length");
    QTest::addColumn<qsizetype>("end"); // where the field ends; -1 for the buffer's end
    QTest::addColumn<int>("ender");
    for (const qsizetype length : kLengths) {
        for (const char16_t ender : {u',', u'\r', u'\n'}) {
            for (qsizetype end = -1; end < length; ++end)
                QTest::addRow("length %lld end %lld by %d", qlonglong(length), qlonglong(end),
                              int(ender))
                    << length << end << int(ender);
        }
    }
}

void TestSimd::scanImportField()
{
    QFETCH(qsizetype, length);
    QFETCH(qsizetype, end);
    QFETCH(int, ender);
    // Every unit that sets a flag, or nearly does, at every place before and
    // after the field's end.
    const char16_t marks[] = {u'"', u'A', u'Z',  u'@',   u'[',  u'a',
                              0x7F, 0x80, 0x100, 0x8041, 0xFFFF};
    for (const char16_t mark : marks) {
        for (qsizetype at = -1; at < length; ++at) {
            if (at == end && at >= 0)
                continue;
            Unaligned<char16_t> buffer(length, u'x');
            char16_t* units = buffer.data();
            if (end >= 0)
                units[end] = char16_t(ender);
            if (at >= 0)
                units[at] = mark;
            const ImportField plain = ScanImportFieldPlain(units, 0, length);
            QCOMPARE(plain.end, end >= 0 ? end : length);
            QVERIFY2(ScanImportField(units, 0, length) == plain,
                     qPrintable(QStringLiteral("mark %1 at %2").arg(int(mark)).arg(at)));
        }
    }
}

void TestSimd::countBytes3_data()
{
    QTest::addColumn<QByteArray>("bytes");
    for (const qsizetype length : kLengths) {
        QByteArray bytes(length, 'x');
        for (qsizetype i = 0; i < length; ++i)
            bytes[i] = ",\r\nx\xac\x8d\x8a"[(i * 7 + length) % 7];
        QTest::addRow("mixed, %lld bytes", qlonglong(length)) << bytes;
        for (qsizetype at = 0; at < length; ++at) {
            QByteArray one(length, 'x');
            one[at] = ",\r\n"[at % 3];
            QTest::addRow("one of %lld at %lld", qlonglong(length), qlonglong(at)) << one;
        }
    }
    // More matches in a lane than a byte counts.
    QTest::newRow("all commas past a lane's count") << QByteArray(255 * 16 * 2 + 21, ',');
    QTest::newRow("all line feeds, one lane's count") << QByteArray(255 * 16, '\n');
}

void TestSimd::countBytes3()
{
    QFETCH(QByteArray, bytes);
    Unaligned<char> buffer(bytes.size(), 0);
    std::copy(bytes.cbegin(), bytes.cend(), buffer.data());
    qsizetype plain[3] = {1, 2, 3};
    qsizetype vectored[3] = {1, 2, 3};
    CountBytes3Plain(buffer.data(), bytes.size(), ',', '\r', '\n', plain);
    CountBytes3(buffer.data(), bytes.size(), ',', '\r', '\n', vectored);
    QCOMPARE(plain[0], 1 + bytes.count(','));
    QCOMPARE(plain[1], 2 + bytes.count('\r'));
    QCOMPARE(plain[2], 3 + bytes.count('\n'));
    QCOMPARE(vectored[0], plain[0]);
    QCOMPARE(vectored[1], plain[1]);
    QCOMPARE(vectored[2], plain[2]);
}

void TestSimd::lowerAscii_data()
{
    QTest::addColumn<qsizetype>("length");
    QTest::addColumn<qsizetype>("at"); // where the unit stands; -1 for nowhere
    QTest::addColumn<int>("unit");
    for (const qsizetype length : kLengths) {
        for (const char16_t unit :
             {u'@', u'A', u'Z', u'[', u'`', u'a', u'z', u'{', char16_t(0x7F), char16_t(0x80),
              char16_t(0xC1), char16_t(0x141), char16_t(0xFFFF)}) {
            for (qsizetype at = -1; at < length; ++at)
                QTest::addRow("length %lld unit %d at %lld", qlonglong(length), int(unit),
                              qlonglong(at))
                    << length << at << int(unit);
        }
    }
}

void TestSimd::lowerAscii()
{
    QFETCH(qsizetype, length);
    QFETCH(qsizetype, at);
    QFETCH(int, unit);
    Unaligned<char16_t> buffer(length, u'M');
    char16_t* units = buffer.data();
    for (qsizetype i = 0; i < length; ++i)
        units[i] = u"Hello, World 09@[`{"[i % 19];
    if (at >= 0)
        units[at] = char16_t(unit);
    std::vector<char> plain(size_t(length) + 1, '#');
    std::vector<char> vectored(size_t(length) + 1, '#');
    const bool ascii = at < 0 || unit < 0x80;
    QCOMPARE(LowerAsciiPlain(units, length, plain.data()), ascii);
    QCOMPARE(LowerAscii(units, length, vectored.data()), ascii);
    if (!ascii)
        return;
    QCOMPARE(vectored, plain);
    for (qsizetype i = 0; i < length; ++i)
        QCOMPARE(int(plain[size_t(i)]),
                 int(units[i] >= u'A' && units[i] <= u'Z' ? units[i] + 32 : units[i]));
    QCOMPARE(plain.back(), '#');
}

void TestSimd::matchEdges_data()
{
    QTest::addColumn<qsizetype>("length");
    for (const qsizetype length : {1, 2, 3, 8, 17})
        QTest::addRow("needle of %lld", qlonglong(length)) << length;
}

void TestSimd::matchEdges()
{
    QFETCH(qsizetype, length);
    // The edges at each place, alone and with a decoy of the first byte
    // only, for every last place up to past the vector.
    const qsizetype size = kEdgePlaces + length;
    for (qsizetype at = -1; at < kEdgePlaces; ++at) {
        for (qsizetype lastPlace = 0; lastPlace < kEdgePlaces + 3; ++lastPlace) {
            Unaligned<char> buffer(size, 'x');
            char* text = buffer.data();
            if (at + 2 < kEdgePlaces)
                text[at + 2] = 'f';
            if (at >= 0) {
                text[at] = 'f';
                text[at + length - 1] = length == 1 ? 'f' : 'l';
            }
            const char last = length == 1 ? 'f' : 'l';
            const unsigned plain = MatchEdgesPlain(text, length, 'f', last, lastPlace);
            QCOMPARE(MatchEdges(text, length, 'f', last, lastPlace), plain);
            if (at >= 0 && at <= lastPlace)
                QVERIFY(plain & (1u << at));
        }
    }
}

void TestSimd::containsBytes_data()
{
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<QByteArray>("needle");
    for (const qsizetype size : kLengths) {
        for (const char* needle : {"a", "ab", "abc", "abcab", "abcdefghijklmnopq"})
            QTest::addRow("%s in %lld", needle, qlonglong(size)) << size << QByteArray(needle);
    }
}

void TestSimd::containsBytes()
{
    QFETCH(qsizetype, size);
    QFETCH(QByteArray, needle);
    const qsizetype length = needle.size();
    // The needle at every place, cut short by the text's end, and not at
    // all, with its edges alone as decoys; the padding after the text holds
    // the needle, which must never count.
    for (qsizetype at = -1; at < size; ++at) {
        const qsizetype buffered = size + kEdgePlaces + length;
        Unaligned<char> buffer(buffered, 'x');
        char* text = buffer.data();
        for (qsizetype i = 0; i + length <= buffered - size; i += length)
            std::copy_n(needle.constData(), length, text + size + i);
        if (size > 0)
            text[0] = needle[0];
        if (size > 1)
            text[size - 1] = needle[length - 1];
        if (at >= 0)
            std::copy_n(needle.constData(), qMin(length, size - at), text + at);
        const bool expected =
            std::string_view(text, size_t(size)).find(std::string_view(needle.constData())) !=
            std::string_view::npos;
        QCOMPARE(ContainsBytesWith(text, size, needle.constData(), length, MatchEdgesPlain),
                 expected);
        QCOMPARE(ContainsBytes(text, size, needle.constData(), length), expected);
    }
}

QTEST_APPLESS_MAIN(TestSimd)
#include "tst_simd.moc"
