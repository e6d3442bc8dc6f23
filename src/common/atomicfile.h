#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QIODevice;

// The one way the program saves a file: every save of the settings file, the
// data file and the user's files goes through here.

// Who may read the file the save makes: the user's own lists and settings
// are for the user alone; a file the user saves elsewhere gets the usual
// permissions.
enum class FileAccess
{
    Usual,
    OwnerOnly
};

// Writes the bytes that write() produces to path so that the file is either
// the old one or the whole new one, whatever happens meanwhile (the new file
// is written beside the old one and renamed over it). Throws FileError
// "Cannot create file" with the system's reason when the file cannot be
// written, the disk full included; write() may throw too, and the old file
// then stays as it was.
void writeFileAtomically(const QString& path, const std::function<void(QIODevice&)>& write,
                         FileAccess access = FileAccess::Usual);

// The same for bytes already in memory.
void writeFileAtomically(const QString& path, const QByteArray& bytes,
                         FileAccess access = FileAccess::Usual);
