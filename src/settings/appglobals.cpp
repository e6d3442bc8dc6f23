/*
 * Fills the application-wide strings at start, settles which folder holds the user's settings and
 * data files, and supplies the built-in saved searches. initAppGlobals() drives it:
 * settingsFolder() picks and prepares the folder, the file paths are built from its answer, and
 * only then can WorkingDir be read from the settings file. SaveWorkingDir() and OpenWorkingDir()
 * go through SoftIniFile, so they need that call first. settingsFileToRead() follows the same
 * choice of folder without writing anything, so a change to one of the two belongs in the other as
 * well.
 */
#include "settings/appglobals.h"

#include "common/inifile.h"
#include "common/shellopen.h"
#include "common/trustedfolder.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryFile>

#include <algorithm>

#include <unistd.h>

QString SOFTVERSION;
QString CurDir;
QString SoftwareName;
QString SoftIniFile;
QString SearchesDataFile;
QString UserWordsFile;
QString WorkingDir;
QString ResourcesURL;
QString HelpURL;
QString DownloadURL;
QString VersionURL;
QString AddressRulesURL;
QString NorvaltURL;
QString SOFTCHECKEDVERSION;
quint32 myLightGreen = 0;

namespace {

QString withSeparator(const QString& folder)
{
    // cleanPath() drops a trailing slash except for the root, so "/opt/torvane/" and
    // "/opt/torvane" both give "/opt/torvane/", and "/" stays "/".
    const QString clean = QDir::cleanPath(folder);
    return clean.endsWith(u'/') ? clean : clean + u'/';
}

// The files that hold the user's settings and list, by name.
const QStringList& dataFileNames()
{
    // The settings file must stay first, because settingsFileToRead() takes the first entry.
    // initAppGlobals() builds the same three names separately, and the two places must agree.
    static const QStringList names{QStringLiteral("torvane.ini"),
                                   QString::fromUtf16(kSearchesDataFileName),
                                   QStringLiteral("torvane-words.txt")};
    return names;
}

// The user's own data files, for the user's eyes only.
void keepPrivate(const QString& file)
{
    const QFileInfo info(file);
    // A missing file is passed over, and so is one that belongs to another user, which a process
    // running as root could otherwise change.
    if (info.isFile() && info.ownerId() == ::geteuid())
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

bool canWriteIn(const QString& folder)
{
    // Asking the file system is the only reliable test: permissions, a
    // read-only mount and access control lists all have their say.
    QTemporaryFile probe(folder + QStringLiteral(".torvane-write-test-XXXXXX"));
    // The probe file is removed again when it goes out of scope on return.
    return probe.open();
}

QStringList buildDefaultSaved()
{
    QStringList list{QStringLiteral("keywords|free shipping")};
    // Puts the group before each site, so "etsy.com" in "ecommerce sites" becomes "ecommerce
    // sites|etsy.com".
    const auto group = [&list](const QString& name, const QStringList& sites) {
        for (const QString& site : sites)
            list << name + u'|' + site;
    };
    group(QStringLiteral("print-on-demand sites"),
          {"redbubble.com", "teespring.com", "zazzle.com", "cafepress.com", "spreadshirt.com",
           "society6.com", "teepublic.com", "printful.com", "printify.com", "gearbubble.com",
           "sunfrog.com", "threadless.com", "customink.com", "bonfire.com", "viralstyle.com",
           "teechip.com", "gooten.com", "gelato.com", "merchize.com"});
    group(QStringLiteral("ecommerce sites"),
          {"amazon.com", "ebay.com", "etsy.com", "shopify.com", "walmart.com", "aliexpress.com"});
    group(QStringLiteral("page builder sites"),
          {"wix.com", "squarespace.com", "weebly.com", "clickfunnels.com", "leadpages.com",
           "unbounce.com", "instapage.com", "carrd.co"});

    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(list.begin(), list.end(), collator);
    return list;
}

} // namespace

QString settingsFolder(const QString& programDir, const QString& dataDir)
{
    const QString program = withSeparator(programDir);
    // The order matters: the write test creates a file, so it runs only in a folder that has
    // passed the trust test.
    if (isTrustedFolder(program) && canWriteIn(program)) {
        for (const QString& name : dataFileNames())
            keepPrivate(program + name);
        return program;
    }
    const QString data = withSeparator(dataDir);
    QDir().mkpath(data);
    // Set at each call, also on a folder that already existed, and before the copying: a copy
    // starts with the permissions of its source, and the closed folder shields it until
    // keepPrivate() narrows them.
    QFile::setPermissions(data,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The list and settings the user kept beside the program come along,
    // once; the originals stay as they are.
    for (const QString& name : dataFileNames()) {
        // Decided file by file: a file already in the data folder is never replaced, while one
        // missing there is copied even if the others are present.
        if (QFileInfo(program + name).isFile() && !QFileInfo::exists(data + name))
            QFile::copy(program + name, data + name);
        keepPrivate(data + name);
    }
    return data;
}

QString settingsFileToRead(const QString& programDir, const QString& dataDir)
{
    const QString name = dataFileNames().constFirst();
    const QString program = withSeparator(programDir);
    // access() rather than a probe file, which would be a change; it also
    // answers "no" on a read-only mount.
    if (isTrustedFolder(program) && ::access(QFile::encodeName(program).constData(), W_OK) == 0)
        return program + name;
    // Reached when the program folder is unsuitable. Only the settings file matters here, so the
    // other data files are not looked at.
    const QString data = withSeparator(dataDir) + name;
    // Before the program's first start the file beside it is the one it would copy.
    if (!QFileInfo::exists(data) && QFileInfo(program + name).isFile())
        return program + name;
    return data;
}

void initAppGlobals(const QString& programDir, const QString& dataDir)
{
    SOFTVERSION = QStringLiteral(TORVANE_VERSION);
    CurDir = withSeparator(programDir);
    SoftwareName = QStringLiteral("torvane");
    // This may create the folder and copy files into it, so it has to come before the test for
    // SoftIniFile below, which then finds a settings file that was just copied.
    const QString folder = settingsFolder(programDir, dataDir);
    SoftIniFile = folder + SoftwareName + QStringLiteral(".ini");
    SearchesDataFile = folder + QString::fromUtf16(kSearchesDataFileName);
    UserWordsFile = folder + QStringLiteral("torvane-words.txt");
    // The value that stays when there is no settings file; with a file but no stored entry, the
    // CurDir default below gives the same result.
    WorkingDir = CurDir;

    const QString site = QStringLiteral("https://" TORVANE_MAKER_HOST);
    ResourcesURL = site + QStringLiteral("/resources.php");
    HelpURL = site + QStringLiteral("/apps/torvane/help.php");
    DownloadURL = site + QStringLiteral("/apps/torvane/download.php");
    VersionURL = site + QStringLiteral("/apps/torvane/version.php");
    AddressRulesURL = site + QStringLiteral("/apps/torvane/address-rules.json");
    NorvaltURL = site + QStringLiteral("/");

    if (QFile::exists(SoftIniFile)) {
        WorkingDir = IniFile(SoftIniFile)
                         .ReadString(QStringView(kSettingsSection).toString(),
                                     QStringLiteral("WorkingDir"), CurDir);
    }
    myLightGreen = 0xFFC1EE75; // alpha 255, red 193, green 238, blue 117
}

const QStringList& defaultSaved()
{
    // Built by the first call and shared by later ones, so the sort order keeps the locale in
    // force at that moment.
    static const QStringList list = buildDefaultSaved();
    return list;
}

void SaveWorkingDir()
{
    IniFile(SoftIniFile)
        .WriteString(QStringView(kSettingsSection).toString(), QStringLiteral("WorkingDir"),
                     WorkingDir);
}

void OpenWorkingDir()
{
    // "NONE" marks a missing entry, so that the current WorkingDir, which may not have been saved
    // yet, can take its place.
    QString folder = IniFile(SoftIniFile)
                         .ReadString(QStringView(kSettingsSection).toString(),
                                     QStringLiteral("WorkingDir"), QStringLiteral("NONE"));
    if (folder == u"NONE")
        folder = WorkingDir;
    ShellOpen(folder);
}
