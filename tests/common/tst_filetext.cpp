/*
 * Tests readWholeFile and decodeFileText on real files in temporary folders. Small files are read
 * directly, through a link and at the exact size limit; unsuitable paths must raise a FileError
 * that names the path and the reason; and several megabytes must be read and decoded without loss.
 * In the tests with rows, a column such as kind or utf8 decides what the test body creates.
 */
#include "common/fileerror.h"
#include "common/filetext.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// Files chosen by the user are read whole: only regular files, and only up
// to a size, so that no file can freeze the window or exhaust memory.
class TestFileText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsRegularFilesAndLinks();
    void refused_data();
    void refused();
    void largeFilesReadAndDecodedWhole_data();
    void largeFilesReadAndDecodedWhole();
};

void TestFileText::readsRegularFilesAndLinks()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("list.txt"));
    writeFile(file, "a\r\nb\r\n");
    QCOMPARE(readWholeFile(file), QByteArray("a\r\nb\r\n"));
    const QString link = dir.filePath(QStringLiteral("synced.txt"));
    QVERIFY(QFile::link(file, link));
    QCOMPARE(readWholeFile(link), QByteArray("a\r\nb\r\n"));
    // The content is exactly 6 bytes, two letters and two line ends of two bytes each, so a file
    // as large as the limit is still accepted.
    QCOMPARE(readWholeFile(file, 6), QByteArray("a\r\nb\r\n"));
}

void TestFileText::refused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a pipe, which would block the window") << "fifo"
                                                          << "Not a regular file";
    QTest::newRow("a link to an endless device") << "zero"
                                                 << "Not a regular file";
    QTest::newRow("a folder") << "folder"
                              << "Not a regular file";
    QTest::newRow("larger than the limit, before reading") << "sparse"
                                                           << "too large";
    // refused() has no branch for this kind: nothing is created, and the reason is the system's
    // own text.
    QTest::newRow("missing") << "missing"
                             << "No such file";
}

void TestFileText::refused()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.tvns"));
    if (kind == u"fifo") {
        // Nothing ever opens the other end, so an ordinary blocking open for reading would wait
        // forever and hang the test.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == u"zero") {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    } else if (kind == u"folder") {
        QVERIFY(QDir().mkdir(path));
    } else if (kind == u"sparse") {
        // A gigabyte and a byte that take no room on the disk.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // One byte past the limit is the smallest size that must be refused.
        QVERIFY(file.resize(kMaxFileSize + 1));
    }
    try {
        readWholeFile(path);
        // QFAIL does not raise a FileError, so the handler below cannot take it for the refusal.
        QFAIL("the file should have been refused");
    } catch (const FileError& error) {
        QVERIFY2(error.message().startsWith(QStringLiteral("Cannot open file \"") + path),
                 qPrintable(error.message()));
        QVERIFY2(error.message().contains(reason), qPrintable(error.message()));
    }
}

void TestFileText::largeFilesReadAndDecodedWhole_data()
{
    QTest::addColumn<QByteArray>("mark");
    QTest::addColumn<bool>("utf8");
    // The first and last rows carry no mark, so the bytes alone must tell the encodings apart. In
    // Latin-1 the accented letter is the single byte E9, and the carriage return after it makes
    // that invalid as UTF-8.
    QTest::newRow("UTF-8 without a mark") << QByteArray() << true;
    QTest::newRow("UTF-8 after its mark") << QByteArray("\xEF\xBB\xBF") << true;
    QTest::newRow("the code page") << QByteArray() << false;
}

void TestFileText::largeFilesReadAndDecodedWhole()
{
    // Several megabytes, read and decoded into buffers of the file's size; a
    // character beyond ASCII at both ends of the buffer.
    QFETCH(QByteArray, mark);
    QFETCH(bool, utf8);
    QString text;
    // The running number makes each line different, so a block that is lost, repeated or out of
    // place changes the text.
    for (int i = 0; text.size() < 6 * 1024 * 1024; ++i)
        text += QString::number(i) + QStringLiteral(" caf\u00e9\r\n");
    const QByteArray bytes = mark + (utf8 ? text.toUtf8() : text.toLatin1());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("list.txt"));
    writeFile(file, bytes);
    const QByteArray read = readWholeFile(file);
    QCOMPARE(read.size(), bytes.size());
    QVERIFY(read == bytes);
    bool ok = false;
    const QString decoded = decodeFileText(read, &ok);
    QVERIFY(ok);
    // text never includes the mark, so equal sizes also show that decoding dropped it.
    QCOMPARE(decoded.size(), text.size());
    QVERIFY(decoded == text);
}

QTEST_GUILESS_MAIN(TestFileText)
#include "tst_filetext.moc"
