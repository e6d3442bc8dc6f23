#include "saved/index/groupnames.h"

#include "common/text.h"
#include "saved/index/phraseset.h"

#include <algorithm>
#include <utility>

GroupNames::GroupNames()
{
    clear();
}

void GroupNames::clear()
{
    m_texts.clear();
    m_countingKeys.clear();
    m_slots.assign(16, 0);
    m_hashes.clear();
    m_keyIds.clear();
    m_idByData.clear();
    m_texts.append(QString());
    m_countingKeys.append(-1);
    m_hashes.push_back(0);
}

int GroupNames::find(QStringView text, quint32 hash) const
{
    const size_t mask = m_slots.size() - 1;
    for (size_t at = hash & mask; m_slots[at] != 0; at = (at + 1) & mask) {
        const int id = m_slots[at];
        if (m_hashes[size_t(id)] == hash && SameText(m_texts[id], text))
            return id;
    }
    return 0;
}

void GroupNames::file(int id)
{
    if (m_texts.size() * 2 > qsizetype(m_slots.size())) {
        m_slots.assign(m_slots.size() * 2, 0);
        for (int known = 1; known < id; ++known)
            file(known);
    }
    const size_t mask = m_slots.size() - 1;
    size_t at = m_hashes[size_t(id)] & mask;
    while (m_slots[at] != 0)
        at = (at + 1) & mask;
    m_slots[at] = id;
}

int GroupNames::idOf(const QString& text)
{
    if (text.isEmpty())
        return 0;
    // Rows read from one file share their group's text, so most look-ups end here.
    if (const auto same = m_idByData.constFind(text.constData()); same != m_idByData.cend())
        return *same;
    const quint32 hash = PhraseSet::hashOf(text);
    if (const int found = find(text, hash))
        return found;
    const int id = int(m_texts.size());
    m_texts.append(text);
    m_hashes.push_back(hash);
    file(id);
    const QString& stored = m_texts.back();
    m_idByData.insert(stored.constData(), id);

    const QString countingText = Trim(text).toLower();
    int keyId = -1;
    if (!countingText.isEmpty()) {
        keyId = m_keyIds.value(countingText, -1);
        if (keyId < 0) {
            keyId = int(m_keyIds.size());
            m_keyIds.insert(countingText, keyId);
        }
    }
    m_countingKeys.append(keyId);
    return id;
}

int GroupNames::idOf(QStringView text)
{
    if (text.isEmpty())
        return 0;
    if (const int found = find(text, PhraseSet::hashOf(text)))
        return found;
    return idOf(text.toString());
}

std::vector<int> GroupNames::ranks() const
{
    std::vector<std::pair<QString, int>> groups;
    groups.reserve(size_t(m_texts.size()));
    for (qsizetype g = 0; g < m_texts.size(); ++g)
        groups.emplace_back(m_texts[g].toCaseFolded(), int(g));
    std::sort(groups.begin(), groups.end());
    std::vector<int> rank(groups.size());
    int place = 0;
    for (size_t k = 0; k < groups.size(); ++k) {
        if (k > 0 && groups[k].first != groups[k - 1].first)
            ++place;
        rank[size_t(groups[k].second)] = place;
    }
    return rank;
}
