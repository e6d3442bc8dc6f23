/*
 * Checks the save and open dialogs and the seam through which the program asks for them. The Qt
 * dialogs are built and inspected but never run, so no user is needed. The other tests use
 * RecordingFileDialogs, which takes the place of the object behind fileDialogs() for as long as it
 * lives.
 */
#include "widgets/filedialogs.h"
#include "windowtest.h"

#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class TestFileDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void saveDialogAsksBeforeOverwriting();
    void openDialogWantsAnExistingFile();
    void fakeAnswersFromItsScript();
    void uninstallingRestoresQtDialogs();
};

void TestFileDialogs::saveDialogAsksBeforeOverwriting()
{
    QTemporaryDir dir;
    std::unique_ptr<QFileDialog> dialog(
        createSaveFileDialog(nullptr, dir.path(), QStringLiteral("searches.tvns"),
                             QStringLiteral("Saved searches (*.tvns);;All Files (*)")));
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
    QVERIFY(!dialog->testOption(QFileDialog::DontConfirmOverwrite));
    QCOMPARE(dialog->nameFilters(), (QStringList{"Saved searches (*.tvns)", "All Files (*)"}));
    // Canonical paths are compared because the temporary folder may be reached through a symbolic
    // link.
    QCOMPARE(QDir(dialog->directory()).canonicalPath(), QDir(dir.path()).canonicalPath());
    // value(0) gives an empty string when nothing is selected, so the comparison fails instead of
    // reading past the end.
    QCOMPARE(QFileInfo(dialog->selectedFiles().value(0)).fileName(),
             QStringLiteral("searches.tvns"));
}

void TestFileDialogs::openDialogWantsAnExistingFile()
{
    QTemporaryDir dir;
    std::unique_ptr<QFileDialog> dialog(
        createOpenFileDialog(nullptr, dir.path(), QStringLiteral("Text Files (*.txt)")));
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptOpen);
    QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
    QCOMPARE(dialog->nameFilters(), QStringList{"Text Files (*.txt)"});
    QCOMPARE(QDir(dialog->directory()).canonicalPath(), QDir(dir.path()).canonicalPath());
}

void TestFileDialogs::fakeAnswersFromItsScript()
{
    RecordingFileDialogs dialogs;
    // One answer for two dialogs: the save dialog takes it, and the open dialog finds the list
    // empty and returns an empty path, as if cancelled.
    dialogs.answers = {QStringLiteral("/tmp/a.tvns")};
    QCOMPARE(fileDialogs().getSaveFileName(nullptr, "/tmp", "a.tvns", "F (*.tvns)"),
             QStringLiteral("/tmp/a.tvns"));
    QVERIFY(fileDialogs().getOpenFileName(nullptr, "/home", "T (*.txt)").isEmpty());
    QCOMPARE(dialogs.asked.size(), 2);
    QVERIFY(dialogs.asked[0].save);
    QCOMPARE(dialogs.asked[0].fileName, QStringLiteral("a.tvns"));
    QVERIFY(!dialogs.asked[1].save);
    QCOMPARE(dialogs.asked[1].dir, QStringLiteral("/home"));
    QCOMPARE(dialogs.asked[1].filter, QStringLiteral("T (*.txt)"));
}

void TestFileDialogs::uninstallingRestoresQtDialogs()
{
    // Remembered before the fake exists, to compare with what fileDialogs() returns once the inner
    // block has destroyed it.
    FileDialogs* qtDialogs = &fileDialogs();
    {
        RecordingFileDialogs dialogs;
        QCOMPARE(&fileDialogs(), static_cast<FileDialogs*>(&dialogs));
    }
    QCOMPARE(&fileDialogs(), qtDialogs);
}

QTEST_MAIN(TestFileDialogs)
#include "tst_filedialogs.moc"
