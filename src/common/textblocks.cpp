#include "common/textblocks.h"

#include "common/largepages.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// The first block is small, so that a few texts keep little; each next one
// is twice as large up to the last size, which takes 2 MB pages for most of
// itself (see largepages.h), so a million texts cost few steps of fresh memory.
constexpr qsizetype kFirstBlockUnits = 32 * 1024;
constexpr qsizetype kLastBlockUnits = 4 * 1024 * 1024;

} // namespace

void TextBlocks::startBlock(qsizetype units)
{
    // Released here; the texts made in it keep it as long as they need it.
    QString::DataPointer block(QTypedArrayData<char16_t>::allocate(units));
    if (!block.data())
        throw std::bad_alloc();
    AdviseLargePages(block.data(), size_t(block.constAllocatedCapacity()) * sizeof(char16_t));
    m_block = std::move(block);
    m_used = 0;
}

QString TextBlocks::make(QStringView text)
{
    if (text.isEmpty())
        return text.toString();
    const qsizetype units = text.size() + 1; // with its null
    if (!m_block.d_ptr() || m_block.constAllocatedCapacity() - m_used < units) {
        const qsizetype size = m_lastUnits == 0
                                   ? std::clamp(m_expected, kFirstBlockUnits, kLastBlockUnits)
                                   : std::min(m_lastUnits * 2, kLastBlockUnits);
        startBlock(std::max(units, size));
        m_lastUnits = size;
    }
    char16_t* at = m_block.data() + m_used;
    std::memcpy(at, text.utf16(), size_t(text.size()) * sizeof(char16_t));
    at[text.size()] = u'\0';
    m_used += units;
    m_block.d_ptr()->ref();
    return QString(QString::DataPointer(m_block.d_ptr(), at, text.size()));
}
