/*
 * Checks where the program keeps its files and how it reads, saves and opens the working folder.
 * Each test starts with a new temporary tree made by init(), and initAppGlobals then sets the
 * global paths and WorkingDir from the two folders it is given. As these globals outlive a test,
 * each test that uses them calls initAppGlobals first, and calls it again to act out a second
 * start. Cases on access rights use a child process or a mounted file system, because permission
 * bits do not hold back root.
 */
#include "common/fileerror.h"
#include "common/inifile.h"
#include "fakes.h"
#include "settings/appglobals.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// settingsFolder() as an unprivileged user sees it: root writes everywhere,
// so the read-only case is checked in a child that gave up its rights.
QString settingsFolderAsNobody(const QString& programDir, const QString& dataDir)
{
    // The child writes its answer to fds[1] and the parent reads it from fds[0].
    int fds[2];
    // Failures come back as a text that is no folder, so the caller's comparison fails and shows
    // the reason.
    if (pipe(fds) != 0)
        return QStringLiteral("pipe failed");
    // A process that has given up root cannot take it back, so this happens in a child and the
    // tests after it keep their rights.
    const pid_t child = fork();
    if (child == 0) {
        ::close(fds[0]);
        // The group has to change first: once the user id is no longer root, the process may not
        // change its group.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(3);
        const QByteArray answer = settingsFolder(programDir, dataDir).toUtf8();
        const ssize_t written = ::write(fds[1], answer.constData(), size_t(answer.size()));
        // _exit leaves at once, without running exit handlers or flushing buffers copied from the
        // parent, which would otherwise print test output twice.
        _exit(written == answer.size() ? 0 : 4);
    }
    ::close(fds[1]);
    QByteArray answer;
    char buffer[512];
    // Reads until the end of the pipe, since an answer may arrive in pieces. That end comes only
    // when no write end is open, which is why the parent closed its own copy above.
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        answer.append(buffer, n);
    ::close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // The answer counts only when the child ended normally with code 0. A failed change of user
    // gives 3 and an incomplete write gives 4.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return QStringLiteral("child failed");
    return QString::fromUtf8(answer);
}

} // namespace

class TestAppGlobals : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init() before each test function and again before each data row, so rows do
    // not see each other's files.
    void init();
    void filesFollowTheProgramFolder();
    void readOnlyProgramFolderFallsBackToUserFolder();
    void firstRunWritesNothing();
    void listBesideTheProgramComesAlong_data();
    void listBesideTheProgramComesAlong();
    void dataFilesAreTheUsersAlone();
    void workingDirFromSettings_data();
    void workingDirFromSettings();
    void openWorkingDir_data();
    void openWorkingDir();
    void saveWorkingDir();
    void saveWorkingDirFailure();
    void defaultList();
    void fixedValues();

private:
    QString m_program;
    QString m_data;
    // Assigning a new folder destroys the old QTemporaryDir, which removes its tree from the disk.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestAppGlobals::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_program = m_dir->filePath(QStringLiteral("Apps/Tools"));
    // This folder is named but not created, so tests can tell whether the code under test made it.
    m_data = m_dir->filePath(QStringLiteral("home/.local/share/torvane"));
    QVERIFY(QDir().mkpath(m_program));
}

void TestAppGlobals::filesFollowTheProgramFolder()
{
    initAppGlobals(m_program, m_data);
    QCOMPARE(CurDir, m_program + u'/');
    QCOMPARE(SoftIniFile, m_program + QStringLiteral("/torvane.ini"));
    QCOMPARE(SearchesDataFile, m_program + QStringLiteral("/searchesdata.tvnd"));
    QCOMPARE(UserWordsFile, m_program + QStringLiteral("/torvane-words.txt"));
    // The user's folder must not appear when the program's own folder can be used.
    QVERIFY(!QDir(m_data).exists());
}

void TestAppGlobals::readOnlyProgramFolderFallsBackToUserFolder()
{
    // Let the unprivileged child reach the folders, but not write the program's.
    QFile::setPermissions(m_dir->path(), QFileDevice::Permissions(0x7777));
    QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("home"))));
    // Qt's permission flags use one hex digit for each class of user, so this is read, write and
    // execute for everyone, the same as mode 0777.
    for (const QString& folder : {m_dir->filePath("Apps"), m_dir->filePath("home")})
        QFile::setPermissions(folder, QFileDevice::Permissions(0x7777));
    // Read and enter for everyone, write for no one. Root can write there in spite of this.
    QFile::setPermissions(m_program, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                         QFileDevice::ReadOther | QFileDevice::ExeOther |
                                         QFileDevice::ReadGroup | QFileDevice::ExeGroup);

    // The child runs settingsFolder itself, so the next check also shows that the call creates the
    // user's folder.
    QCOMPARE(settingsFolderAsNobody(m_program, m_data), m_data + u'/');
    QVERIFY(QDir(m_data).exists());
    // A folder anyone may write is no place for the user's list either.
    QCOMPARE(settingsFolderAsNobody(m_dir->filePath("home"), m_data), m_data + u'/');
    // Whoever may write there keeps the files beside the program.
    QCOMPARE(settingsFolder(m_program, m_data), geteuid() == 0 ? m_program + u'/' : m_data + u'/');
}

