/*
 * Judges files and folders by owner and write permissions: the effective user or root must own
 * them, and neither group nor others may write. For a link, both its own folder and its target's
 * must pass.
 */
#include "common/trustedfolder.h"

#include <QFileInfo>

#include <unistd.h>

namespace {

bool ownedAndWritableByNoOneElse(const QFileInfo& info)
{
    const bool owner = info.ownerId() == ::geteuid() || info.ownerId() == 0;
    return owner && !(info.permissions() & (QFileDevice::WriteGroup | QFileDevice::WriteOther));
}

} // namespace

bool isTrustedFolder(const QString& folder)
{
    const QFileInfo info(folder);
    return info.isDir() && ownedAndWritableByNoOneElse(info);
}

bool isTrustedFile(const QString& file)
{
    // The link's target is what is loaded; its own folder must be safe too.
    const QString target = QFileInfo(file).canonicalFilePath();
    // canonicalFilePath() is empty for a missing file or a dangling link.
    if (target.isEmpty())
        return false;
    const QFileInfo info(target);
    return info.isFile() && ownedAndWritableByNoOneElse(info) &&
           isTrustedFolder(info.absolutePath()) && isTrustedFolder(QFileInfo(file).absolutePath());
}
