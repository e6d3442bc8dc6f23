/*
 * Sends file-name questions through one replaceable FileDialogs pointer, which starts at a static
 * object backed by Qt. That object builds a dialog with the create functions below, runs it
 * modally and gives back the first chosen path. askSaveFileName uses the same pointer, so an
 * installed implementation serves it too.
 */
#include "widgets/filedialogs.h"

#include "common/messages.h"
#include "common/text.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include <memory>

namespace {

QString chosenFile(QFileDialog* dialog)
{
    // Deletes the dialog on either return. Left to its parent, a dialog would stay alive as long
    // as the window does, one more for each question.
    std::unique_ptr<QFileDialog> owner(dialog);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return QString();
    return dialog->selectedFiles().constFirst();
}

class QtFileDialogs final : public FileDialogs
{
public:
    QString getSaveFileName(QWidget* parent, const QString& dir, const QString& fileName,
                            const QString& filter) override
    {
        return chosenFile(createSaveFileDialog(parent, dir, fileName, filter));
    }
    QString getOpenFileName(QWidget* parent, const QString& dir, const QString& filter) override
    {
        return chosenFile(createOpenFileDialog(parent, dir, filter));
    }
};

QtFileDialogs qtDialogs;
FileDialogs* current = &qtDialogs;

} // namespace

void installFileDialogs(FileDialogs* dialogs)
{
    // The pointer is only borrowed: the installed object must stay alive until another one, or
    // nullptr, is installed.
    current = dialogs ? dialogs : &qtDialogs;
}

FileDialogs& fileDialogs()
{
    return *current;
}

QFileDialog* createSaveFileDialog(QWidget* parent, const QString& dir, const QString& fileName,
                                  const QString& filter)
{
    auto* dialog = new QFileDialog(parent, QString(), dir, filter);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // Replacing an existing file needs the user's yes.
    dialog->setOption(QFileDialog::DontConfirmOverwrite, false);
    // The name is joined to dir first; QDir::filePath() gives an absolute fileName back unchanged.
    if (!fileName.isEmpty())
        dialog->selectFile(QDir(dir).filePath(fileName));
    return dialog;
}

QFileDialog* createOpenFileDialog(QWidget* parent, const QString& dir, const QString& filter)
{
    auto* dialog = new QFileDialog(parent, QString(), dir, filter);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    return dialog;
}

QString askSaveFileName(QWidget* parent, const QString& dir, const QString& fileName,
                        const QString& filter, const QString& ext)
{
    const QString chosen = fileDialogs().getSaveFileName(parent, dir, fileName, filter);
    if (chosen.isEmpty())
        return {};
    const QString forced = ForceExtension(chosen, ext);
    // Asked only when the extension changed the name, or the user would answer the same question
    // twice.
    if (forced != chosen && QFileInfo::exists(forced) &&
        !ConfirmMessage(QFileInfo(forced).fileName() +
                        QStringLiteral(" already exists. Do you want to replace it?")))
        return {};
    return forced;
}
