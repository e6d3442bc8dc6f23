/*
 * Judges a folder by its owner, compared with the effective user id, and its write bits;
 * non-folders fail.
 */
#include "common/trustedfolder.h"

#include <QFileInfo>

#include <unistd.h>

bool isTrustedFolder(const QString& folder)
{
    const QFileInfo info(folder);
    if (!info.isDir())
        return false;
    const bool owner = info.ownerId() == ::geteuid() || info.ownerId() == 0;
    return owner && !(info.permissions() & (QFileDevice::WriteGroup | QFileDevice::WriteOther));
}