void TestAppGlobals::listBesideTheProgramComesAlong_data()
{
    // Both rows must end in the user's folder, once because others could write beside the program
    // and once because nobody can.
    QTest::addColumn<bool>("readOnlyMount");
    QTest::newRow("a folder others may write") << false;
    QTest::newRow("a read-only filesystem") << true;
}

void TestAppGlobals::listBesideTheProgramComesAlong()
{
    // A program folder that cannot hold the user's data still holds the
    // user's list and settings from before: they come along to the user's
    // folder at the first start that needs them, and stay as they are.
    QFETCH(bool, readOnlyMount);
    const QByteArray ini = "[SETTINGS]\r\nWorkingDir=/lists/\r\n";
    const QByteArray list = "list bytes";
    writeFile(m_program + QStringLiteral("/torvane.ini"), ini);
    writeFile(m_program + QStringLiteral("/searchesdata.tvnd"), list);
    const QByteArray mountPoint = QFile::encodeName(m_program);
    // Set up before the mount, so a check that fails and returns early still unmounts. MNT_DETACH
    // works even while the mount is in use, and the temporary folder can then be removed.
    auto unmount = qScopeGuard([&] {
        if (readOnlyMount)
            ::umount2(mountPoint.constData(), MNT_DETACH);
    });
    if (readOnlyMount) {
        // A mount hides what is in the folder below it, so the files are moved aside first and
        // copied into the new file system afterwards.
        const QString copy = m_dir->filePath(QStringLiteral("copy"));
        QVERIFY(QDir().rename(m_program, copy));
        QVERIFY(QDir().mkpath(m_program));
        if (::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=64k") != 0) {
            // Nothing was mounted, so there is nothing to undo. Mounting needs rights that an
            // ordinary user lacks, hence the skip and not a failure.
            unmount.dismiss();
            QSKIP("a tmpfs cannot be mounted here");
        }
        for (const QString& name :
             {QStringLiteral("torvane.ini"), QStringLiteral("searchesdata.tvnd")})
            QVERIFY(QFile::copy(copy + u'/' + name, m_program + u'/' + name));
        // The file system is mounted writable, filled, and only then switched to read-only; the
        // other way round the copies would fail.
        QCOMPARE(
            ::mount("tmpfs", mountPoint.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k"),
            0);
    } else {
        QVERIFY(QFile::setPermissions(m_program, QFileDevice::Permissions(0x7777)));
    }

    initAppGlobals(m_program, m_data);
    QCOMPARE(SoftIniFile, m_data + QStringLiteral("/torvane.ini"));
    QCOMPARE(UserWordsFile, m_data + QStringLiteral("/torvane-words.txt"));
    QCOMPARE(readFile(SoftIniFile), ini);
    QCOMPARE(readFile(SearchesDataFile), list);
    // The copied settings are already used in this same start: WorkingDir comes from the file and
    // not from CurDir.
    QCOMPARE(WorkingDir, QStringLiteral("/lists/"));
    QCOMPARE(readFile(m_program + QStringLiteral("/torvane.ini")), ini);
    QCOMPARE(readFile(m_program + QStringLiteral("/searchesdata.tvnd")), list);

    // Once the user's folder has them, they are the user's: never copied again.
    writeFile(SearchesDataFile, "changed since");
    // A second start with the old list still beside the program must leave the changed one alone.
    initAppGlobals(m_program, m_data);
    QCOMPARE(readFile(SearchesDataFile), QByteArray("changed since"));
}

void TestAppGlobals::dataFilesAreTheUsersAlone()
{
    // Gives the nine permission bits, or -1 when the file cannot be looked up, which equals none
    // of the expected modes.
    const auto mode = [](const QString& path) {
        struct stat info = {};
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777)
                                                                       : -1;
    };
    // An old list, readable by anyone, is tightened at start.
    writeFile(m_program + QStringLiteral("/searchesdata.tvnd"), "old");
    // The mode is set outright because the one a new file gets depends on the umask of whoever
    // runs the tests.
    QCOMPARE(::chmod(QFile::encodeName(m_program + QStringLiteral("/searchesdata.tvnd")), 0644), 0);
    initAppGlobals(m_program, m_data);
    QCOMPARE(mode(SearchesDataFile), 0600);
    // New settings are made for the user alone.
    SaveWorkingDir();
    QCOMPARE(mode(SoftIniFile), 0600);
    // The user's folder, when it is used, too.
    QCOMPARE(::chmod(QFile::encodeName(m_program), 0777), 0);
    // With the program folder now open to all, this start moves to the user's folder, so
    // SearchesDataFile below is a different file from the one checked above.
    initAppGlobals(m_program, m_data);
    QCOMPARE(mode(m_data), 0700);
    QCOMPARE(mode(SearchesDataFile), 0600);
}

