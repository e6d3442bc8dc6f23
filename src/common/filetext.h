#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringView>

#include <memory>

// Reading text files: the whole file in one read, decoded as its byte-order
// mark says, split into lines the way every reader of ours does.

// The largest file the program reads: far above a list of a million phrases
// (about 110 MB as a data file).
inline constexpr qint64 kMaxFileSize = qint64(1) << 30;

// The file's bytes. Throws FileError "Cannot open file" when it cannot be
// read, when it is not a regular file (a link to one is fine: devices, pipes
// and folders are refused before anything is read) or when it holds more than
// limit bytes, which the message names.
QByteArray readWholeFile(const QString& path, qint64 limit = kMaxFileSize);

// The file opened for reading after the same checks, for a reader that takes
// it a range at a time. Throws as readWholeFile does.
std::unique_ptr<QFile> openFileToRead(const QString& path, qint64 limit = kMaxFileSize);

// Up to size bytes of the opened file from offset at, fewer only where the
// file ends, by positioned reads, so that several threads may read one file at
// once. Throws FileError "Cannot open file" when the file cannot be read.
qint64 ReadFileAt(const QFile& file, char* into, qint64 size, qint64 at);

// Text of a file: UTF-8, UTF-16LE or UTF-16BE after their byte-order marks;
// without one, UTF-8 when the bytes are valid UTF-8 (the usual form on Linux),
// otherwise the 8-bit code page. ok becomes false when the bytes cannot be
// decoded as the mark says (a UTF-16 file cut in the middle of a character).
QString decodeFileText(const QByteArray& bytes, bool* ok = nullptr);

// Calls f(QStringView line) for every line of text. Lines end at CR LF, at a
// lone CR and at a lone LF; a last line without a line end counts, and a final
// line end does not start an empty line.
template <typename F> void forEachLine(QStringView text, F&& f)
{
    // Lines nearly always end in CR LF: find each LF with Qt's vectorised
    // search, then look for a lone CR only within the line before it.
    const qsizetype n = text.size();
    qsizetype start = 0;
    qsizetype lf = -1;
    while (start < n) {
        if (lf < start) {
            lf = text.indexOf(u'\n', start);
            if (lf < 0)
                lf = n;
        }
        qsizetype end = lf;
        if (end > start && text[end - 1] == u'\r')
            --end;
        const qsizetype cr = text.sliced(start, end - start).indexOf(u'\r');
        if (cr >= 0) {
            // A lone CR ends a line of its own.
            f(text.sliced(start, cr));
            start += cr + 1;
            continue;
        }
        f(text.sliced(start, end - start));
        start = lf + 1;
    }
}
