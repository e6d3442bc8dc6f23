#pragma once

#include <QString>
#include <QStringView>

#include <string>
#include <vector>

// The filter's pattern "*typed*": the pieces of the typed text between its
// stars must occur in a cell in this order, letter case ignored, "?" standing
// for any one character; every other character stands for itself.
class FilterPattern
{
public:
    explicit FilterPattern(const QString& typed);

    // Whether the text as it stands matches.
    bool matches(QStringView text) const;

    // Whether a cell matches, looked at as the filter sees it: without HTML
    // tags (only when tagged, that is when the text holds "<") and trimmed.
    bool matchesCell(QStringView text, bool tagged) const;

private:
    std::vector<std::u16string> m_pieces;
};

// The text without "<...>" tags; a "<" that no ">" closes stays. Each
// character is looked at once; scanned, when given, gets how many were.
QString stripTags(QStringView s, qsizetype* scanned = nullptr);
