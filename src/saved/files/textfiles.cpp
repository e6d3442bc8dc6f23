#include "saved/files/textfiles.h"

#include "common/atomicfile.h"
#include "common/casefold.h"
#include "common/filetext.h"
#include "common/grid.h"
#include "common/simd.h"
#include "common/text.h"
#include "saved/index/phraseset.h"
#include "saved/work/splitwork.h"
#include "saved/work/workprogress.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QVarLengthArray>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <optional>

QStringList phrasesForExport(const Grid& grid)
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

QByteArray phraseFileBytes(const QStringList& phrases)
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
        if (decodeFileText(bytes, &decoded) == text && decoded)
            return bytes;
    }
    QStringEncoder utf8(QStringConverter::Utf8, QStringConverter::Flag::WriteBom);
    return utf8.encode(text);
}

void writePhraseFile(const QString& path, const QStringList& phrases)
{
    writeFileAtomically(path, phraseFileBytes(phrases));
}

namespace {

// The pieces of a part of the text in order, each with what the duplicate
// test needs, made by one thread while another makes the next part's.
struct PartPieces
{
    QStringList texts;            // folded, quotes in place: the texts looked for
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
// letters to fold or quotes to remove, which most pieces have not. A part is
// cut a range of whole lines at a time.
class PieceCutter
{
public:
    // Capacity for about lines pieces from the start: growing a large list
    // step by step costs fresh memory at every step. Capacity not used is
    // never touched.
    PieceCutter(PartPieces& part, qsizetype lines, std::stop_token stop)
        : m_part(part), m_lines(lines), m_stop(std::move(stop))
    {
        part.texts.reserve(lines);
        part.checked.reserve(size_t(lines));
        part.kept.reserve(size_t(lines));
    }

    // Cuts text, which ends where a line or the part ends. False once stop
    // asked.
    bool cut(QStringView text);

private:
    PartPieces& m_part;
    qsizetype m_lines;
    std::stop_token m_stop;
    qsizetype m_read = 0; // lines that held a piece
    QVarLengthArray<char16_t, 256> m_lowered;
};

bool PieceCutter::cut(QStringView text)
{
    PartPieces& part = m_part;
    const char16_t* units = text.utf16();
    const qsizetype size = text.size();
    bool filled = false;
    for (qsizetype at = 0; at < size; ++at) {
        const qsizetype begin = at;
        const ImportField field = ScanImportField(units, at, size);
        at = field.end;
        const QStringView candidate = trimView(QStringView(units + begin, at - begin));
        if (!candidate.isEmpty()) {
            filled = true;
            QString piece = candidate.toString();
            QString checked = piece;
            if (field.wide) {
                checked = piece.toCaseFolded();
            } else if (field.upper) {
                // ASCII folds unit by unit, made where the pieces are.
                m_lowered.resize(candidate.size());
                for (qsizetype i = 0; i < candidate.size(); ++i)
                    m_lowered[i] = foldUnit(candidate.utf16()[i]);
                checked = QStringView(m_lowered.data(), m_lowered.size()).toString();
            }
            QString kept = checked;
            if (field.quote) {
                piece.remove(u'"');
                kept = piece.toCaseFolded();
                part.quoted = true;
            }
            part.checked.push_back(PhraseSet::hashOf(checked));
            part.kept.push_back(kept.constData() == checked.constData() ? part.checked.back()
                                                                        : PhraseSet::hashOf(kept));
            if (piece.constData() != checked.constData()) {
                // Where one piece has capitals, most do: the buffer is reserved
                // whole, touched only as far as it is used.
                if (part.folded.empty())
                    part.folded.reserve(size_t(m_lines));
                part.folded.push_back({part.texts.size(), std::move(piece),
                                       kept.constData() == checked.constData() ? QString() : kept});
            }
            part.texts.append(std::move(checked));
        }
        if (at < size && units[at] == u',')
            continue;
        // A line ends here. Asked every few thousand lines, so that a
        // cancelled import ends soon.
        if (filled && ++m_read % 4096 == 0) {
            if (m_stop.stop_requested())
                return false;
            reportProgress(m_read, m_lines);
        }
        filled = false;
    }
    return true;
}

// The pieces of a text in memory, capacity made for a piece per line that holds
// one: blank lines must cost none.
void gatherPieces(QStringView text, PartPieces& part, std::stop_token stop)
{
    const char16_t* units = text.utf16();
    const qsizetype size = text.size();
    qsizetype lines = 0;
    bool filled = false;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = units[i];
        if (c == u'\n' || c == u'\r') {
            lines += filled;
            filled = false;
        } else {
            // What trimView() would leave: more than the space and the
            // control units below it.
            filled = filled || c > 32;
        }
    }
    lines += filled;
    PieceCutter(part, lines, std::move(stop)).cut(text);
}

// The pieces of every part not yet seen, in order, for parts whose pieces
// are remembered by the texts they are looked for: one run looks every piece
// up, each core testing its share of the slots, then each part moves what it
// adds into its own range of the list.
QStringList collectUnquoted(std::vector<PartPieces>& parts, qsizetype total)
{
    std::vector<qsizetype> firsts(parts.size() + 1, 0);
    std::vector<quint32> hashes;
    hashes.reserve(static_cast<size_t>(total));
    for (size_t p = 0; p < parts.size(); ++p) {
        firsts[p + 1] = firsts[p] + parts[p].texts.size();
        hashes.insert(hashes.end(), parts[p].checked.begin(), parts[p].checked.end());
    }
    const auto partOf = [&firsts](qsizetype i) {
        return size_t(std::upper_bound(firsts.begin() + 1, firsts.end(), i) - firsts.begin() - 1);
    };
    PhraseSet seen;
    std::vector<char> added(static_cast<size_t>(total));
    seen.insertNewAll(
        total,
        [&](qsizetype i) -> const QString& {
            const size_t p = partOf(i);
            return parts[p].texts.at(i - firsts[p]);
        },
        [&hashes](qsizetype i) { return hashes[size_t(i)]; }, added.data());

    std::vector<qsizetype> placed(parts.size() + 1, 0);
    for (size_t p = 0; p < parts.size(); ++p)
        placed[p + 1] =
            placed[p] + std::count(added.begin() + firsts[p], added.begin() + firsts[p + 1], 1);
    QStringList collected;
    collected.reserve(placed.back());
    collected.resize(placed.back());
    QString* into = collected.data();
    splitWork(qsizetype(parts.size()), int(parts.size()), [&](int p, qsizetype, qsizetype) {
        PartPieces& part = parts[size_t(p)];
        size_t next = 0;
        qsizetype at = placed[size_t(p)];
        for (qsizetype i = 0; i < part.texts.size(); ++i) {
            const bool folded = next < part.folded.size() && part.folded[next].index == i;
            if (added[size_t(firsts[size_t(p)] + i)])
                into[at++] = folded ? std::move(part.folded[next].piece) : std::move(part.texts[i]);
            if (folded)
                ++next;
        }
    });
    return collected;
}

// Then, in order, each piece unless an earlier one is the same, letter case
// ignored. The set keeps no copies: it holds the parts' texts.
QStringList collectPieces(std::vector<PartPieces>& parts, const std::function<void(qsizetype)>& cut)
{
    qsizetype total = 0;
    bool quoted = false;
    for (const PartPieces& part : parts) {
        total += part.texts.size();
        quoted = quoted || part.quoted;
    }
    if (cut)
        cut(total);
    if (!quoted)
        return collectUnquoted(parts, total);
    QStringList collected;
    collected.reserve(total);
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
        reportProgress(1, 1);
    }
    text = QString();
    return collectPieces(parts, cut);
}

