#include "common/atomicfile.h"

#include "common/fileerror.h"

#include <QSaveFile>

namespace {

QString describe(const char* what, const QString& path, const QString& reason)
{
    return QLatin1String(what) + QStringLiteral(" \"") + path + QStringLiteral("\". ") + reason;
}

} // namespace

void WriteFileAtomically(const QString& path, const std::function<void(QIODevice&)>& write)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw FileError(describe("Cannot create file", path, file.errorString()));
    write(file);
    // QSaveFile remembers a failed write and then refuses to commit, so one
    // check at the end covers every write before it.
    if (!file.commit())
        throw FileError(describe("Cannot create file", path, file.errorString()));
}

void WriteFileAtomically(const QString& path, const QByteArray& bytes)
{
    WriteFileAtomically(path, [&bytes](QIODevice& out) { out.write(bytes); });
}
