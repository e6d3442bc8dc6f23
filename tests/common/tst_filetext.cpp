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
};

void TestFileText::readsRegularFilesAndLinks()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("list.txt"));
    writeFile(file, "a\r\nb\r\n");
    QCOMPARE(ReadWholeFile(file), QByteArray("a\r\nb\r\n"));
    const QString link = dir.filePath(QStringLiteral("synced.txt"));
    QVERIFY(QFile::link(file, link));
    QCOMPARE(ReadWholeFile(link), QByteArray("a\r\nb\r\n"));
    QCOMPARE(ReadWholeFile(file, 6), QByteArray("a\r\nb\r\n"));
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
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == u"zero") {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    } else if (kind == u"folder") {
        QVERIFY(QDir().mkdir(path));
    } else if (kind == u"sparse") {
        // A gigabyte and a byte that take no room on the disk.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(kMaxFileSize + 1));
    }
    try {
        ReadWholeFile(path);
        QFAIL("the file should have been refused");
    } catch (const FileError& error) {
        QVERIFY2(error.message().startsWith(QStringLiteral("Cannot open file \"") + path),
                 qPrintable(error.message()));
        QVERIFY2(error.message().contains(reason), qPrintable(error.message()));
    }
}

QTEST_GUILESS_MAIN(TestFileText)
#include "tst_filetext.moc"
