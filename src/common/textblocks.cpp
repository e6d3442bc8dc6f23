#include "common/textblocks.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Large enough that allocations are few, small enough that a block kept by
// a handful of surviving texts wastes little.
constexpr qsizetype kBlockUnits = 32 * 1024;

} // namespace

void TextBlocks::startBlock(qsizetype units)
{
    // Released here; the texts made in it keep it as long as they need it.
    QString::DataPointer block(QTypedArrayData<char16_t>::allocate(units));
    if (!block.data())
        throw std::bad_alloc();
    m_block = std::move(block);
    m_used = 0;
}

QString TextBlocks::make(QStringView text)
{
    if (text.isEmpty())
        return text.toString();
    const qsizetype units = text.size() + 1; // with its null
    if (!m_block.d_ptr() || m_block.constAllocatedCapacity() - m_used < units)
        startBlock(std::max(units, kBlockUnits));
    char16_t* at = m_block.data() + m_used;
    std::memcpy(at, text.utf16(), size_t(text.size()) * sizeof(char16_t));
    at[text.size()] = u'\0';
    m_used += units;
    m_block.d_ptr()->ref();
    return QString(QString::DataPointer(m_block.d_ptr(), at, text.size()));
}