void TestAppGlobals::firstRunWritesNothing()
{
    initAppGlobals(m_program, m_data);
    QCOMPARE(WorkingDir, CurDir);
    QVERIFY(!QFile::exists(SoftIniFile));
    // Hidden entries are listed too, so a leftover temporary file with a leading dot would also be
    // noticed.
    QCOMPARE(QDir(m_program).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
}

void TestAppGlobals::workingDirFromSettings_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("expected"); // "<CurDir>" stands for the program's folder
    // The backslash before the line end belongs to the value: it neither escapes anything nor
    // joins the next line, and the CR is not part of the folder.
    QTest::newRow("stored folder")
        << QByteArray("[SETTINGS]\r\nWorkingDir=D:\\Data\\\r\n") << "D:\\Data\\";
    QTest::newRow("key in lower case")
        << QByteArray("[SETTINGS]\nworkingdir=/srv/lists/\n") << "/srv/lists/";
    QTest::newRow("other section ignored") << QByteArray("[OTHER]\nWorkingDir=/x/\n") << "<CurDir>";
    QTest::newRow("file without the key")
        << QByteArray("[SETTINGS]\nDataColsCCBX=1,1,\n") << "<CurDir>";
    // A key with an empty value is not the same as no key: WorkingDir becomes empty and does not
    // fall back to CurDir.
    QTest::newRow("empty value") << QByteArray("[SETTINGS]\nWorkingDir=\n") << "";
}

void TestAppGlobals::workingDirFromSettings()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, expected);
    // Written before initAppGlobals, which reads WorkingDir from it.
    writeFile(m_program + QStringLiteral("/torvane.ini"), ini);
    initAppGlobals(m_program, m_data);
    // CurDir differs in each run because it lies in the temporary folder, so the row can only name
    // it by a placeholder.
    QCOMPARE(WorkingDir, expected == u"<CurDir>" ? CurDir : expected);
}

void TestAppGlobals::openWorkingDir_data()
{
    // "<now>" and "<stored>" stand for two existing folders of the test.
    QTest::addColumn<QByteArray>("ini"); // empty: no settings file
    QTest::addColumn<QString>("opened"); // empty: nothing opened
    QTest::newRow("no file") << QByteArray() << "<now>";
    QTest::newRow("no key") << QByteArray("[SETTINGS]\nDataColsCCBX=1,1,\n") << "<now>";
    QTest::newRow("stored folder wins")
        << QByteArray("[SETTINGS]\nWorkingDir=<stored>\n") << "<stored>";
    // The value NONE is matched in capitals. The next row shows that none in small letters is
    // taken as a folder name.
    QTest::newRow("NONE means no key") << QByteArray("[SETTINGS]\nWorkingDir=NONE\n") << "<now>";
    QTest::newRow("none is a folder name, and no such folder")
        << QByteArray("[SETTINGS]\nWorkingDir=none\n") << "";
    QTest::newRow("empty value passed on, and nothing to open")
        << QByteArray("[SETTINGS]\nWorkingDir=\n") << "";
    QTest::newRow("a folder that is gone")
        << QByteArray("[SETTINGS]\nWorkingDir=/gone/away/\n") << "";
    QTest::newRow("a file, not a folder")
        << QByteArray("[SETTINGS]\nWorkingDir=<stored>/file.txt\n") << "";
    QTest::newRow("an address, not a folder")
        << QByteArray("[SETTINGS]\nWorkingDir=https://example.com/\n") << "";
}

