// Imports any bytes as a text file: decoding and splitting must not crash, no
// piece may hold a separator or a quote, and the file read a small window at
// a time must give the pieces of the bytes decoded whole.

#include "common/filetext.h"
#include "saved/files/textfiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    bool ok = true;
    const QString text = decodeFileText(bytes, &ok);
    const QStringList pieces = importPieces(text);
    for (const QString& piece : pieces) {
        // A piece of nothing but quotes is collected empty; adding skips it.
        if (piece.contains(u'"') || piece.contains(u',') || piece.contains(u'\r') ||
            piece.contains(u'\n'))
            std::abort();
    }
    static const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("phrases.txt"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort();
    file.close();
    if (readPhraseFile(path, {}, {}, 16) != pieces)
        std::abort();
    // Exported and imported again, the phrases can only merge, never multiply.
    if (importPieces(decodeFileText(phraseFileBytes(pieces))).size() > pieces.size())
        std::abort();
    return 0;
}
