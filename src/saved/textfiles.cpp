#include "saved/textfiles.h"

#include "common/atomicfile.h"
#include "common/filetext.h"
#include "common/grid.h"
#include "common/largepages.h"
#include "common/text.h"
#include "common/textblocks.h"
#include "saved/casefold.h"
#include "saved/phraseset.h"
#include "saved/splitwork.h"
#include "saved/workprogress.h"

#include <QStringEncoder>
#include <QVarLengthArray>

#include <emmintrin.h>

#include <bit>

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

namespace {

// The pieces of a part of the text in order, each with what the duplicate
// test needs, made by one thread while another makes the next part's.
struct PartPieces
{
    QStringList texts;            // folded, quotes in place: the texts looked for
    TextBlocks blocks;            // where the pieces are made, side by side
    std::vector<quint32> checked; // hashes of the texts looked for
    std::vector<quint32> kept;    // hashes of the texts then remembered: folded, quotes removed
    // The pieces that are not their texts looked for (letters folded or
    // quotes removed), in order; a null kept text is the one looked for.
    struct Folded
    {
        qsizetype index;
        QString piece; // trimmed, double quotes removed
        QString kept;
    };
    std::vector<Folded> folded;
    bool quoted = false; // some piece had double quotes removed
};

// Files of a million lines are cut up here: one plain loop over the units
// finds the line ends and commas, and tells along the way whether a piece has
// letters to fold or quotes to remove, which most pieces have not.
void gatherPieces(QStringView text, PartPieces& part, std::stop_token stop)
{
    const char16_t* units = text.utf16();
    const qsizetype size = text.size();
    const auto endsField = [](char16_t c) { return c == u',' || c == u'\n' || c == u'\r'; };

    // Room for a piece per line that holds one, from the start: growing a
    // large list step by step costs fresh memory at every step, and blank
    // lines must cost none.
    qsizetype lines = 0;
    bool filled = false;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = units[i];
        if (c == u'\n' || c == u'\r') {
            lines += filled;
            filled = false;
        } else {
            // What TrimView() would leave: more than the space and the
            // control units below it.
            filled = filled || c > 32;
        }
    }
    lines += filled;
    ReserveLarge(part.texts, lines);
    // The pieces are the text less its commas, line ends and blanks.
    part.blocks.expect(size);
    part.checked.reserve(size_t(lines));
    part.kept.reserve(size_t(lines));

    QVarLengthArray<char16_t, 256> lowered;
    // Asked every few thousand lines, so that a cancelled import ends soon.
    qsizetype read = 0;
    filled = false;
    for (qsizetype at = 0; at < size; ++at) {
        const qsizetype begin = at;
        bool quote = false;
        bool upper = false;
        bool wide = false;
        for (; at < size && !endsField(units[at]); ++at) {
            const char16_t c = units[at];
            quote = quote || c == u'"';
            upper = upper || (c >= u'A' && c <= u'Z');
            wide = wide || c >= 0x80;
        }
        const QStringView candidate = TrimView(QStringView(units + begin, at - begin));
        if (!candidate.isEmpty()) {
            filled = true;
            QString piece = part.blocks.make(candidate);
            QString checked = piece;
            if (wide) {
                checked = piece.toCaseFolded();
            } else if (upper) {
                // ASCII folds unit by unit, made where the pieces are.
                lowered.resize(candidate.size());
                for (qsizetype i = 0; i < candidate.size(); ++i)
                    lowered[i] = foldUnit(candidate.utf16()[i]);
                checked = part.blocks.make(QStringView(lowered.data(), lowered.size()));
            }
            QString kept = checked;
            if (quote) {
                piece.remove(u'"');
                kept = piece.toCaseFolded();
                part.quoted = true;
            }
            part.checked.push_back(PhraseSet::hashOf(checked));
            part.kept.push_back(kept.constData() == checked.constData() ? part.checked.back()
                                                                        : PhraseSet::hashOf(kept));
            if (piece.constData() != checked.constData()) {
                // Where one piece has capitals, most do: the room is reserved
                // whole, touched only as far as it is used.
                if (part.folded.empty())
                    part.folded.reserve(size_t(lines));
                part.folded.push_back({part.texts.size(), std::move(piece),
                                       kept.constData() == checked.constData() ? QString() : kept});
            }
            part.texts.append(std::move(checked));
        }
        if (at < size && units[at] == u',')
            continue;
        // A line ends here.
        if (filled && ++read % 4096 == 0) {
            if (stop.stop_requested())
                return;
            ReportProgress(read, lines);
        }
        filled = false;
    }
}

