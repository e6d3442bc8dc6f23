#include "common/atomicfile.h"

#include "common/fileerror.h"

#include <QSaveFile>

#include <cerrno>
#include <cstring>

void writeFileAtomically(const QString& path, const std::function<void(QIODevice&)>& write,
                         FileAccess access)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw FileError(describeFileProblem("Cannot create file", path, file.errorString()));
    if (access == FileAccess::OwnerOnly)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    write(file);
    // QSaveFile keeps small writes in its buffer, and Qt 6.4's commit()
    // renames the new file over the old one even when writing out that buffer
    // fails (a full disk): flush and check first, and keep the old file.
    errno = 0;
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        // After a short write Qt reports "Unknown error"; the system's reason
        // is still in errno.
        const int code = errno;
        const QString reason =
            code != 0 ? QString::fromLocal8Bit(std::strerror(code)) : file.errorString();
        file.cancelWriting();
        throw FileError(describeFileProblem("Cannot create file", path, reason));
    }
    if (!file.commit())
        throw FileError(describeFileProblem("Cannot create file", path, file.errorString()));
}

void writeFileAtomically(const QString& path, const QByteArray& bytes, FileAccess access)
{
    writeFileAtomically(
        path, [&bytes](QIODevice& out) { out.write(bytes); }, access);
}
