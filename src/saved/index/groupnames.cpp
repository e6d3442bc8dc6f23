/*
 * Numbers distinct group texts in order of first sight and gives each a counting key, shared by
 * texts that match once trimmed and lowercased. The lists and hashes grow together in idOf().
 */
#include "saved/index/groupnames.h"

#include "common/text.h"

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
    m_ids.clear();
    m_keyIds.clear();
    m_texts.append(QString());
    m_countingKeys.append(-1);
}

int GroupNames::idOf(const QString& text)
{
    if (text.isEmpty())
        return 0;
    // 0 can mean not found here, since the empty text has already returned.
    if (const int known = m_ids.value(text, 0))
        return known;
    const int id = int(m_texts.size());
    // The text's data stays where it is while the list moves its items.
    m_texts.append(text);
    // The key must view the stored copy, as the caller's text may go away.
    m_ids.insert(m_texts.back(), id);

    const QString countingText = Trim(text).toLower();
    int keyId = -1;
    if (!countingText.isEmpty()) {
        keyId = m_keyIds.value(countingText, -1);
        if (keyId < 0) {
            keyId = int(m_keyIds.size());
            m_keyIds.insert(countingText, keyId);
        }
    }
    // Blank texts append -1 too, keeping this list in step with m_texts.
    m_countingKeys.append(keyId);
    return id;
}

int GroupNames::idOf(QStringView text)
{
    if (text.isEmpty())
        return 0;
    if (const int known = m_ids.value(text, 0))
        return known;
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
    // Sorting made equal folded texts neighbours: "", "a", "A", "b" get places 0, 1, 1, 2.
    for (size_t k = 0; k < groups.size(); ++k) {
        if (k > 0 && groups[k].first != groups[k - 1].first)
            ++place;
        rank[size_t(groups[k].second)] = place;
    }
    return rank;
}
