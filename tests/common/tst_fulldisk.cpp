/*
 * Saves over a small existing file when the new content cannot fit, then checks the message and
 * the bytes left behind. fileSizeLimit() uses the separate writer program, since the limit holds
 * for the whole process that sets it; fullFilesystem() saves from this process into a small tmpfs
 * that it mounts and fills. Both share the rows of fileSizeLimit_data().
 */
#include "common/fileerror.h"
#include "common/inifile.h"
#include "saved/files/datafile.h"
#include "saved/files/gridfile.h"
#include "saved/model/savedtable.h"
#include "saved/model/savedtablegrid.h"
#include "testfiles.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/mount.h>

namespace {

// Holds the WorkingDir key that both tests try to replace with 3000 characters.
const QByteArray kSettings = "[SETTINGS]\r\nWorkingDir=/old/\r\nDataColsCCBX=1,1,\r\n";

QByteArray savedList()
{
    SavedTable table;
    table.setRows({{QStringLiteral("shoes"), QStringLiteral("red boots")}}, {});
    return gridFileBytes(SavedTableGrid(table), table.columnWidths());
}

} // namespace

// A save that runs out of room fails, says why, and leaves the old file as it
// was, byte for byte: on a file-size limit, and on a filesystem filled to the
// last byte.
class TestFullDisk : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fileSizeLimit_data();
    void fileSizeLimit();
    void fullFilesystem_data();
    void fullFilesystem();
};

void TestFullDisk::fileSizeLimit_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("before");
    QTest::newRow("settings file") << "ini-once"
                                   << "torvane.ini" << kSettings;
    QTest::newRow("data file") << "data-once"
                               << "searchesdata.tvnd" << savedList();
}

void TestFullDisk::fileSizeLimit()
{
    QFETCH(QString, mode);
    QFETCH(QString, name);
    QFETCH(QByteArray, before);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    writeFile(path, before);

    // Both new files are a few kilobytes, written in one piece from memory.
    QProcess writer;
    // The new settings value alone is 3000 characters, so a limit of 1024 bytes is sure to be hit.
    writer.start(QStringLiteral(CRASHWRITER_EXE), {mode, path, QStringLiteral("1024")});
    QVERIFY2(writer.waitForFinished(30000), "the writer to fill its files");
    // The writer exits with 0 after a save and after a FileError alike; only its output tells
    // which. A 2 means that it could not set the limit or did not accept its arguments.
    QCOMPARE(writer.exitCode(), 0);
    const QString said = QString::fromLocal8Bit(writer.readAllStandardOutput()).trimmed();
    QVERIFY2(said != u"saved", "a cut file was reported as saved");
    QVERIFY2(said.contains(path), qPrintable(said));
    if (mode == u"data-once")
        QVERIFY2(said.contains(QStringLiteral("File too large")), qPrintable(said));
    QCOMPARE(readFile(path), before);
    // Hidden files are listed too, so a temporary file left behind by the failed save fails the
    // test.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
}

void TestFullDisk::fullFilesystem_data()
{
    fileSizeLimit_data();
}

void TestFullDisk::fullFilesystem()
{
    QFETCH(QString, mode);
    QFETCH(QString, name);
    QFETCH(QByteArray, before);
    QTemporaryDir dir;
    const QByteArray mountPoint = QFile::encodeName(dir.path());
    // Mounting needs privileges that ordinary users lack, hence the skip.
    if (::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=64k") != 0)
        QSKIP("a tmpfs cannot be mounted here; the file-size limit stands in for it");
    // Declared after dir and so run before its destructor: the mount is gone when the temporary
    // folder is removed.
    const auto unmount = qScopeGuard([&] { ::umount2(mountPoint.constData(), MNT_DETACH); });

    const QString path = dir.filePath(name);
    // Must come before the filler, while there is still room for the old file.
    writeFile(path, before);
    {
        QFile filler(dir.filePath(QStringLiteral("filler")));
        // Unbuffered, so that each write's result shows whether the filesystem took the bytes and
        // not just QFile's buffer.
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(512, 'x');
        // Ends at the first block refused or cut short. The filler file stays in place and holds
        // the room during the save.
        while (filler.write(block) == block.size()) {
        }
        QVERIFY(filler.write("x", 1) != 1); // full to the last byte
    }

    QString said;
    try {
        if (mode == u"ini-once") {
            IniFile(path).WriteString(QStringLiteral("SETTINGS"), QStringLiteral("WorkingDir"),
                                      QString(3000, u'c'));
        } else {
            SavedTable table;
            table.setRows({{QString(), QString(3000, u'c')}}, {});
            DataFile(path).save(table);
        }
        said = QStringLiteral("saved");
    } catch (const FileError& error) {
        said = error.message();
    }
    QVERIFY2(said != u"saved", "a cut file was reported as saved");
    QVERIFY2(said.contains(path), qPrintable(said));
    if (mode == u"data-once")
        QVERIFY2(said.contains(QStringLiteral("No space left on device")), qPrintable(said));
    QCOMPARE(readFile(path), before);
}

QTEST_GUILESS_MAIN(TestFullDisk)
#include "tst_fulldisk.moc"
