#pragma once

#include <QString>

class QFileDialog;
class QWidget;

// The open and save dialogs. Windows ask through fileDialogs(); the desktop
// program uses Qt's file dialogs, tests install a scripted stand-in.
class FileDialogs
{
public:
    virtual ~FileDialogs() = default;
    // Empty text when the user cancels. filter uses Qt's form
    // "Text Files (*.txt);;All Files (*)". Save asks before overwriting an existing file.
    virtual QString getSaveFileName(QWidget* parent, const QString& dir, const QString& fileName,
                                    const QString& filter) = 0;
    virtual QString getOpenFileName(QWidget* parent, const QString& dir, const QString& filter) = 0;
};

// Installs the implementation used from now on; nullptr restores Qt's dialogs.
void installFileDialogs(FileDialogs* dialogs);

FileDialogs& fileDialogs();

// Asks for the name of a file to save and gives it with the extension ext
// forced on; since the dialog asked about the name the user typed, an
// existing file under the forced name is asked about once more. Empty when
// the user cancels either question.
QString askSaveFileName(QWidget* parent, const QString& dir, const QString& fileName,
                        const QString& filter, const QString& ext);

// The dialogs Qt's implementation shows, set up but not yet shown.
QFileDialog* createSaveFileDialog(QWidget* parent, const QString& dir, const QString& fileName,
                                  const QString& filter);
QFileDialog* createOpenFileDialog(QWidget* parent, const QString& dir, const QString& filter);
