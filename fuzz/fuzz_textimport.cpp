// Imports any bytes as a text file: decoding and splitting must not crash, and
// no piece may hold a separator or a quote.

#include "common/filetext.h"
#include "saved/textfiles.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    bool ok = true;
    const QString text = DecodeFileText(bytes, &ok);
    const QStringList pieces = ImportPieces(text);
    for (const QString& piece : pieces) {
        // A piece of nothing but quotes is collected empty; adding skips it.
        if (piece.contains(u'"') || piece.contains(u',') || piece.contains(u'\r') ||
            piece.contains(u'\n'))
            std::abort();
    }
    // Exported and imported again, the phrases can only merge, never multiply.
    if (ImportPieces(DecodeFileText(PhraseFileBytes(pieces))).size() > pieces.size())
        std::abort();
    return 0;
}
