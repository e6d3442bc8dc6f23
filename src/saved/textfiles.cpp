#include "saved/textfiles.h"

#include "common/grid.h"
#include "common/text.h"
#include "saved/filetext.h"

#include <QSet>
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

QStringList ImportPieces(const QString& text)
{
    QStringList collected;
    QSet<QString> seen; // collected pieces, case-folded
    ForEachLine(text, [&](QStringView line) {
        for (QStringView piece : line.tokenize(u',')) {
            const QStringView candidate = TrimView(piece);
            if (candidate.isEmpty())
                continue;
            const QString whole = candidate.toString();
            // Shares whole's text when folding changes nothing, as is usual.
            QString folded = whole.toCaseFolded();
            if (seen.contains(folded))
                continue;
            if (!whole.contains(u'"')) {
                collected.append(whole);
                seen.insert(std::move(folded));
                continue;
            }
            QString unquoted = whole;
            unquoted.remove(u'"');
            seen.insert(unquoted.toCaseFolded());
            collected.append(std::move(unquoted));
        }
    });
    return collected;
}

QStringList ReadPhraseFile(const QString& path)
{
    return ImportPieces(DecodeFileText(ReadWholeFile(path)));
}
