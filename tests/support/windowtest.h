#pragma once

#include "fakes.h"
#include "settings/appglobals.h"
#include "widgets/filedialogs.h"

#include <QEvent>
#include <QList>
#include <QRect>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <cstdlib>

struct RecordedFileDialog
{
    bool save; // a save dialog; otherwise an open dialog
    QString dir;
    QString fileName; // the proposed name, for save dialogs
    QString filter;
};

class RecordingFileDialogs final : public FileDialogs
{
public:
    RecordingFileDialogs() { installFileDialogs(this); }
    ~RecordingFileDialogs() override { installFileDialogs(nullptr); }

    QString getSaveFileName(QWidget*, const QString& dir, const QString& fileName,
                            const QString& filter) override
    {
        asked.append({true, dir, fileName, filter});
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }
    QString getOpenFileName(QWidget*, const QString& dir, const QString& filter) override
    {
        asked.append({false, dir, QString(), filter});
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }

    QList<RecordedFileDialog> asked;
    QStringList answers; // the paths the next dialogs return, in order; cancelled when empty
};

// What every window test starts from: a new temporary folder as the program's
// folder (the per-user folder is its "data" subfolder), the application values
// set for it, every seam recording, the clock at noon on 15 March 2024, and a
// shown host window in the place of the main window, for windows that centre
// on it. Made anew for each test function.
class WindowTest
{
public:
    explicit WindowTest(const QRect& hostPlace = QRect(100, 80, 900, 700))
    {
        initAppGlobals(dir.path(), path(QStringLiteral("data")));
        host.setGeometry(hostPlace);
        host.show();
    }

    QString path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    RecordingMessages messages;
    RecordingOpener opener;
    RecordingClipboard clipboard;
    RecordingFileDialogs dialogs;
    FixedClock clock{QDateTime(QDate(2024, 3, 15), QTime(12, 0))};
    QWidget host;
};

// Notes whether a widget has been painted.
class PaintWatcher : public QObject
{
public:
    bool painted = false;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(watched, event);
    }
};

// The child of window with this object name: windows keep their controls to
// themselves, and tests find them as a user does, by what they are. A name
// that is not there ends the test run, naming it.
template <typename T> T* child(const QObject* window, const char* name)
{
    T* found = window->findChild<T*>(QLatin1String(name));
    if (!found) {
        qCritical("no %s named %s", T::staticMetaObject.className(), name);
        std::abort();
    }
    return found;
}
