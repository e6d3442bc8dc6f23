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
    // The number of the text, 0 when it has none yet.
    int find(QStringView text, quint32 hash) const;
    // Puts a new number in its slot, growing the slots first if need be.
    void file(int id);

    QList<QString> m_texts;    // by number
    QList<int> m_countingKeys; // by number
    // Numbers by text, open addressing on the text's hash (0: a free slot),
    // at most half full. Qt's hashes use the process's random seed: no file
    // can be made to collide.
    std::vector<int> m_slots;
    std::vector<quint32> m_hashes; // by number
    QHash<QString, int> m_keyIds;
    QHash<const QChar*, int> m_idByData; // numbers by the data of m_texts' texts
};
