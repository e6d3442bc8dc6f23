#include "saved/textfiles.h"

#include "common/atomicfile.h"
#include "common/filetext.h"
#include "common/grid.h"
#include "common/text.h"
#include "saved/phraseset.h"

#include <QStringEncoder>

QStringList PhrasesForExport(const Grid& grid)
{
    QStringList phrases;
    const int rows = grid.RowCount();
    for (int row = 1; row < rows; ++row) {
        const QString phrase = Trim(grid.Cells(1, row));
        if (!phrase.isEmpty())
            phrases.append(phrase);
    }
    return phrases;
}

QByteArray PhraseFileBytes(const QStringList& phrases)
{
    QString text;
    for (const QString& phrase : phrases)
        text += phrase + QStringLiteral("\r\n");
    QStringEncoder ansi("windows-1252");
    const QByteArray bytes = ansi.encode(text);
    // The code page only where the import reads it back as written: bytes
    // that happen to form UTF-8 ("Ã©") or a byte-order mark ("ÿþ") would not.
    if (!ansi.hasError()) {
        bool decoded = false;
        if (DecodeFileText(bytes, &decoded) == text && decoded)
            return bytes;
    }
    QStringEncoder utf8(QStringConverter::Utf8, QStringConverter::Flag::WriteBom);
    return utf8.encode(text);
}

void WritePhraseFile(const QString& path, const QStringList& phrases)
{
    WriteFileAtomically(path, PhraseFileBytes(phrases));
}

QStringList ImportPieces(const QString& text, std::stop_token stop)
{
    // Room for a piece per line that holds one, from the start: growing a
    // large list step by step costs fresh memory at every step, and blank
    // lines must cost none.
    qsizetype lines = 0;
    ForEachLine(text, [&lines](QStringView line) {
        if (!TrimView(line).isEmpty())
            ++lines;
    });
    QStringList collected;
    collected.reserve(lines);
    // The collected pieces, case-folded. The set keeps no copies: a folded
    // text is the piece's own when folding changes nothing, as is usual, and
    // is otherwise kept alive in foldedCopies.
    PhraseSet seen;
    seen.reserve(lines);
    QList<QString> foldedCopies;
    // Asked every few thousand lines, so that a cancelled import ends soon;
    // the lines left are then only stepped over.
    qsizetype read = 0;
    bool stopped = false;
    ForEachLine(text, [&](QStringView line) {
        if (!stopped && ++read % 4096 == 0)
            stopped = stop.stop_requested();
        if (stopped)
            return;
        for (QStringView piece : line.tokenize(u',')) {
            const QStringView candidate = TrimView(piece);
            if (candidate.isEmpty())
                continue;
            QString whole = candidate.toString();
            QString folded = whole.toCaseFolded();
            if (seen.contains(folded))
                continue;
            if (whole.contains(u'"')) {
                whole.remove(u'"');
                folded = whole.toCaseFolded();
            }
            collected.append(std::move(whole));
            if (folded.constData() == collected.back().constData()) {
                seen.insert(collected.back());
            } else {
                foldedCopies.append(std::move(folded));
                seen.insert(foldedCopies.back());
            }
        }
    });
    return collected;
}

QStringList ReadPhraseFile(const QString& path, std::stop_token stop)
{
    return ImportPieces(DecodeFileText(ReadWholeFile(path)), stop);
}
