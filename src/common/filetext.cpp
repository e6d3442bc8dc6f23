/*
 * Reads files into memory and turns their bytes into text. openFileToRead makes the checks and
 * opens the file; readWholeFile builds on it and returns the bytes, which decodeFileText can then
 * decode without touching the file. ReadFileAt serves readers that keep the file open and fetch
 * ranges. Failures to open or read are thrown as FileError, while undecodable text is reported
 * only through a flag.
 */
#include "common/filetext.h"

#include "common/codepage.h"
#include "common/fileerror.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cerrno>

#include <unistd.h>

namespace {

QString decodeWith(QStringConverter::Encoding encoding, QByteArrayView bytes, bool* ok)
{
    // Stateless makes a UTF-8 character cut off at the end count as an error instead of being held
    // for a later call.
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    // requiredSpace gives an upper bound, so the text is cut to what was really written.
    QString text(decoder.requiredSpace(bytes.size()), Qt::Uninitialized);
    const QChar* end = decoder.appendToBuffer(text.data(), bytes);
    text.truncate(end - text.constData());
    *ok = !decoder.hasError();
    return text;
}

FileError tooLarge(const QString& path, qint64 size, qint64 limit)
{
    return FileError(describeFileProblem(
        "Cannot open file", path,
        QStringLiteral("The file is too large (%1 bytes; at most %2)").arg(size).arg(limit)));
}

} // namespace

std::unique_ptr<QFile> openFileToRead(const QString& path, qint64 limit)
{
    // A device, a pipe or a folder under a file's name would never end, or
    // block the window while it waits; a link to a regular file is fine.
    const QFileInfo info(path);
    // A missing file passes both checks, so that open() fails and supplies the system's reason.
    if (info.exists() && !info.isFile())
        throw FileError(
            describeFileProblem("Cannot open file", path, QStringLiteral("Not a regular file")));
    if (info.exists() && info.size() > limit)
        throw tooLarge(path, info.size(), limit);
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        throw FileError(describeFileProblem("Cannot open file", path, file->errorString()));
    return file;
}

QByteArray readWholeFile(const QString& path, qint64 limit)
{
    const std::unique_ptr<QFile> file = openFileToRead(path, limit);
    QByteArray bytes;
    const qint64 expected = file->size();
    // A file that reports size 0, as many under /proc do, skips this and is read by readAll()
    // below.
    if (expected > 0 && expected <= limit) {
        bytes = QByteArray(expected, Qt::Uninitialized);
        const qint64 got = file->read(bytes.data(), expected);
        // A failed read returns -1; the bytes are then emptied and the error check below throws.
        bytes.truncate(qMax<qint64>(got, 0));
    }
    // What the file grew by meanwhile, if anything.
    if (file->error() == QFileDevice::NoError)
        bytes += file->readAll();
    if (file->error() != QFileDevice::NoError)
        throw FileError(describeFileProblem("Cannot open file", path, file->errorString()));
    // Checked again because the file may have grown since it was opened.
    if (bytes.size() > limit)
        throw tooLarge(path, bytes.size(), limit);
    return bytes;
}

qint64 ReadFileAt(const QFile& file, char* into, qint64 size, qint64 at)
{
    qint64 done = 0;
    while (done < size) {
        // pread takes its own offset and leaves the file position alone. After a short read the
        // loop asks for the rest: 60 of 100 bytes from offset 50 leaves 40 from offset 110.
        const ssize_t got =
            ::pread(file.handle(), into + done, size_t(size - done), off_t(at + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw FileError(
                describeFileProblem("Cannot open file", file.fileName(), qt_error_string()));
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

QString decodeFileText(const QByteArray& bytes, bool* ok)
{
    bool fine = true;
    QString text;
    const QByteArrayView view(bytes);
    if (view.startsWith("\xFF\xFE")) {
        const QByteArrayView body = view.sliced(2);
        // An odd byte left at the end is half a unit: 5 bytes give two units and a failure.
        fine = body.size() % 2 == 0;
        // Qt stores text as UTF-16 in the machine's byte order; on a
        // little-endian machine this is one copy.
        if (QSysInfo::ByteOrder == QSysInfo::LittleEndian)
            text = QString(reinterpret_cast<const QChar*>(body.data()), body.size() / 2);
        else
            text = decodeWith(QStringConverter::Utf16LE, body, &fine);
    } else if (view.startsWith("\xFE\xFF")) {
        const QByteArrayView body = view.sliced(2);
        text = decodeWith(QStringConverter::Utf16BE, body, &fine);
        fine = fine && body.size() % 2 == 0;
    } else if (view.startsWith("\xEF\xBB\xBF")) {
        text = decodeWith(QStringConverter::Utf8, view.sliced(3), &fine);
    } else {
        // Invalid UTF-8 is no failure here, so fine stays true: a lone byte E9 is read as é from
        // the code page.
        bool utf8 = false;
        text = decodeWith(QStringConverter::Utf8, view, &utf8);
        if (!utf8)
            text = fromAnsi(bytes);
    }
    if (ok)
        *ok = fine;
    return text;
}