void TestAppGlobals::openWorkingDir()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, opened);
    const QString now = m_dir->filePath(QStringLiteral("work/now"));
    const QString stored = m_dir->filePath(QStringLiteral("stored"));
    QVERIFY(QDir().mkpath(now) && QDir().mkpath(stored));
    writeFile(stored + QStringLiteral("/file.txt"), "x");
    initAppGlobals(m_program, m_data);
    // Written after initAppGlobals, so WorkingDir does not know the stored folder, and
    // OpenWorkingDir has to look in the file itself.
    if (!ini.isEmpty())
        writeFile(SoftIniFile, ini.replace("<stored>", QFile::encodeName(stored)));
    // Has a slash at the end, while the address expected below has none.
    WorkingDir = now + u'/';
    RecordingOpener opener;
    OpenWorkingDir();
    opened.replace(QStringLiteral("<now>"), now).replace(QStringLiteral("<stored>"), stored);
    QCOMPARE(opener.opened, opened.isEmpty() ? QStringList()
                                             : QStringList{QUrl::fromLocalFile(opened).toString()});
}

void TestAppGlobals::saveWorkingDir()
{
    initAppGlobals(m_program, m_data);
    // The comment and the other key must survive, and the new key joins the existing section with
    // the same line ending.
    writeFile(SoftIniFile, "; kept\n[SETTINGS]\nDataColsCCBX=0,1,\n");
    WorkingDir = QStringLiteral("/home/me/lists/");
    SaveWorkingDir();
    QFile f(SoftIniFile);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("; kept\n[SETTINGS]\nDataColsCCBX=0,1,\n"
                                     "WorkingDir=/home/me/lists/\n"));
    // A new start must read back what was saved, which covers writer and reader together.
    initAppGlobals(m_program, m_data);
    QCOMPARE(WorkingDir, QStringLiteral("/home/me/lists/"));
}

void TestAppGlobals::saveWorkingDirFailure()
{
    initAppGlobals(m_program, m_data);
    // Taking away write permission would not stop root, but a folder cannot be opened as a file by
    // anyone.
    QVERIFY(QDir().mkpath(SoftIniFile)); // a folder stands where the file should be
    try {
        SaveWorkingDir();
        // Reached when nothing was thrown. QFAIL records the failure and returns from the test.
        QFAIL("the write should have failed");
    } catch (const FileError& e) {
        QCOMPARE(e.message(), QStringLiteral("Unable to write to ") + SoftIniFile);
    }
}

void TestAppGlobals::defaultList()
{
    initAppGlobals(m_program, m_data);
    QCOMPARE(defaultSaved().size(), 34);
    const QStringList groups{"ecommerce sites", "keywords", "page builder sites",
                             "print-on-demand sites"};
    // The sizes add up to the total checked above: 6 + 1 + 8 + 19 = 34.
    const QList<int> sizes{6, 1, 8, 19};
    // Runs on through the whole list and is not reset for each group, so the groups must follow
    // one another without gaps and in this order.
    int at = 0;
    for (int g = 0; g < groups.size(); ++g) {
        QStringList phrases;
        for (int i = 0; i < sizes[g]; ++i, ++at) {
            QVERIFY2(defaultSaved()[at].startsWith(groups[g] + u'|'),
                     qPrintable(defaultSaved()[at]));
            phrases << defaultSaved()[at].section(u'|', 1);
        }
        // The phrases of a group must already be sorted without regard to case, so sorting a copy
        // may change nothing.
        QStringList sorted = phrases;
        sorted.sort(Qt::CaseInsensitive);
        QCOMPARE(phrases, sorted);
        // A set drops repeats, so an equal size means that no phrase occurs twice in its group.
        QCOMPARE(QSet<QString>(phrases.begin(), phrases.end()).size(), phrases.size());
    }
    // The first group fills the indexes 0 to 5, which puts the one keyword at 6.
    QCOMPARE(defaultSaved()[6], QStringLiteral("keywords|free shipping"));
}

void TestAppGlobals::fixedValues()
{
    initAppGlobals(m_program, m_data);
    QCOMPARE(SOFTVERSION, QStringLiteral("2.0.0.7"));
    QCOMPARE(SoftwareName, QStringLiteral("torvane"));
    QCOMPARE(myLightGreen, 0xFFC1EE75u);
    QVERIFY(SOFTCHECKEDVERSION.isEmpty());
    // The host is a string macro set outside this file and joined to the scheme at compile time,
    // so the expected addresses follow its value.
    const QString site = QStringLiteral("https://" TORVANE_MAKER_HOST);
    QCOMPARE(HelpURL, site + "/apps/torvane/help.php");
    QCOMPARE(DownloadURL, site + "/apps/torvane/download.php");
    QCOMPARE(VersionURL, site + "/apps/torvane/version.php");
    QCOMPARE(ResourcesURL, site + "/resources.php");
    QCOMPARE(NorvaltURL, site + "/");
}

QTEST_GUILESS_MAIN(TestAppGlobals)
#include "tst_appglobals.moc"