// Commas and line ends of a text file's bytes, which tell about how many
// pieces it holds before it is decoded: a line end is CR LF, a lone CR or a
// lone LF, so the more of the two counts. Blank lines count too.
struct Separators
{
    qsizetype commas = 0;
    qsizetype crs = 0;
    qsizetype lfs = 0;

    qsizetype piecesAbout() const { return commas + qMax(crs, lfs) + 1; }

    void count(QByteArrayView bytes)
    {
        qsizetype counts[3] = {};
        // Sixteen bytes at a time: a million lines are tens of megabytes.
        CountBytes3(bytes.data(), bytes.size(), ',', '\r', '\n', counts);
        commas += counts[0];
        crs += counts[1];
        lfs += counts[2];
    }
};

// A range of a file's bytes, read a window at a time into a buffer used again:
// a big file then costs no fresh memory for its bytes nor for their text.
class ByteWindows
{
public:
    ByteWindows(const QFile& file, qint64 from, qint64 to, qsizetype buffer)
        : m_file(file), m_at(from), m_to(to), m_buffer(size_t(qMax<qsizetype>(buffer, 16)))
    {}

    // The next bytes of the range, up to and with the last line feed that
    // the buffer holds; the rest of the range at its end (the buffer grows for
    // a line longer than it); empty once all are handed out. The view holds
    // until the next call.
    QByteArrayView nextLines()
    {
        std::memmove(m_buffer.data(), m_buffer.data() + m_handed, size_t(m_held - m_handed));
        m_held -= m_handed;
        m_handed = 0;
        for (;;) {
            fill();
            if (m_at >= m_to) {
                m_handed = m_held;
                return {m_buffer.data(), m_held};
            }
            const void* lf = memrchr(m_buffer.data(), '\n', size_t(m_held));
            if (lf) {
                m_handed = static_cast<const char*>(lf) - m_buffer.data() + 1;
                return {m_buffer.data(), m_handed};
            }
            m_buffer.resize(m_buffer.size() * 2);
        }
    }

    // Where the line after from begins: past its next line feed, or at the
    // range's end.
    qint64 lineAfter()
    {
        for (;;) {
            const qint64 start = m_at - m_held;
            fill();
            const void* lf = std::memchr(m_buffer.data(), '\n', size_t(m_held));
            if (lf)
                return start + (static_cast<const char*>(lf) - m_buffer.data()) + 1;
            if (m_at >= m_to)
                return m_at;
            m_held = 0;
        }
    }

private:
    void fill()
    {
        const qint64 wanted = qMin(qint64(m_buffer.size()) - m_held, m_to - m_at);
        if (wanted <= 0)
            return;
        const qint64 got = ReadFileAt(m_file, m_buffer.data() + m_held, wanted, m_at);
        m_held += got;
        m_at += got;
        if (got < wanted)
            m_to = m_at; // the file has become shorter
    }

