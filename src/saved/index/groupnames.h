#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>

#include <vector>

// The group names of the table's rows. Groups are few and repeat, so each
// distinct text is kept once and a row holds its number. Number 0 is the
// empty group, always there.
class GroupNames
{
public:
    GroupNames();

    // Back to the empty group alone.
    void clear();

    // The number of this exact text, taken on first sight.
    int idOf(const QString& text);
    int idOf(QStringView text);

    const QString& text(int id) const { return m_texts[id]; }
    int size() const { return int(m_texts.size()); }

    // The key under which the status bar counts a group: trimmed, letter
    // case ignored, so "Shoes" and " shoes" count once; -1 for a blank group.
    // Keys run from 0 to countingKeys() - 1.
    int countingKey(int id) const { return m_countingKeys[id]; }
    int countingKeys() const { return int(m_keyIds.size()); }

    // Each group's place when the groups are sorted by their case-folded
    // texts, by number; groups whose folded texts are equal share a place.
    std::vector<int> ranks() const;

private:
    QList<QString> m_texts;    // by number
    QList<int> m_countingKeys; // by number
    // Numbers by text, viewing m_texts' own texts, so that a group read as a
    // view of a file's text is looked up without a copy.
    QHash<QStringView, int> m_ids;
    QHash<QString, int> m_keyIds;
};