// The pieces of a text held here alone: it is let go once cut up, so that
// the memory it took serves what comes next.
QStringList piecesOf(QString text, std::stop_token stop, const std::function<void(qsizetype)>& cut)
{
    // Each part of a long text is cut up on a core of its own; a part ends
    // after a line feed, which always ends a line.
    const int partCount = workParts(text.size() / 16);
    std::vector<qsizetype> cuts{0};
    for (int p = 1; p < partCount; ++p) {
        const qsizetype lf = text.indexOf(u'\n', qMax(cuts.back(), text.size() * p / partCount));
        cuts.push_back(lf < 0 ? text.size() : lf + 1);
    }
    cuts.push_back(text.size());
    std::vector<PartPieces> parts(static_cast<size_t>(partCount));
    {
        // The part cut up on this thread speaks for all.
        const ProgressStage cutting(0, 850);
        splitWork(partCount, partCount, [&](int p, qsizetype, qsizetype) {
            const qsizetype from = cuts[size_t(p)];
            gatherPieces(QStringView(text).sliced(from, cuts[size_t(p) + 1] - from),
                         parts[size_t(p)], stop);
        });
        ReportProgress(1, 1);
    }

    text = QString();

    // Then, in order, each piece unless an earlier one is the same, letter
    // case ignored. The set keeps no copies: it holds the parts' texts.
    qsizetype total = 0;
    bool quoted = false;
    for (const PartPieces& part : parts) {
        total += part.texts.size();
        quoted = quoted || part.quoted;
    }
    if (cut)
        cut(total);
    QStringList collected;
    ReserveLarge(collected, total);
    PhraseSet seen;
    seen.reserve(total);
    for (PartPieces& part : parts) {
        const qsizetype count = part.texts.size();
        size_t next = 0;
        const auto foldedAt = [&part, &next](qsizetype i) -> PartPieces::Folded* {
            if (next < part.folded.size() && part.folded[next].index == i)
                return &part.folded[next++];
            return nullptr;
        };
        if (!quoted) {
            // Each piece is remembered as it is looked for, so pieces with
            // different texts never meet: every core tests its share.
            std::vector<char> added(static_cast<size_t>(count));
            seen.insertNewAll(
                count, [&part](qsizetype i) -> const QString& { return part.texts[i]; },
                [&part](qsizetype i) { return part.checked[size_t(i)]; }, added.data());
            for (qsizetype i = 0; i < count; ++i) {
                PartPieces::Folded* folded = foldedAt(i);
                if (added[size_t(i)])
                    collected.append(folded ? std::move(folded->piece) : std::move(part.texts[i]));
            }
            continue;
        }
        // A piece without its quotes is remembered by another text than it
        // is looked for: the test goes in order.
        constexpr qsizetype kAhead = 16; // pieces whose slots are asked for early
        for (qsizetype i = 0; i < count; ++i) {
            if (i + kAhead < count)
                seen.prefetch(part.checked[size_t(i + kAhead)]);
            PartPieces::Folded* folded = foldedAt(i);
            if (!folded) {
                // Looked for and remembered as it is: one walk does both.
                if (seen.insertNew(part.texts[i], part.checked[size_t(i)]))
                    collected.append(std::move(part.texts[i]));
                continue;
            }
            if (seen.contains(part.texts[i], part.checked[size_t(i)]))
                continue;
            collected.append(std::move(folded->piece));
            seen.insert(folded->kept.isNull() ? part.texts[i] : folded->kept, part.kept[size_t(i)]);
        }
    }
    return collected;
}

// About how many pieces the bytes of a text file hold, told by its commas
// and line ends before it is decoded: a line end is CR LF, a lone CR or a
// lone LF, so the more of the two counts. Blank lines count too.
qsizetype piecesAbout(QByteArrayView bytes)
{
    qsizetype commas = 0;
    qsizetype crs = 0;
    qsizetype lfs = 0;
    const char* data = bytes.data();
    const qsizetype size = bytes.size();
    qsizetype at = 0;
    // Sixteen bytes at a time: a million lines are tens of megabytes.
    const auto countOf = [](__m128i block, char c) {
        return std::popcount(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8(c)))));
    };
    for (; at + 16 <= size; at += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
        commas += countOf(block, ',');
        crs += countOf(block, '\r');
        lfs += countOf(block, '\n');
    }
    for (; at < size; ++at) {
        commas += data[at] == ',';
        crs += data[at] == '\r';
        lfs += data[at] == '\n';
    }
    return commas + qMax(crs, lfs) + 1;
}

} // namespace

QStringList ImportPieces(const QString& text, std::stop_token stop,
                         const std::function<void(qsizetype)>& cut)
{
    return piecesOf(text, stop, cut);
}

QStringList ReadPhraseFile(const QString& path, std::stop_token stop,
                           const std::function<void(qsizetype)>& read)
{
    QString text;
    {
        // The bytes let go before the cutting makes room of its own.
        const QByteArray bytes = ReadWholeFile(path);
        if (read)
            read(piecesAbout(bytes));
        text = DecodeFileText(bytes);
    }
    return piecesOf(std::move(text), stop, {});
}
