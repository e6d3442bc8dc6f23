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
    if (!ansi.hasError())
        return bytes;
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
    QSet<QString> seen;
    ForEachLine(text, [&](QStringView line) {
        for (QStringView piece : line.split(u',')) {
            const QString candidate = Trim(piece.toString());
            if (candidate.isEmpty() || seen.contains(candidate.toCaseFolded()))
                continue;
            QString unquoted = candidate;
            unquoted.remove(u'"');
            seen.insert(unquoted.toCaseFolded());
            collected.append(unquoted);
        }
    });
    return collected;
}

QStringList ReadPhraseFile(const QString& path)
{
    return ImportPieces(DecodeFileText(ReadWholeFile(path)));
}