    const QFile& m_file;
    qint64 m_at;
    qint64 m_to;
    std::vector<char> m_buffer;
    qsizetype m_held = 0;   // bytes in the buffer
    qsizetype m_handed = 0; // of them, those the last call handed out
};

// The pieces of a file in UTF-8 (with or without its mark), each part read,
// decoded and cut up a window at a time on a core of its own; nothing when
// the file is in another form, or its bytes are no valid UTF-8: then it is
// read whole, as the code page if need be. read is told about how many
// pieces the file holds once every part has counted them (*told then).
std::optional<QStringList> readInWindows(const QFile& file, qsizetype buffer, std::stop_token stop,
                                         const std::function<void(qsizetype)>& read, bool* told)
{
    const qint64 size = file.size();
    char start[3] = {};
    const QByteArrayView mark(start, ReadFileAt(file, start, sizeof start, 0));
    if (mark.startsWith("\xFF\xFE") || mark.startsWith("\xFE\xFF"))
        return std::nullopt;
    const qint64 body = mark.startsWith("\xEF\xBB\xBF") ? 3 : 0;

    // A part ends after a line feed, which always ends a line.
    const int partCount = workParts((size - body) / 16);
    std::vector<qint64> cuts{body};
    for (int p = 1; p < partCount; ++p) {
        const qint64 from = qMax(cuts.back(), body + (size - body) * p / partCount);
        cuts.push_back(ByteWindows(file, from, size, 4096).lineAfter());
    }
    cuts.push_back(size);
    // Each part counts its commas and line ends first; the last to be done
    // tells about them all, while the others go on.
    std::vector<Separators> separators(static_cast<size_t>(partCount));
    std::atomic<int> counting{partCount};
    const auto counted = [&] {
        if (counting.fetch_sub(1, std::memory_order_acq_rel) != 1)
            return;
        qsizetype about = 1;
        for (const Separators& part : separators)
            about += part.piecesAbout() - 1;
        if (read)
            read(about);
        *told = true;
    };
    std::vector<PartPieces> parts(static_cast<size_t>(partCount));
    std::atomic<bool> undecodable{false};
    {
        // The part cut up on this thread speaks for all.
        const ProgressStage cutting(0, 850);
        splitWork(partCount, partCount, [&](int p, qsizetype, qsizetype) {
            {
                ByteWindows windows(file, cuts[size_t(p)], cuts[size_t(p) + 1], buffer);
                for (QByteArrayView bytes; !(bytes = windows.nextLines()).isEmpty();)
                    separators[size_t(p)].count(bytes);
            }
            counted();
            const qint64 from = cuts[size_t(p)];
            PieceCutter cutter(parts[size_t(p)], separators[size_t(p)].piecesAbout(), stop);
            ByteWindows windows(file, from, cuts[size_t(p) + 1], buffer);
            // As the whole text would be decoded: a mark after the file's own
            // is a character, not a mark to skip.
            QStringDecoder first(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
            QStringDecoder later(QStringConverter::Utf8,
                                 QStringConverter::Flag::Stateless |
                                     QStringConverter::Flag::ConvertInitialBom);
            std::vector<char16_t> units;
            bool atStart = p == 0;
            for (QByteArrayView bytes; !(bytes = windows.nextLines()).isEmpty();) {
                QStringDecoder& decoder = atStart ? first : later;
                atStart = false;
                units.resize(qMax(units.size(), size_t(decoder.requiredSpace(bytes.size()))));
                QChar* const begin = reinterpret_cast<QChar*>(units.data());
                const QChar* const end = decoder.appendToBuffer(begin, bytes);
                if (decoder.hasError())
                    undecodable = true;
                if (undecodable || !cutter.cut(QStringView(begin, end - begin)))
                    return;
            }
        });
        reportProgress(1, 1);
    }
    if (undecodable)
        return std::nullopt;
    return collectPieces(parts, {});
}

} // namespace

QStringList importPieces(const QString& text, std::stop_token stop,
                         const std::function<void(qsizetype)>& cut)
{
    return piecesOf(text, stop, cut);
}

QStringList readPhraseFile(const QString& path, std::stop_token stop,
                           const std::function<void(qsizetype)>& read, qsizetype window)
{
    bool told = false;
    {
        const std::unique_ptr<QFile> file = openFileToRead(path);
        std::optional<QStringList> pieces = readInWindows(*file, window, stop, read, &told);
        if (pieces)
            return std::move(*pieces);
    }
    QString text;
    {
        // The bytes let go before the cutting makes memory of its own.
        const QByteArray bytes = readWholeFile(path);
        if (read && !told) {
            Separators separators;
            separators.count(bytes);
            read(separators.piecesAbout());
        }
        text = decodeFileText(bytes);
    }
    return piecesOf(std::move(text), stop, {});
}
