/*
 * Gives a test its own set of desktop entries and a log of browser launches. The constructor
 * points three environment variables into a temporary folder, so it must run before the tested
 * code looks for entries; the variables belong to the whole process, so one fixture at a time. A
 * test writes entries with writeEntry, lets the code run, and reads back with launches() what the
 * fake browser was given.
 */
#pragma once

#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// Desktop entries in a temporary XDG_DATA_HOME and XDG_DATA_DIRS, and the
// launches the fake browser logged.
class BrowserFixture
{
public:
    BrowserFixture()
    {
        m_log = m_dir.filePath(QStringLiteral("launches.log"));
        qputenv("XDG_DATA_HOME", QFile::encodeName(home()));
        // The list is parted by colons and the earlier folder wins, so an entry in system1 hides
        // one of the same id in system2.
        qputenv("XDG_DATA_DIRS", QFile::encodeName(system1() + u':' + system2()));
        qputenv("TORVANE_FAKE_BROWSER_LOG", QFile::encodeName(m_log));
    }
    ~BrowserFixture()
    {
        qunsetenv("XDG_DATA_HOME");
        qunsetenv("XDG_DATA_DIRS");
        qunsetenv("TORVANE_FAKE_BROWSER_LOG");
    }

    bool isValid() const { return m_dir.isValid(); }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString home() const { return m_dir.filePath(QStringLiteral("home")); }
    QString system1() const { return m_dir.filePath(QStringLiteral("sys1")); }
    QString system2() const { return m_dir.filePath(QStringLiteral("sys2")); }

    // Writes dataFolder/applications/relativePath with the given lines.
    static void writeEntry(const QString& dataFolder, const QString& relativePath,
                           const QByteArray& text)
    {
        const QString file = dataFolder + QStringLiteral("/applications/") + relativePath;
        // relativePath may hold folders of its own, as in vendor/chromium.desktop, so the whole
        // path is made.
        QDir().mkpath(QFileInfo(file).absolutePath());
        writeFile(file, text);
    }

    // An entry for a https handler named name running exec.
    static QByteArray browserEntry(const QByteArray& name, const QByteArray& exec,
                                   const QByteArray& extra = {})
    {
        // extra comes last, so it can add keys such as Hidden=true to this group or begin a new
        // one.
        return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + exec +
               "\nMimeType=text/html;x-scheme-handler/http;x-scheme-handler/https;\n" + extra;
    }

    // The arguments of every launch the fake browser logged, in order.
    QList<QStringList> launches() const
    {
        QList<QStringList> out;
        QStringList current;
        const QString text = QString::fromUtf8(readFile(m_log));
        for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
            // A launch counts only once its closing line is there. An empty argument leaves an
            // empty line, which the split skips, so it does not show in the list.
            if (line == u"--end of launch--") {
                out << current;
                current.clear();
            } else {
                current << line;
            }
        }
        return out;
    }

private:
    QTemporaryDir m_dir;
    QString m_log;
};
