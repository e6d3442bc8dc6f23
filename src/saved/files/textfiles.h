#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <stop_token>

class Grid;

// Plain-text export and import of saved phrases, one phrase per line.

// The phrases to export from rows 1 and up of grid: trimmed, empty ones left out.
QStringList phrasesForExport(const Grid& grid);

// The text file of the phrases: each followed by CR LF, in the 8-bit code page
// when every phrase fits in it, otherwise UTF-8 after a byte-order mark, so no
// character is lost.
QByteArray phraseFileBytes(const QStringList& phrases);

// Writes the file atomically; throws FileError when it cannot.
void writePhraseFile(const QString& path, const QStringList& phrases);

// The phrases an imported text holds: line ends and commas separate them;
// each is trimmed, blank ones are dropped, and one equal to an earlier one
// (letter case ignored, double quotes still in place) is dropped; double
// quotes are then removed. "group|phrase" stays one phrase. Once stop asks,
// the pieces found so far are returned. Once the text is cut up, cut (when
// given) is told how many pieces it holds, duplicates still counted, so that
// other work can make space for them while they are sorted out.
QStringList importPieces(const QString& text, std::stop_token stop = {},
                         const std::function<void(qsizetype)>& cut = {});

// Reads and decodes a text file and returns its pieces, as importPieces();
// throws FileError "Cannot open file" when it cannot be read. Once the
// file's commas and line ends are counted, read (when given) is told about
// how many pieces it holds, on any of the threads that read it, so that other
// work can make space for them while the text is cut up. A file in UTF-8 is
// read window bytes at a time, each part of it on a core of its own.
QStringList readPhraseFile(const QString& path, std::stop_token stop = {},
                           const std::function<void(qsizetype)>& read = {},
                           qsizetype window = 64 * 1024);
